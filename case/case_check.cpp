// The run's verdict on a changed case, read in a child process so that the
// readers, which fill and free the shared case lists, leave the window's
// document alone.
#include "case/case_check.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "case/case_document.h"
#include "case/case_files.h"
#include "case/case_read_port.h"
#include "case/case_text.h"
#include "case/references.h"
#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/error_exit.h"
#include "engine/base/input_file.h"
#include "engine/base/fork_locks.h"
#include "engine/base/messages.h"
#include "engine/kinetics/integration.h"
#include "engine/run/run_driver.h"

namespace solvarion {

namespace {

// A reader that has not answered after this long is taken as failed.
constexpr int AnswerWaitMs = 60000;
constexpr const char* NoEndText = "The run's reader did not come to an end on the case";
// The refusals one check finds at most, and the end of each in the answer.
constexpr int MaxRefusals = 200;
constexpr char RecordEnd = '\x1e';
// The port is asked this often while a copy works.
constexpr int WaitSliceMs = 20;
// The length of the answer, in decimal digits, after its "=": the parent
// knows a whole answer when it has it, whether or not the copy has ended.
constexpr std::size_t LengthDigits = 12;
// The record of the numbers the change moved (not a refusal): its message.
constexpr const char* MovedMark = "\x01moved";

// The numbers a change moved, old to new.
struct Moved {
  std::map<int, int> reactions, plotExpressions;
};

std::string MovedRecord(const RenumberingWatch& watch) {
  std::string text;
  for (const auto& [from, to] : watch.reactions()) text += "R " + std::to_string(from) + " " + std::to_string(to) + " ";
  for (const auto& [from, to] : watch.plotExpressions())
    text += "P " + std::to_string(from) + " " + std::to_string(to) + " ";
  return text.empty() ? text : std::string(MovedMark) + '\0' + text + RecordEnd;
}

void ReadMoved(const std::string& text, Moved& moved) {
  std::istringstream in(text);
  std::string kind;
  int from = 0, to = 0;
  while (in >> kind >> from >> to) (kind == "R" ? moved.reactions : moved.plotExpressions)[from] = to;
}

std::shared_ptr<CaseCheckWaitPort>& WaitPort() {
  static std::shared_ptr<CaseCheckWaitPort> port;
  return port;
}

// Nothing of the child reaches the user: the parent tells the verdict.
class SilentPort final : public MessagePort {
 public:
  void show(Box, const std::string&, const std::string&) override {}
  char ask(Buttons, bool defaultYes, const std::string&, const std::string&) override { return defaultYes ? 'Y' : 'N'; }
  char askAll(const std::string&) override { return 'N'; }
  void setStatusText(int, const std::string&) override {}
};

class CollectedLog final : public CaseLog {
 public:
  void line(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

std::string EngineMessage() {
  std::string text = casetext::Trimmed(ErrorText);
  std::replace(text.begin(), text.end(), '&', '\r');
  return text;
}

// In the child: the case file PATH as the run reads it, then as the window
// reads it. The verdict as "message \0 line".
std::string ReadAsTheRunDoes(const std::string& path) {
  ErrorText.clear();
  ErrorLine.clear();
  try {
    TranslateCase(path);
  } catch (const EngineErrorExit&) {
  } catch (const std::exception& e) {
    if (casetext::Trimmed(ErrorText).empty()) ErrorText = std::string("INTERNAL ERROR: ") + e.what();
  }
  CH(INPUT).close();
  if (!casetext::Trimmed(ErrorText).empty()) return EngineMessage() + '\0' + casetext::Trimmed(ErrorLine);
  // The document's reader and its second pass check what the run's reader
  // leaves to the translation of the whole case.
  auto log = std::make_shared<CollectedLog>();
  ScopedCaseLog scoped(log);
  ErrorText.clear();
  ErrorLine.clear();
  InputErrorCount = 0;
  const bool loaded = LOADCASE(path, false);
  if (loaded) {
    // One name for a constant and a parameter: an expression reads the
    // constant where the parameter was meant (the run takes it silently).
    const std::string clash = ClashingName();
    return clash.empty() ? std::string() : NameClash(NamedKind::Constant, clash) + '\0' + "#" + clash;
  }
  if (!casetext::Trimmed(ErrorText).empty()) return EngineMessage() + '\0' + casetext::Trimmed(ErrorLine);
  std::string text;
  for (const std::string& l : log->lines) {
    const std::string t = casetext::Trimmed(l);
    if (t.empty() || t.find_first_not_of(" ^") == std::string::npos) continue;
    text += (text.empty() ? "" : "\r") + t;
  }
  return (text.empty() ? std::string("INPUT ERROR") : text) + '\0';
}

bool RefusalNamesText(const std::string& message, const std::string& refused, const std::string& line);

// In the child: every refusal of the case file PATH, each as "message \0
// line" ended by RecordEnd. After a refusal that names a line of the file
// the line is taken out of the copy and the copy read again, so a refusal
// behind the first is found too (at most MaxRefusals). The copies stand in
// SCRATCH (the check's own folder), never beside a file of the user's.
std::string EveryRefusal(const std::string& path, const std::string& scratch, int most = MaxRefusals) {
  std::string answer;
  std::vector<std::string> lines;
  std::string current = path;
  for (int round = 0; round < most; ++round) {
    const std::string one = ReadAsTheRunDoes(current);
    if (one.empty()) break;
    answer += one + RecordEnd;
    const auto zero = one.find('\0');
    const std::string message = one.substr(0, zero), refused = one.substr(zero + 1);
    if (refused.empty() || round + 1 >= most) break;
    if (lines.empty()) {
      InputFile in(path);
      for (std::string l; std::getline(in, l);) lines.push_back(l);
    }
    const auto named = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
      const std::size_t first = l.find_first_not_of(' ');
      return first != std::string::npos && l[first] != '$' && RefusalNamesText(message, refused, l);
    });
    if (named == lines.end()) break;
    lines.erase(named);
    current = scratch + "/next-" + std::filesystem::path(path).filename().string();
    std::ofstream out(current, std::ios::binary | std::ios::trunc);
    for (const std::string& l : lines) out << l << '\n';
    if (!out) break;
  }
  return answer;
}

[[noreturn]] void ChildCheck(int out, const std::function<void()>& change, const std::string& file,
                             const std::string& folder) {
  std::string answer;
  try {
    SetMessagePort(std::make_shared<SilentPort>());
    SetProgressPort(nullptr);
    // The copy has no window to wait in: it reads where it is.
    SetCaseReadPort(nullptr);
    CaseWindowHooks none;
    ThreadCaseWindowHooks hooks(none);
    // What the change logs stays in the child: the window's log (a widget, a
    // file) is never written from the copy.
    ScopedCaseLog quiet(std::make_shared<CollectedLog>());
    if (!file.empty()) {
      // A file of the user's is read once: its copies would stand elsewhere.
      answer = EveryRefusal(file, folder, 1);
    } else {
      RenumberingWatch watch;
      if (change) change();
      // In the folder the parent made for this check and removes whatever
      // way the child ends (killed at the wait's end too).
      const std::string name = folder + "/case.slc";
      const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0) throw std::runtime_error("no file for the copy of the case");
      std::string text;
      for (const std::string& l : CaseFileLines(folder)) text += l + '\n';
      bool written = true;
      for (std::size_t at = 0; at < text.size() && written;) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        written = n > 0;
        if (written) at += static_cast<std::size_t>(n);
      }
      ::close(fd);
      answer = written ? EveryRefusal(name, folder) : std::string("The copy of the case could not be written") + '\0' + RecordEnd;
      answer += MovedRecord(watch);
    }
  } catch (const std::exception& e) {
    answer = std::string("The case could not be checked: ") + e.what() + '\0' + RecordEnd;
  }
  // A reply at all: the child reached its end; its length tells the parent
  // when it is whole.
  char length[LengthDigits + 1];
  std::snprintf(length, sizeof length, "%0*zu", static_cast<int>(LengthDigits), answer.size());
  answer = "=" + std::string(length, LengthDigits) + answer;
  for (std::size_t at = 0; at < answer.size();) {
    const ssize_t n = ::write(out, answer.data() + at, answer.size() - at);
    if (n <= 0) break;
    at += static_cast<std::size_t>(n);
  }
  ::_exit(0);
}

