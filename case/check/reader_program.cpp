// The reader program of the checks and the texts its readings took.
#include "case/check/reader_program.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>

#include "case/case_check.h"

namespace solvarion {

namespace casecheck {

namespace {

// The reader program of the checks, beside the running program or one
// folder up (the tests and benchmarks stand in folders below the programs);
// empty when there is none, or when it once started and gave no whole answer
// (damaged, of another build): the copy then reads the case itself.
struct CheckerRecord {
  std::mutex lock;
  std::optional<std::string> named;  // UseCaseCheckerProgram
  bool warm = true;  // kept warm between checks
  bool broken = false;
};
CheckerRecord& Checker() {
  static CheckerRecord record;
  return record;
}

constexpr std::size_t RememberedTexts = 4;
struct TakenMemory {
  std::mutex lock;
  TakenTexts texts;  // the latest last
};
TakenMemory& Remembered() {
  static TakenMemory memory;
  return memory;
}
void ForgetTaken() {
  TakenMemory& m = Remembered();
  const std::lock_guard<std::mutex> hold(m.lock);
  m.texts.clear();
}

}  // namespace

std::string CheckerProgram() {
  static const std::string found = [] {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::string();
    for (const auto& folder : {self.parent_path(), self.parent_path().parent_path()}) {
      const std::string candidate = (folder / "solvarion-check").string();
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::string();
  }();
  CheckerRecord& c = Checker();
  const std::lock_guard<std::mutex> hold(c.lock);
  if (c.broken) return std::string();
  return c.named ? *c.named : found;
}

bool CheckerKeptWarm() {
  CheckerRecord& c = Checker();
  const std::lock_guard<std::mutex> hold(c.lock);
  return c.warm;
}

void CheckerFailed() {
  CheckerRecord& c = Checker();
  const std::lock_guard<std::mutex> hold(c.lock);
  c.broken = true;
}

CheckerEnvironment::CheckerEnvironment() {
  constexpr std::string_view Key = "GLIBC_TUNABLES=", Large = "glibc.malloc.hugetlb=1";
  bool given = false;
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    if (entry.rfind(Key, 0) == 0) {
      given = true;
      if (entry.find("glibc.malloc.hugetlb=") == std::string::npos)
        entry += (entry.size() > Key.size() ? ":" : "") + std::string(Large);
    }
    entries_.push_back(std::move(entry));
  }
  if (!given) entries_.push_back(std::string(Key) + std::string(Large));
  for (std::string& entry : entries_) pointers_.push_back(entry.data());
  pointers_.push_back(nullptr);
}

bool Known(const TakenTexts& texts, const std::string& digest) {
  return !digest.empty() && std::find(texts.begin(), texts.end(), digest) != texts.end();
}

void RememberTaken(const std::string& digest) {
  if (digest.empty()) return;
  TakenMemory& m = Remembered();
  const std::lock_guard<std::mutex> hold(m.lock);
  std::erase(m.texts, digest);
  m.texts.push_back(digest);
  if (m.texts.size() > RememberedTexts) m.texts.erase(m.texts.begin());
}

TakenTexts RememberedTaken() {
  TakenMemory& m = Remembered();
  const std::lock_guard<std::mutex> hold(m.lock);
  return m.texts;
}

}  // namespace casecheck

void UseCaseCheckerProgram(const std::string& path, bool warm) {
  casecheck::CheckerRecord& c = casecheck::Checker();
  const std::lock_guard<std::mutex> hold(c.lock);
  c.named = path;
  c.warm = warm;
  c.broken = false;
  // What another program took says nothing of this one.
  casecheck::ForgetTaken();
}

}  // namespace solvarion
