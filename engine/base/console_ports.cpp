// Console message and progress ports. Both write to stderr under one lock;
// a message printed while the progress line is on the terminal first ends
// that line, so the two never mix within a line.
#include "engine/base/console_ports.h"

#include <unistd.h>

#include <cstdio>

#include "engine/base/fork_locks.h"
#include "engine/base/messages.h"

namespace solvarion {
namespace {

std::mutex& ConsoleLock() {
  static std::mutex lock;
  return lock;
}

// Whether a progress line is on the terminal (guarded by ConsoleLock).
bool& BarOnScreen() {
  static bool on = false;
  return on;
}

void WriteLocked(const std::string& text) {
  if (BarOnScreen()) {
    std::fputc('\n', stderr);
    BarOnScreen() = false;
  }
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

// A carriage return starts a new line in a box; on the console the
// continuation lines are indented under the caption.
std::string BoxText(const std::string& caption, const std::string& text) {
  std::string out = caption + ": ";
  for (char c : text) {
    if (c == '\r') out += "\n  ";
    else out += c;
  }
  return out;
}

}  // namespace

std::mutex& ConsoleLockForFork() { return ConsoleLock(); }

void ConsoleWrite(const std::string& text) {
  std::lock_guard<std::mutex> guard(ConsoleLock());
  WriteLocked(text);
}

void ConsoleMessagePort::show(Box, const std::string& caption, const std::string& text) {
  ConsoleWrite(BoxText(caption, text));
}

char ConsoleMessagePort::ask(Buttons buttons, bool defaultYes, const std::string& caption, const std::string& text) {
  // Nobody can answer on the console: the default button stands.
  char answer = defaultYes ? 'Y' : 'N';
  ConsoleWrite(BoxText(caption, text) + (answer == 'Y' ? " [answered Yes]" : " [answered No]"));
  return answer;
}

char ConsoleMessagePort::askAll(const std::string& text) {
  // Cancel: the answer that changes nothing.
  ConsoleWrite(BoxText("Solvarion Query", text) + " [answered Cancel]");
  return 'C';
}

void ConsoleMessagePort::setStatusText(int part, const std::string& text) {
  if (verbose_ && part == 3) ConsoleWrite("status: " + text);
}

ConsoleProgressPort::ConsoleProgressPort() : draw_(isatty(fileno(stderr)) != 0) {}

bool ConsoleProgressPort::hasWindow() const {
  std::lock_guard<std::mutex> guard(lock_);
  return open_;
}

void ConsoleProgressPort::open() {
  std::lock_guard<std::mutex> guard(lock_);
  open_ = true;
  shown_ = true;
  texts_.clear();
  bar_ = 0;
}

void ConsoleProgressPort::hideWindow() {
  std::lock_guard<std::mutex> guard(lock_);
  shown_ = false;
  eraseLocked();
}

void ConsoleProgressPort::close() {
  std::lock_guard<std::mutex> guard(lock_);
  open_ = false;
  shown_ = false;
  eraseLocked();
}

void ConsoleProgressPort::putText(int control, const std::string& text) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!open_) return;
  texts_[control] = text;
  if (control == 1020) texts_.erase(SimulatedTimeText);  // a new phase of the run
  if (control == 1020 || control == 1410 || control == 1021 || control == 1022 || control == SimulatedTimeText)
    redrawLocked(control == 1410);
}

void ConsoleProgressPort::putInt(int control, int value) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!open_ || control != 1023) return;
  bar_ = value < 0 ? 0 : (value > 100 ? 100 : value);
  redrawLocked();
}

void ConsoleProgressPort::setEnabled(int, bool) {}

std::string ConsoleProgressPort::line() const {
  std::lock_guard<std::mutex> guard(lock_);
  return line_;
}

void ConsoleProgressPort::redrawLocked(bool commit) {
  if (!shown_) return;
  auto text = [&](int control) {
    auto it = texts_.find(control);
    if (it == texts_.end()) return std::string();
    auto a = it->second.find_first_not_of(' ');
    auto b = it->second.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : it->second.substr(a, b - a + 1);
  };
  std::string message = text(1020);
  if (message.size() > 36) message = message.substr(0, 33) + "...";
  constexpr int Width = 20;
  int filled = bar_ * Width / 100;
  std::string line = message + (message.empty() ? "" : " ") + "[" + std::string(static_cast<std::size_t>(filled), '#') +
                     std::string(static_cast<std::size_t>(Width - filled), '.') + "] " + text(1410);
  if (const std::string t = text(SimulatedTimeText); !t.empty()) line += "  " + t;
  std::string elapsed = text(1021), remaining = text(1022);
  if (!elapsed.empty()) line += "  elapsed " + elapsed;
  if (!remaining.empty()) line += "  remaining " + remaining;
  line_ = line;
  if (!draw_) return;
  bool onScreen;
  {
    std::lock_guard<std::mutex> console(ConsoleLock());
    onScreen = BarOnScreen();
  }
  double now = WallClockSeconds();
  if (onScreen && line == drawn_) return;
  // Within 0.1 s of the last drawing a change waits, but not the percent:
  // a progress update puts it last, so the line drawn is the whole update.
  if (onScreen && !commit && message == drawnMessage_ && now - drawnAt_ < 0.1 && now >= drawnAt_) return;
  drawn_ = line;
  drawnMessage_ = message;
  drawnAt_ = now;
  std::lock_guard<std::mutex> console(ConsoleLock());
  std::string out = "\r" + line;
  if (line.size() < drawnWidth_) out += std::string(drawnWidth_ - line.size(), ' ');
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
  drawnWidth_ = line.size();
  BarOnScreen() = true;
}

void ConsoleProgressPort::eraseLocked() {
  line_.clear();
  if (!draw_) return;
  std::lock_guard<std::mutex> console(ConsoleLock());
  if (BarOnScreen() && drawnWidth_ > 0) {
    std::string out(drawnWidth_ + 2, ' ');
    out.front() = out.back() = '\r';
    std::fwrite(out.data(), 1, out.size(), stderr);
    std::fflush(stderr);
  }
  BarOnScreen() = false;
  drawnWidth_ = 0;
  drawn_.clear();
}

}  // namespace solvarion