// A folder of its own for one check (no name another could plant a link
// at), removed with all in it when the check ends, however it ends.
class CheckFolder {
 public:
  CheckFolder() {
    std::error_code ec;
    std::string name = (std::filesystem::temp_directory_path(ec) / "solvarion-check-XXXXXX").string();
    if (!ec && ::mkdtemp(name.data())) path_ = name;
  }
  ~CheckFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  CheckFolder(const CheckFolder&) = delete;
  CheckFolder& operator=(const CheckFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The verdict on the case with CHANGE applied, or on the case file FILE
// when one is named. The child is always reaped: killed when it has not
// answered within WAIT.
std::vector<CaseRefusal> ReadInChild(const std::function<void()>& change, const std::string& file,
                                     std::chrono::milliseconds wait, Moved* moved = nullptr) {
  CheckFolder folder;
  if (file.empty() && folder.path().empty()) return {{"The case could not be checked (no temporary folder)", ""}};
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return {{"The case could not be checked (no pipe)", ""}};
  pid_t pid;
  {
    // The child runs the engine's code with the locks of its shared areas
    // free, whatever the window's other threads were doing.
    EngineLocksForFork locks;
    pid = ::fork();
    locks.release();
  }
  if (pid < 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    return {{"The case could not be checked (no process)", ""}};
  }
  if (pid == 0) {
    ::close(ends[0]);
    ChildCheck(ends[1], change, file, folder.path());
  }
  ::close(ends[1]);
  std::string reply;
  char buffer[4096];
  const auto start = std::chrono::steady_clock::now();
  const auto until = start + wait;
  const std::shared_ptr<CaseCheckWaitPort> port = WaitPort();
  bool killed = false, cancelled = false;
  // The whole answer: "=", its length, the records.
  const auto whole = [&reply] {
    if (reply.size() < 1 + LengthDigits) return false;
    const std::size_t length = std::strtoull(reply.substr(1, LengthDigits).c_str(), nullptr, 10);
    return reply.size() >= 1 + LengthDigits + length;
  };
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
    if (left.count() <= 0) {
      killed = true;
      break;
    }
    if (port && !port->waiting(std::chrono::duration_cast<std::chrono::milliseconds>(now - start))) {
      cancelled = true;
      break;
    }
    pollfd p{ends[0], POLLIN, 0};
    const int slice = port ? std::min<int>(WaitSliceMs, static_cast<int>(left.count())) : static_cast<int>(left.count());
    const int ready = ::poll(&p, 1, slice);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(n));
    // A copy slow to end after its whole answer is not waited for.
    if (whole()) break;
  }
  ::close(ends[0]);
  // Whatever way the wait ended, the copy is gone before the check returns.
  ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (port) port->done();
  if (cancelled) return {{CheckCancelledText, ""}};
  if (killed || !whole()) return {{NoEndText, ""}};
  reply.erase(0, 1 + LengthDigits);
  std::vector<CaseRefusal> refusals;
  for (std::size_t at = 0; at < reply.size();) {
    std::size_t end = reply.find(RecordEnd, at);
    if (end == std::string::npos) end = reply.size();
    const std::string record = reply.substr(at, end - at);
    const auto zero = record.find('\0');
    at = end + 1;
    if (record.substr(0, zero) == MovedMark) {
      if (moved && zero != std::string::npos) ReadMoved(record.substr(zero + 1), *moved);
      continue;
    }
    refusals.push_back({record.substr(0, zero), zero == std::string::npos ? std::string() : record.substr(zero + 1)});
  }
  return refusals;
}

