// What the two readers make of damaged cases, over a corpus: every example
// and fixture case and the generated cases that use every keyword, each line
// damaged in turn (a name changed, a "+" put before its "=", a number spoilt,
// the line given twice). For each damaged case the run's reader (its refusal
// with line and column, or what it stored) and the window's reader (its
// verdict, error texts, log lines, boxes and the document it built) are
// compared with the digest recorded in data/reader/verdicts.txt: a faster
// reader reads, refuses and says the same. SOLVARION_RECORD_READER_VERDICTS=FILE
// writes the record anew (only when a reader is meant to answer differently).
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "case_test_support.h"
#include "engine/base/error_exit.h"
#include "engine/input/block_readers.h"
#include "meaning_corpus.h"

namespace solvarion::casetest {
namespace {

std::uint64_t Digest(const std::string& text) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

// The damages of one line; blank when the damage does not apply.
struct Damage {
  const char* name;
  std::string (*make)(const std::string& line);
};

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const Damage kDamages[] = {
    // Another name: a letter put before the first name after the label.
    {"name",
     [](const std::string& l) {
       const std::size_t colon = l.find(':');
       std::size_t at = colon == std::string::npos ? 0 : colon + 1;
       while (at < l.size() && !IsLetter(l[at])) ++at;
       if (at >= l.size()) return std::string();
       return l.substr(0, at) + "Q" + l.substr(at);
     }},
    // A "+" with nothing after it, before the "=" (at the end when none).
    {"plus",
     [](const std::string& l) {
       const std::size_t eq = l.find('=');
       return eq == std::string::npos ? l + " +" : l.substr(0, eq) + "+" + l.substr(eq);
     }},
    // A letter after the last digit: no number any more.
    {"number",
     [](const std::string& l) {
       std::size_t at = l.size();
       while (at > 0 && !IsDigit(l[at - 1])) --at;
       if (at == 0) return std::string();
       return l.substr(0, at) + "x" + l.substr(at);
     }},
    // The line twice.
    {"duplicate", [](const std::string& l) { return l + "\n" + l; }},
};

class ReaderVerdicts : public CaseFixture {
 protected:
  // The cases: file cases with the files of their folder, and generated texts.
  std::vector<CorpusCase> Cases() {
    std::vector<CorpusCase> cases;
    for (const char* root : {SOLVARION_EXAMPLES, SOLVARION_TEST_DATA}) {
      std::vector<fs::path> files;
      for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().extension() == ".slc") files.push_back(e.path());
      std::sort(files.begin(), files.end());
      for (const auto& f : files) cases.push_back({fs::relative(f, fs::path(root).parent_path()).string(), f, {}});
    }
    for (auto& c : Corpus())
      if (c.source.empty()) cases.push_back(std::move(c));
    return cases;
  }

  // TEXT with the test's folder named so in every run.
  std::string Placeless(std::string text) const {
    const std::string dir = dir_.string();
    for (std::size_t at; (at = text.find(dir)) != std::string::npos;) text.replace(at, dir.size(), "<dir>");
    return text;
  }

  // What the run's reader makes of PATH.
  std::string RunVerdict(const fs::path& path) {
    ErrorText.clear();
    ErrorLine.clear();
    RunParameters.ErrorColumn = 0;
    bool taken = false;
    try {
      taken = TranslateCase(path.string());
    } catch (const EngineErrorExit&) {
    }
    CH(INPUT).close();
    std::ostringstream out;
    out << (taken ? "taken" : "refused") << '|' << Trim(ErrorText) << '|' << Trim(ErrorLine) << '|'
        << RunParameters.ErrorColumn << '|' << RunParameters.CurrentBlock << '|' << RunParameters.SpeciesCount;
    if (taken) {
      for (int s = 1; s <= RunParameters.SpeciesCount && s <= SpeciesNames.ubound(); ++s) {
        out << '|' << SpeciesNames(s);
        if (StartConcentrations.allocated() && s <= StartConcentrations.ubound())
          out << '=' << Fmt("(ES25.16)", {StartConcentrations(s)});
        if (GValues.allocated() && s <= GValues.ubound())
          out << ':' << GValues(s).Index << Fmt("(ES25.16)", {GValues(s).G});
      }
    }
    return Placeless(out.str());
  }

