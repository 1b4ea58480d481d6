// The desktop program's application object: no exception thrown by an event
// handler reaches Qt (which would end the program). The user is told in a
// message box and the program goes on with the case as it is in memory.
#pragma once
#include <QApplication>

#include <functional>

namespace solvarion::ui {

// Runs DELIVER (the delivery of one event); an exception from it is shown
// in a message box and the event counts as not handled (false).
bool DeliverGuarded(const std::function<bool()>& deliver);

// Puts the C library's numbers back to the "C" convention after Qt took the
// user's locale for everything: a point is the decimal point of every number
// the program reads or writes, on a German desktop as on an English one.
// Texts and dates keep the user's locale.
void KeepNumbersInCConvention();

class GuardedApplication final : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) { KeepNumbersInCConvention(); }
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace solvarion::ui
