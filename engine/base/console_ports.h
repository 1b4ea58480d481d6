// The console implementations of the message and progress ports, used when
// no other port is installed (the runner, the tests). Boxes go to stderr
// after their caption; a query is not asked but answered with the safe
// default: the default button of a Yes/No(/Cancel) query, Cancel for the
// four-answer query. Safe to call from several threads.
#pragma once
#include <map>
#include <mutex>
#include <string>

#include "engine/base/messages.h"

namespace solvarion {

// The text "T = ..." of the integration's current time, put with every
// progress update and at least once a second while the percent stands still
// (a run that creeps). A control of no dialog: the terminal's line shows it;
// a new message (1020) clears it.
constexpr int SimulatedTimeText = 1026;

class ConsoleMessagePort : public MessagePort {
 public:
  // VERBOSE: also echo the status line to stderr.
  explicit ConsoleMessagePort(bool verbose = false) : verbose_(verbose) {}
  void show(Box kind, const std::string& caption, const std::string& text) override;
  char ask(Buttons buttons, bool defaultYes, const std::string& caption, const std::string& text) override;
  char askAll(const std::string& text) override;
  void setStatusText(int part, const std::string& text) override;

 private:
  bool verbose_;
};

// Draws a one-line bar on stderr ("\r" updates) when stderr is a terminal:
// the message (1020), the bar (1023), the percent (1410) of the run's
// simulated time, the simulated time reached (SimulatedTimeText), the
// elapsed (1021) and remaining (1022) times. Prints nothing otherwise. The
// terminal line is rewritten only when its text changes, and at most ten
// times a second unless the message changes: a run calls in at every plot row.
class ConsoleProgressPort : public ProgressPort {
 public:
  ConsoleProgressPort();
  explicit ConsoleProgressPort(bool draw) : draw_(draw) {}
  bool hasWindow() const override;
  void open() override;
  void hideWindow() override;
  void close() override;
  void putText(int control, const std::string& text) override;
  void putInt(int control, int value) override;
  void setEnabled(int control, bool enabled) override;

  // The line as composed last (empty when none), for tests.
  std::string line() const;

 private:
  void redrawLocked(bool commit = false);
  void eraseLocked();

  mutable std::mutex lock_;
  bool draw_;
  bool open_ = false;
  bool shown_ = false;
  int bar_ = 0;
  std::map<int, std::string> texts_;
  std::string line_;
  std::size_t drawnWidth_ = 0;
  std::string drawn_;         // the line on the terminal
  std::string drawnMessage_;  // its message part
  double drawnAt_ = 0.0;      // wall clock of that drawing
};

// Shows nothing; each query takes its default button, the four-answer query
// ALL_ANSWER (Cancel unless told). Ports that only record or redirect the
// boxes build on it.
class SilentMessagePort : public MessagePort {
 public:
  explicit SilentMessagePort(char allAnswer = 'C') : allAnswer_(allAnswer) {}
  void show(Box, const std::string&, const std::string&) override {}
  char ask(Buttons, bool defaultYes, const std::string&, const std::string&) override { return defaultYes ? 'Y' : 'N'; }
  char askAll(const std::string&) override { return allAnswer_; }
  void setStatusText(int, const std::string&) override {}

 private:
  char allAnswer_;
};

// Shows no progress and has no window.
class SilentProgressPort final : public ProgressPort {
 public:
  bool hasWindow() const override { return false; }
  void open() override {}
  void hideWindow() override {}
  void close() override {}
  void putText(int, const std::string&) override {}
  void putInt(int, int) override {}
  void setEnabled(int, bool) override {}
};

// Writes one message to stderr under the console lock (for tools that share
// stderr with the ports).
void ConsoleWrite(const std::string& text);

}  // namespace solvarion
