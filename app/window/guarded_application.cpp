// Event delivery that keeps an unexpected exception inside the program.
#include "app/window/guarded_application.h"

#include <clocale>
#include <exception>
#include <string>

#include "engine/base/messages.h"

namespace solvarion::ui {

namespace {

// Wraps the delivery of Qt events in a catch, so that a handler that throws leads to a warning and
// a false result and Qt's event loop goes on.
void ReportFault(const std::string& what) {
  WARN("Unexpected fault: " + what + "\rThe case in memory is kept: save it under a new name and restart the program.");
}

}  // namespace

void KeepNumbersInCConvention() { std::setlocale(LC_NUMERIC, "C"); }

bool DeliverGuarded(const std::function<bool()>& deliver) {
  try {
    return deliver();
  } catch (const std::exception& fault) {
    ReportFault(fault.what());
  } catch (...) {
    ReportFault("unknown exception");
  }
  return false;
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  // Events sent from within a handler pass here too, so the innermost delivery stops the
  // exception.
  return DeliverGuarded([&] { return QApplication::notify(receiver, event); });
}

}  // namespace solvarion::ui
