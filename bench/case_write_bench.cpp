// What a check's copy pays before the reader starts, on a case of 100,000
// reactions: the change applied to the case lists (EditCaseList) and the
// whole case written as a case file, each timed in a forked copy of this
// process as the check makes it (every page the copy writes is first copied
// from the parent's). Rows: the case as it stands, and after each edit a
// reaction editor, a librarian and the concentrations page make. Median of
// TIMES per row; not run by the tests. Arguments: [REACTIONS] [TIMES] [ROW]
// (the rows whose name starts so).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/case_files.h"
#include "engine/base/console_ports.h"
#include "engine/base/messages.h"

using namespace solvarion;

namespace {

std::string ChainCase(int reactions) {
  std::string text = "$IDENTIFICATION\n chain\n$CHEMICAL REACTIONS\n";
  for (int i = 1; i <= reactions; ++i)
    text += "RE" + std::to_string(i) + ": S" + std::to_string(i) + " + E = S" + std::to_string(i + 1) + " + E; A=1E3\n";
  text += "$CONCENTRATIONS\nCON(S1) = 1\nCON(E) = 1\n$INTEGRATION\nTEND = 1\n$ENDDATA\n";
  return text;
}

struct Figures {
  double change = 0, write = 0, changeCpu = 0, writeCpu = 0;
  std::size_t bytes = 0;
};

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The processor time of this process (user and system, ms): on a shared
// machine the elapsed time also holds the waits for a processor.
double CpuMs() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

// In a fresh copy: CHANGE applied to the reaction list (or LIST), then the
// case written into FOLDER as the check writes it.
Figures InCopy(const std::string& folder, CaseList list, const std::function<void(CaseListEditor&)>& change) {
  int fds[2];
  if (::pipe(fds) != 0) std::exit(2);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    SetMessagePort(std::make_shared<SilentMessagePort>('N'));
    CaseWindowHooks none;
    ThreadCaseWindowHooks hooks(none);
    // The check's copy watches the numbers a change moves.
    RenumberingWatch watch;
    Figures f;
    auto start = std::chrono::steady_clock::now();
    double cpu = CpuMs();
    if (change) EditCaseList(list, change);
    f.change = MsSince(start);
    f.changeCpu = CpuMs() - cpu;
    start = std::chrono::steady_clock::now();
    cpu = CpuMs();
    const std::string name = folder + "/case.slc";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    constexpr std::size_t Chunk = 1 << 16;
    std::string text;
    text.reserve(Chunk + 4096);
    bool ok = fd >= 0;
    const auto flush = [&] {
      ok = ok && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      f.bytes += text.size();
      text.clear();
    };
    EachCaseFileLine(folder, CaseFileKind::User, [&](const std::string& l) {
      text += l;
      text += '\n';
      if (text.size() >= Chunk) flush();
    });
    flush();
    if (fd >= 0) ::close(fd);
    f.write = MsSince(start);
    f.writeCpu = CpuMs() - cpu;
    if (!ok) f.bytes = 0;
    if (::write(fds[1], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) ::_exit(3);
    ::_exit(0);
  }
  ::close(fds[1]);
  Figures f;
  if (::read(fds[0], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) f.bytes = 0;
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return f;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int times = argc > 2 ? std::max(std::atoi(argv[2]), 1) : 3;
  const std::string only = argc > 3 ? argv[3] : "";
  const auto dir = std::filesystem::temp_directory_path() / ("solvarion-write-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  SetMessagePort(std::make_shared<SilentMessagePort>('N'));
  const auto file = dir / "chain.slc";
  std::ofstream(file) << ChainCase(n);
  if (!LOADCASE(file.string(), false)) {
    std::printf("the case does not load\n");
    return 1;
  }
  const std::string next = "RE" + std::to_string(n + 1) + ": S1 = S3; A=1";
  // The new label as the Reaction System page makes it (its text after the
  // colon kept), in one allocation.
  const auto relabel = [](const std::string& line, int k) {
    const std::size_t colon = line.find(':');
    const std::string_view head = !line.empty() && line[0] == '!' ? "!Re" : "Re";
    const std::string number = std::to_string(k);
    const std::string_view rest = colon == std::string::npos ? std::string_view(":") : std::string_view(line).substr(colon);
    std::string out;
    out.reserve(head.size() + number.size() + rest.size());
    out.append(head).append(number).append(rest);
    return out;
  };
  const std::vector<std::tuple<std::string, CaseList, std::function<void(CaseListEditor&)>>> rows = {
      {"the case as it stands", CaseList::Reactions, nullptr},
      {"Add reaction", CaseList::Reactions, [&](CaseListEditor& l) { l.set(n + 1, next); }},
      {"Edit reaction", CaseList::Reactions,
       [](CaseListEditor& l) { l.set(500, "RE500: S500 + E = S501 + E; A=2E3"); }},
      {"Insert reaction", CaseList::Reactions,
       [&](CaseListEditor& l) {
         l.shiftUp(500, n + 1, relabel);
         l.set(500, "RE500: S1 = S3; A=1");
       }},
      {"Remove of one reaction", CaseList::Reactions, [&](CaseListEditor& l) { l.remove({n}); }},
      {"Disable reaction", CaseList::Reactions,
       [](CaseListEditor& l) { l.set(700, "!" + l.line(700)); }},
      {"Add CON", CaseList::Concentrations, [](CaseListEditor& l) { l.append("CON(S2) = 1E-3"); }}};
  std::printf("%d reactions, median of %d, each in a forked copy\n", n, times);
  std::printf("%-24s %18s %18s %18s %9s\n", "", "change ms", "write ms", "sum ms", "");
  std::printf("%-24s %9s %8s %9s %8s %9s %8s %9s\n", "edit", "elapsed", "cpu", "elapsed", "cpu", "elapsed", "cpu",
              "bytes");
  for (const auto& [what, list, change] : rows) {
    if (what.rfind(only, 0) != 0) continue;
    std::vector<double> c, w, s, cc, wc, sc;
    std::size_t bytes = 0;
    for (int k = 0; k < times; ++k) {
      const Figures f = InCopy(dir.string(), list, change);
      c.push_back(f.change);
      w.push_back(f.write);
      s.push_back(f.change + f.write);
      cc.push_back(f.changeCpu);
      wc.push_back(f.writeCpu);
      sc.push_back(f.changeCpu + f.writeCpu);
      bytes = f.bytes;
    }
    std::printf("%-24s %9.1f %8.1f %9.1f %8.1f %9.1f %8.1f %9zu\n", what.c_str(), Median(c), Median(cc), Median(w),
                Median(wc), Median(s), Median(sc), bytes);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
