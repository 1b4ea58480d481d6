// Message boxes, queries, the status line and the wait cursor. Each routine
// fixes caption, buttons and default answer and maps the answer to its
// letter; the installed MessagePort only shows and answers.
#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

#include "engine/base/common.h"
#include "engine/base/console_ports.h"
#include "engine/base/fork_locks.h"
#include "engine/base/fortran_format.h"
#include "engine/base/messages.h"

namespace solvarion {

std::atomic<bool> MessageBoxOpen{false};
std::string QueryText;

namespace {

constexpr const char* ErrorCaption = "Solvarion Error !";
constexpr const char* MessageCaption = "Solvarion Message";
constexpr const char* WarningCaption = "Solvarion Warning";
constexpr const char* QueryCaption = "Solvarion Query";

// One mutex guards both port slots. It is held only while a slot is read, filled or replaced,
// never during a call into a port, so an open box does not block other threads. It is not
// recursive: code that holds it must not call CurrentMessagePort() or CurrentProgressPort().
std::mutex& PortLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<MessagePort>& MessageSlot() {
  static std::shared_ptr<MessagePort> port;
  return port;
}

std::shared_ptr<ProgressPort>& ProgressSlot() {
  static std::shared_ptr<ProgressPort> port;
  return port;
}

// The current port, kept alive for the duration of one call even if another
// thread installs a new one meanwhile.
std::shared_ptr<MessagePort> CurrentMessagePort() {
  std::lock_guard<std::mutex> guard(PortLock());
  auto& slot = MessageSlot();
  // An empty slot gets the console port on first use. Creating it under the lock gives threads
  // that arrive together the same port.
  if (!slot) slot = std::make_shared<ConsoleMessagePort>();
  return slot;
}

// Drops trailing blanks only; leading and inner blanks and tabs stay. Text of nothing but blanks
// becomes empty.
std::string TrimmedText(std::string_view text) {
  auto n = text.find_last_not_of(' ');
  return n == std::string_view::npos ? std::string() : std::string(text.substr(0, n + 1));
}

// MessageBoxOpen is true exactly while the box is up, also when the port
// throws.
class BoxOpenFlag {
 public:
  BoxOpenFlag() { MessageBoxOpen.store(true); }
  ~BoxOpenFlag() { MessageBoxOpen.store(false); }
  BoxOpenFlag(const BoxOpenFlag&) = delete;
  BoxOpenFlag& operator=(const BoxOpenFlag&) = delete;
};

void ShowFlagged(MessagePort::Box kind, const char* caption, std::string_view text) {
  auto port = CurrentMessagePort();
  // Raised only once the port is in hand, and lowered before PORT lets go of it, since locals are
  // destroyed in reverse order.
  BoxOpenFlag flag;
  port->show(kind, caption, TrimmedText(text));
}

char Ask(MessagePort::Buttons buttons, bool defaultYes, std::string_view text) {
  auto port = CurrentMessagePort();
  char answer;
  {
    // The inner block lowers the flag as soon as the port has answered, before the letter is
    // mapped.
    BoxOpenFlag flag;
    answer = port->ask(buttons, defaultYes, QueryCaption, TrimmedText(text));
  }
  // An unexpected letter takes the most cautious answer the buttons offer: with YesNo a 'C'
  // becomes 'N', even where Yes is the default; with YesNoCancel it becomes 'C'.
  if (buttons == MessagePort::Buttons::YesNo) return answer == 'Y' ? 'Y' : 'N';
  return (answer == 'Y' || answer == 'N') ? answer : 'C';
}

std::string AskAll(std::string_view text) {
  auto port = CurrentMessagePort();
  char answer;
  {
    BoxOpenFlag flag;
    // Set before the port is called, because the dialog reads it while opening. The stored text
    // keeps its trailing blanks; the port's argument is trimmed.
    QueryText = std::string(text.substr(0, std::min<std::size_t>(text.size(), 100)));
    answer = port->askAll(TrimmedText(QueryText));
  }
  if (answer == 'Y' || answer == 'A' || answer == 'N') return std::string(1, answer);
  return "C";
}

// ---- wall clock ----

std::mutex& ClockLock() {
  static std::mutex lock;
  return lock;
}

// An empty function stands for the system clock.
std::function<double()>& ClockSlot() {
  static std::function<double()> clock;
  return clock;
}

double RunStartSeconds = 0.0;  // noted by STARTRUN (seconds since midnight)
std::mutex RunStartLock;

}  // namespace

// These hand out the mutexes themselves, not copies. After a fork the child has only the forking
// thread, so a mutex held by another would stay locked there. Where several are taken together,
// RunStartLock comes before ClockLock, the order STARTRUN nests them in.
std::mutex& MessagePortLockForFork() { return PortLock(); }
std::mutex& RunStartLockForFork() { return RunStartLock; }
std::mutex& WallClockLockForFork() { return ClockLock(); }

// Seconds since midnight from the installed or the system clock.
double WallClockSeconds() {
  std::function<double()> clock;
  {
    std::lock_guard<std::mutex> guard(ClockLock());
    // Copied so that the installed clock runs without the lock and may itself take time or call
    // SetWallClock.
    clock = ClockSlot();
  }
  if (clock) return clock();
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // Local time supplies whole seconds only; the fraction comes from the time since the epoch.
  // 13:05:07.25 gives 46800 + 300 + 7 + 0.25 = 47107.25.
  double frac = std::chrono::duration<double>(now.time_since_epoch()).count();
  frac -= std::floor(frac);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + frac;
}

void SetWallClock(std::function<double()> clock) {
  std::lock_guard<std::mutex> guard(ClockLock());
  ClockSlot() = std::move(clock);
}

void SetMessagePort(std::shared_ptr<MessagePort> port) {
  std::lock_guard<std::mutex> guard(PortLock());
  // A call already under way keeps the former port through its own shared_ptr; later calls get the
  // new one.
  MessageSlot() = std::move(port);
}

void SetProgressPort(std::shared_ptr<ProgressPort> port) {
  std::lock_guard<std::mutex> guard(PortLock());
  ProgressSlot() = std::move(port);
}

MessagePort& Messages() { return *CurrentMessagePort(); }

std::shared_ptr<ProgressPort> CurrentProgressPort() {
  std::lock_guard<std::mutex> guard(PortLock());
  auto& slot = ProgressSlot();
  if (!slot) slot = std::make_shared<ConsoleProgressPort>();
  return slot;
}

ProgressPort& ProgressDialogPort() { return *CurrentProgressPort(); }

void ERRORS(std::string_view text) {
  // The error box leaves MessageBoxOpen alone; its answer is ignored.
  CurrentMessagePort()->show(MessagePort::Box::Error, ErrorCaption, TrimmedText(text));
}

void TELL(std::string_view text) { ShowFlagged(MessagePort::Box::Tell, MessageCaption, text); }
void WARN(std::string_view text) { ShowFlagged(MessagePort::Box::Warn, WarningCaption, text); }
void WARN_0(std::string_view text) { ShowFlagged(MessagePort::Box::Warn0, WarningCaption, text); }

std::string ASK_YNC(std::string_view text) {
  return std::string(1, Ask(MessagePort::Buttons::YesNoCancel, true, text));
}
std::string ASK_NYC(std::string_view text) {
  return std::string(1, Ask(MessagePort::Buttons::YesNoCancel, false, text));
}
bool ASK_YN(std::string_view text) { return Ask(MessagePort::Buttons::YesNo, true, text) == 'Y'; }
bool ASK_NY(std::string_view text) { return Ask(MessagePort::Buttons::YesNo, false, text) == 'Y'; }
bool ASK_YN_0(std::string_view text) { return Ask(MessagePort::Buttons::YesNo, true, text) == 'Y'; }
bool ASK_NY_0(std::string_view text) { return Ask(MessagePort::Buttons::YesNo, false, text) == 'Y'; }
std::string ASK_NYAC(std::string_view text) { return AskAll(text); }
std::string ASK_YNAC(std::string_view text) { return AskAll(text); }

void SETSTATUSTEXT(int part, std::string_view text) {
  CurrentMessagePort()->setStatusText(part, std::string(text));
}

void STATUS(std::string_view text) {
  std::string shown = TrimmedText(text);
  // The status line is set even for an empty text, which clears part 3 before the warning appears.
  SETSTATUSTEXT(3, shown);
  if (shown.empty()) ShowFlagged(MessagePort::Box::Warn, WarningCaption, "Status empty");
}

void STARTRUN() {
  // The port is called before RunStartLock is taken, so a slow port holds up no reader of the
  // start time.
  CurrentMessagePort()->waitCursor(true);
  std::lock_guard<std::mutex> guard(RunStartLock);
  RunStartSeconds = WallClockSeconds();
}

// The start time stays, so ELAPSEDTIME and ANALYSISTIME still work after the run has ended.
void ENDRUN() { CurrentMessagePort()->waitCursor(false); }

std::string ELAPSEDTIME() {
  double start;
  {
    std::lock_guard<std::mutex> guard(RunStartLock);
    start = RunStartSeconds;
  }
  double elapsed = WallClockSeconds() - start;
  // Start 86390 and now 20 give -86370, corrected to 30 seconds.
  if (elapsed < 0.0) elapsed += 86400.0;  // the operation passed midnight
  // Rounded before it is split, so 59.6 seconds become 1 min 0 sec and not 60 sec. 3725 splits
  // into 1 hr, 2 min, 5 sec.
  long total = std::lround(elapsed);
  long hours = total / 3600, minutes = total / 60 % 60, seconds = total % 60;
  std::string text;
  if (hours > 0) text += Fmt("(I6,A)", {hours, " hr"});
  // Once hours are shown, zero minutes are shown too.
  if (hours > 0 || minutes > 0) text += Fmt("(I3,A)", {minutes, " min"});
  text += Fmt("(I3,A)", {seconds, " sec"});
  return text;
}

void ANALYSISTIME() { STATUS("Analysis time: " + ELAPSEDTIME()); }

void WARNING(const std::string msg[3], double x) {
  // The three lines are texts of 60 characters.
  auto line = [&](int k) { return TrimmedText(std::string_view(msg[k]).substr(0, std::min<std::size_t>(msg[k].size(), 60))); };
  std::string text = line(0);
  for (int k = 1; k <= 2; ++k) {
    std::string l = line(k);
    // An empty line is left out with its separator, so the third may directly follow the first.
    if (!l.empty()) text = TrimmedText(text) + '\r' + l;
  }
  // The number belongs to the third line, which is last in the text when present; without that
  // line X is not shown.
  if (!line(2).empty()) text = TrimmedText(text) + FmtKeepingLetter("(1X,ES12.5)", {x});
  WARN(text);
}

}  // namespace solvarion