  // What the window's reader makes of PATH: verdict, errors, log, boxes,
  // the document.
  std::string WindowVerdict(const fs::path& path) {
    messages_->shown.clear();
    ClearMemoryLog();
    ErrorText.clear();
    ErrorLine.clear();
    const bool loaded = LOADCASE(path.string(), true);
    std::ostringstream out;
    out << (loaded ? "loaded" : "not loaded") << '|' << Trim(ErrorText) << '|' << Trim(ErrorLine) << '|'
        << InputErrorCount << '|' << (CaseChanged ? "changed" : "unchanged");
    for (const auto& l : Log()) out << "\nlog " << l;
    for (const auto& m : messages_->shown) out << "\nbox " << m;
    for (const auto& s : Snapshot()) out << "\n" << s;
    return Placeless(out.str());
  }

  // Every damaged case of the corpus, or of its slice SLICE of SLICES (the
  // damaged cases taken in turn): "case line damage" to its digests.
  std::map<std::string, std::string> Verdicts(std::size_t slice = 0, std::size_t slices = 1) {
    std::map<std::string, std::string> out;
    std::size_t turn = 0;
    for (const auto& c : Cases()) {
      fs::path path;
      std::string text;
      if (!c.source.empty()) {
        for (const auto& e : fs::directory_iterator(c.source.parent_path()))
          if (e.is_regular_file() && e.path().extension() != ".slj")
            fs::copy_file(e.path(), dir_ / e.path().filename(), fs::copy_options::overwrite_existing);
        path = dir_ / c.source.filename();
        text = ReadAll(c.source);
      } else {
        WriteText(dir_ / "measured.csv", "TIME;C\n20;0.10\n60;0.20\n90;0.25\n");
        path = dir_ / (c.name + ".slc");
        text = c.text;
      }
      std::vector<std::string> lines;
      std::istringstream in(text);
      for (std::string l; std::getline(in, l);) lines.push_back(l);
      const auto verdicts = [&](const std::string& key, const std::string& damaged) {
        if (turn++ % slices != slice) return;
        WriteText(path, damaged);
        std::ostringstream digest;
        digest << std::hex << Digest(RunVerdict(path)) << ' ' << Digest(WindowVerdict(path));
        out[c.name + " " + key] = digest.str();
      };
      verdicts("as_it_stands", text);
      for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find_first_not_of(" \t\r") == std::string::npos) continue;
        for (const Damage& d : kDamages) {
          const std::string line = d.make(lines[i]);
          if (line.empty()) continue;
          std::string damaged;
          for (std::size_t k = 0; k < lines.size(); ++k) damaged += (k == i ? line : lines[k]) + "\n";
          verdicts(std::to_string(i + 1) + "_" + d.name, damaged);
        }
      }
    }
    return out;
  }
};

// The corpus in slices, each a test of its own: the slices run side by side
// where the tests do. The record is written whole, by the first slice.
constexpr std::size_t kSlices = 8;

class ReaderVerdictSlices : public ReaderVerdicts, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ReaderVerdictSlices, EveryDamagedCaseIsReadAsRecorded) {
  const char* record = "SOLVARION_RECORD_READER_VERDICTS";
  if (std::getenv(record) && GetParam() != 0) GTEST_SKIP() << "the first slice records the whole corpus";
  HoldToRecord(std::getenv(record) ? Verdicts() : Verdicts(GetParam(), kSlices), record,
               fs::path(SOLVARION_TEST_DATA) / "reader" / "verdicts.txt",
               "read differently (run's digest, window's digest): ");
}

INSTANTIATE_TEST_SUITE_P(Corpus, ReaderVerdictSlices, ::testing::Range<std::size_t>(0, kSlices));

}  // namespace
}  // namespace solvarion::casetest