CaseRefusal First(const std::vector<CaseRefusal>& refusals) {
  return refusals.empty() ? CaseRefusal{} : refusals.front();
}

// A line's text as the run compares it: blanks out, capitals, no leading
// "!", no trailing comment.
std::string Squeezed(const std::string& line) {
  std::string s;
  for (char c : line) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    s += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  if (!s.empty() && s[0] == '!') s.erase(0, 1);
  if (const auto bang = s.find('!'); bang != std::string::npos) s.erase(bang);
  return s;
}

std::string AfterColon(const std::string& s) {
  const auto colon = s.find(':');
  return colon == std::string::npos ? s : s.substr(colon + 1);
}

bool RefusalNamesText(const std::string& message, const std::string& refused, const std::string& line) {
  return RefusalNames(CaseRefusal{message, refused}, line);
}

// Whether two refusals are one: the same message naming the same line.
bool SameRefusal(const CaseRefusal& a, const CaseRefusal& b) {
  return a.message == b.message && Squeezed(a.line) == Squeezed(b.line);
}

}  // namespace

const char* const CheckCancelledText = "The check was cancelled: the change is not taken";

bool CheckCancelled(const CaseRefusal& refusal) { return refusal.message == CheckCancelledText; }

void SetCaseCheckWaitPort(std::shared_ptr<CaseCheckWaitPort> port) { WaitPort() = std::move(port); }

std::string CaseRefusal::text() const { return line.empty() ? message : message + "\r" + line; }

CaseRefusal CheckCaseChange(const std::function<void()>& change, const std::function<void()>& settle,
                            std::chrono::milliseconds wait);

CaseRefusal CheckCaseFile(const std::string& path) {
  return First(ReadInChild({}, path, std::chrono::milliseconds(AnswerWaitMs)));
}

int RefusedLineNumber(const std::string& path, const CaseRefusal& refusal) {
  if (refusal.line.empty()) return 0;
  std::ifstream in(path, std::ios::binary);
  int number = 0;
  for (std::string l; std::getline(in, l);) {
    ++number;
    if (!l.empty() && l.back() == '\r') l.pop_back();
    const std::size_t first = l.find_first_not_of(' ');
    if (first != std::string::npos && l[first] != '$' && RefusalNamesText(refusal.message, refusal.line, l))
      return number;
  }
  return 0;
}

CaseRefusal CheckCaseChange(const std::function<void()>& change) {
  return CheckCaseChange(change, std::chrono::milliseconds(AnswerWaitMs));
}

CaseRefusal CheckCaseChange(const std::function<void()>& change, std::chrono::milliseconds wait) {
  return CheckCaseChange(change, {}, wait);
}

CaseRefusal CheckCaseChange(const std::function<void()>& change, const std::function<void()>& settle) {
  return CheckCaseChange(change, settle, std::chrono::milliseconds(AnswerWaitMs));
}

std::vector<CaseRefusal> NewCaseRefusals(const std::function<void()>& change, const std::function<void()>& settle,
                                         std::chrono::milliseconds wait) {
  const auto settled = [&] {
    if (settle) settle();
  };
  Moved moved;
  std::vector<CaseRefusal> changed = ReadInChild(
      [&] {
        change();
        settled();
      },
      {}, wait, &moved);
  if (changed.empty() || changed.front().message == NoEndText || CheckCancelled(changed.front())) return changed;
  // A change is taken when it brings no refusal the case did not have
  // already: every refusal is compared, so a fault behind an older one is
  // not hidden by it, and mending one line of several is not refused for
  // the next.
  std::vector<CaseRefusal> before = ReadInChild(settled, {}, wait);
  if (!before.empty() && CheckCancelled(before.front())) return before;
  if (!before.empty() && before.front().message == NoEndText) before.clear();
  // An older refusal of a line the change renumbered is the same refusal:
  // it names the line by its new number now.
  for (CaseRefusal& b : before) {
    b.line = RenumberedRefusalLine(b.line, NamedKind::Reaction, moved.reactions);
    b.line = RenumberedRefusalLine(b.line, NamedKind::PlotExpression, moved.plotExpressions);
  }
  std::erase_if(changed, [&](const CaseRefusal& r) {
    const auto same = std::find_if(before.begin(), before.end(), [&](const CaseRefusal& b) { return SameRefusal(r, b); });
    if (same == before.end()) return false;
    before.erase(same);
    return true;
  });
  return changed;
}

std::vector<CaseRefusal> NewCaseRefusals(const std::function<void()>& change) {
  return NewCaseRefusals(change, {}, std::chrono::milliseconds(AnswerWaitMs));
}

CaseRefusal CheckCaseChange(const std::function<void()>& change, const std::function<void()>& settle,
                            std::chrono::milliseconds wait) {
  return First(NewCaseRefusals(change, settle, wait));
}

CaseRefusal CheckListChange(CaseList list, const std::function<void(CaseListEditor&)>& change) {
  return CheckCaseChange([&] { EditCaseList(list, change, true); });
}

bool RefusalNames(const CaseRefusal& refusal, const std::string& line) {
  const std::string a = Squeezed(refusal.line), b = Squeezed(line);
  if (a.empty() || b.empty()) return false;
  if (a == b) return true;
  const std::string ta = AfterColon(a), tb = AfterColon(b);
  return !ta.empty() && ta == tb;
}

std::vector<CaseRefusal> CheckItemsChange(const std::vector<std::string>& items,
                                          const std::function<void(const std::vector<int>& taken)>& apply,
                                          std::vector<int>& taken) {
  std::vector<CaseRefusal> refused;
  taken.clear();
  for (int i = 0; i < static_cast<int>(items.size()); ++i) taken.push_back(i);
  // One check names every refused item at once; the items left are checked
  // again, since an item may stand on one that went.
  while (!taken.empty()) {
    const std::vector<CaseRefusal> found = NewCaseRefusals([&] { apply(taken); });
    if (found.empty()) break;
    if (CheckCancelled(found.front())) {
      // Cancelled: nothing is taken.
      taken.clear();
      return {found.front()};
    }
    bool named = false;
    for (const CaseRefusal& r : found) {
      const auto item = std::find_if(taken.begin(), taken.end(),
                                     [&](int i) { return RefusalNames(r, items[static_cast<std::size_t>(i)]); });
      if (item == taken.end()) continue;
      refused.push_back(r);
      taken.erase(item);
      named = true;
    }
    if (named) continue;
    // The refusals name no item (a case-wide finding): each item on its own.
    std::vector<int> kept;
    for (int i : taken) {
      std::vector<int> one = kept;
      one.push_back(i);
      const CaseRefusal alone = CheckCaseChange([&] { apply(one); });
      if (CheckCancelled(alone)) {
        taken.clear();
        return {alone};
      }
      if (alone) {
        refused.push_back(CaseRefusal{alone.message, alone.line.empty() ? items[static_cast<std::size_t>(i)] : alone.line});
      } else {
        kept.push_back(i);
      }
    }
    taken = kept;
    break;
  }
  return refused;
}

}  // namespace solvarion
