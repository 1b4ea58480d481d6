// Helpers of the case-document tests: a fresh folder per test, case files
// written into it, recorded messages and log lines, and a snapshot of the
// whole document for comparisons.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "case/case_document.h"
#include "case/case_files.h"
#include "case/case_reader.h"
#include "case/tables/table_store.h"
#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/console_ports.h"
#include "engine/base/fortran_format.h"
#include "engine/base/messages.h"
#include "engine/input/isotope_reader.h"
#include "engine/input/translation.h"
#include "engine/run/run_driver.h"

namespace solvarion::casetest {

// Records the boxes' texts; a four-answer query is answered No.
class RecordedMessages final : public SilentMessagePort {
 public:
  RecordedMessages() : SilentMessagePort('N') {}
  std::vector<std::string> shown;
  void show(Box, const std::string&, const std::string& text) override { shown.push_back(text); }
};

// Answers every question with ANSWER and keeps the questions asked.
class Answering final : public SilentMessagePort {
 public:
  explicit Answering(char answer) : answer_(answer) {}
  char ask(Buttons, bool, const std::string&, const std::string& text) override {
    asked.push_back(text);
    return answer_;
  }
  std::vector<std::string> asked;

 private:
  char answer_;
};

// No tables in the store, none current.
inline void EmptyTableStore() {
  TableLines.release();
  TableStore.TableFirstLine.release();
  TableStore.TableRowCount.release();
  TableCount = 0;
  RunParameters.TableLineCount = 0;
  CurrentTable = 0;
}

inline std::vector<std::string> ReadLines(const std::filesystem::path& p) {
  std::vector<std::string> lines;
  std::ifstream in(p, std::ios::binary);
  std::string l;
  while (std::getline(in, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  return lines;
}

// The whole file as bytes.
inline std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteText(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// The document as lines "what=value", for comparing two loads.
inline std::vector<std::string> Snapshot() {
  std::vector<std::string> s;
  auto& p = RunParameters;
  auto add = [&](const std::string& name, const std::string& v) { s.push_back(name + "=" + Trim(v)); };
  auto num = [&](const std::string& name, double v) { add(name, Fmt("(ES25.16)", {v})); };
  auto list = [&](const std::string& name, const Array1<std::string>& l, int count) {
    add(name + ".count", std::to_string(count));
    for (int i = 1; i <= count && i <= l.size(); ++i) add(name + "(" + std::to_string(i) + ")", l(i));
  };
  num("TSTART", p.TSTART); num("TEND", p.TEND); num("FSTSTP", p.FSTSTP); num("HMAX", p.HMAX);
  num("EPS", p.EPS); num("TTRAIN", p.TTRAIN); num("RADTIME", p.RADTIME); num("TOTALDOSE", p.TOTALDOSE);
  num("TEMP", p.TEMP); num("R", p.R); num("CONVERT", p.CONVERT);
  for (auto [n, v] : std::initializer_list<std::pair<const char*, int>>{
           {"JT", p.JT}, {"DIG", p.DIG}, {"LINELE", p.LINELE}, {"PRINTS", p.PRINTS}, {"RADPRS", p.RADPRS},
           {"NRR", p.NRR}, {"MAXPLOTSTEPS", p.MAXPLOTSTEPS}, {"SpeciesCount", p.SpeciesCount},
           {"ChemicalSpeciesCount", p.ChemicalSpeciesCount}, {"UnknownCount", p.UnknownCount},
           {"IsotopeCount", p.IsotopeCount}, {"PlotCommandCount", p.PlotCommandCount}})
    add(n, std::to_string(v));
  for (auto [n, v] : std::initializer_list<std::pair<const char*, bool>>{
           {"DIFFEQ", p.DIFFEQ}, {"MATHINFO", p.MATHINFO}, {"SAVE", p.SAVE}, {"NEGTEST", p.NEGTEST},
           {"IONIC", p.IONIC}, {"UNBAL", p.UNBAL}, {"TABLETIMETEMP", p.TABLETIMETEMP},
           {"DECAYPRINT", p.DECAYPRINT}, {"ConvertDefault", ConvertDefault}, {"ConvertByUnit", ConvertByUnit},
           {"FirstStepAuto", FirstStepAuto}, {"MaxStepInfinite", MaxStepInfinite},
           {"UnbalancedSystem", UnbalancedSystem}})
    add(n, v ? "T" : "F");
  add("NumberFormat", p.NumberFormat);
  add("SaveFileName", SaveFileName);
  add("ConvertUnitText", ConvertUnitText);
  add("DoseUnitLetter", std::string(1, DoseUnitLetter));
  list("IdentificationLines", IdentificationLines, p.IdentificationLineCount);
  list("ReactionLines", ReactionLines, p.ReactionLineCount);
  list("ReactionList", ReactionList, ReactionCount);
  list("ConcentrationLines", ConcentrationLines, p.ConcentrationLineCount);
  list("GValueLines", GValueLines, p.GValueLineCount);
  list("NuclearReactionLines", NuclearReactionLines, p.NuclearReactionCount);
  list("ActivityLines", ActivityLines, p.ActivityLineCount);
  list("IsotopeNames", IsotopeNames, p.IsotopeCount);
  list("HCVLines", HCVLines, p.HCVLineCount);
  list("SymbolNames", SymbolNames, p.SymbolCount);
  for (int i = 1; i <= p.SymbolCount; ++i) num("SymbolValues(" + std::to_string(i) + ")", SymbolValues(i));
  list("SymbolComments", SymbolComments, p.SymbolCount);
  list("RPNames", RPNames, p.RPCount);
  list("RPLines", RPLines, p.RPCount);
  list("ExchangeLines", ExchangeLines, p.ExchangeLineCount);
  list("PlotExpressionList", PlotExpressionList, PlotExpressionCount);
  list("DataFileList", DataFileList.EntryLine, DataFileCount);
  // Plot commands without the blanks of their command part, as they are saved.
  add("PlotCommandCount", std::to_string(p.PlotCommandCount));
  for (int i = 1; i <= p.PlotCommandCount && i <= PlotCommandList.size(); ++i) {
    const std::string& l = PlotCommandList(i);
    const auto bang = l.find('!');
    std::string command = l.substr(0, bang);
    command.erase(std::remove(command.begin(), command.end(), ' '), command.end());
    add("PlotCommandList(" + std::to_string(i) + ")",
        command + (bang == std::string::npos ? std::string() : " " + l.substr(bang)));
  }
  list("SSDCommands", SSDCommands, p.SSDCommandCount);
  list("MaxconList", MaxconList, p.MaxconCount);
  list("PrintOnlyList", PrintOnlyList, p.PrintOnlyCount);
  list("PrintOnlyRPList", PrintOnlyRPList, p.PrintOnlyRPCount);
  list("DerivativeList", DerivativeList, p.DerivativeCount);
  list("TableLines", TableLines, p.TableLineCount);
  add("TableCount", std::to_string(TableCount));
  list("SpeciesNames", SpeciesNames, p.SpeciesCount);
  for (int k = 1; k <= SectionCount; ++k)
    for (int i = 1; i <= BlockCommentCount[k]; ++i)
      add("BlockComments(" + std::to_string(i) + "," + std::to_string(k) + ")", BlockComments(i, k));
  if (IsotopeGTable.allocated())
    for (int t = 1; t <= 4; ++t)
      for (int sp = 1; sp <= IsotopeGTable.ubound2(); ++sp)
        if (IsotopeGTable(t, sp).Index >= 0)
          add("IsotopeGTable", std::to_string(t) + "," + std::to_string(sp) + ":" +
                                   std::to_string(IsotopeGTable(t, sp).Index) + ":" +
                                   Fmt("(F13.6)", {IsotopeGTable(t, sp).G}));
  if (DoseRateSelection.allocated())
    for (int t = 1; t <= 4; ++t)
      for (int k = 1; k <= DoseRateSelection.ubound2(); ++k)
        if (DoseRateSelection(t, k)) add("DoseRateSelection", std::to_string(t) + "," + std::to_string(k));
  for (const auto& l : CaseHeadComments) add("Head", l);
  for (const auto& l : CaseTailLines) add("Tail", l);
  for (const auto& l : UnplacedGraphicsLines) add("Unplaced", l);
  return s;
}

// A fresh folder, recorded messages and log lines, and the current folder
// put back afterwards (loading a case makes its folder current).
class CaseFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() /
           ("solvarion-case-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    cwd_ = std::filesystem::current_path();
    messages_ = std::make_shared<RecordedMessages>();
    SetMessagePort(messages_);
    SetProgressPort(std::make_shared<SilentProgressPort>());
    SetCaseLog(nullptr);
    ClearMemoryLog();
    ErrorText.clear();
    ErrorLine.clear();
    CaseLoaded = false;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::current_path(cwd_, ec);
    for (int unit : {INPUT, OUTPUT, PLOT_TABLE, SAVE_CHANNEL, DLSODA_MESSAGE, EXPERIMENTAL}) CH(unit).close();
    SetMessagePort(nullptr);
    SetProgressPort(nullptr);
    ErrorText.clear();
    // A run a test began and did not end would leave the lists to a worker
    // for every later test: list edits would be refused.
    RunActive = false;
    if (std::getenv("SOLVARION_KEEP_TEST_FILES")) return;  // for looking at a failure
    std::filesystem::remove_all(dir_, ec);
  }
  // Writes TEXT as a case file and loads it.
  bool Load(const std::string& text, bool showmsg = true, const std::string& name = "case.slc") {
    WriteText(dir_ / name, text);
    messages_->shown.clear();
    ClearMemoryLog();
    return LOADCASE((dir_ / name).string(), showmsg);
  }
  const std::vector<std::string>& Log() const { return MemoryLogLines(); }
  bool Logged(const std::string& line) const {
    for (const auto& l : Log())
      if (l == line) return true;
    return false;
  }
  bool Shown(const std::string& text) const {
    for (const auto& m : messages_->shown)
      if (m == text) return true;
    return false;
  }
  // The saved file's lines.
  std::vector<std::string> Saved(const std::string& name = "saved.slc") {
    EXPECT_TRUE(SAVECASE((dir_ / name).string()));
    return ReadLines(dir_ / name);
  }

  std::filesystem::path dir_;
  std::filesystem::path cwd_;
  std::shared_ptr<RecordedMessages> messages_;
};

// Every example case, by file name, with its text as bytes.
inline std::vector<std::pair<std::string, std::string>> ExampleCaseTexts() {
  std::vector<std::pair<std::string, std::string>> cases;
  for (const auto& e : std::filesystem::directory_iterator(SOLVARION_EXAMPLES))
    if (e.path().extension() == ".slc") {
      std::ifstream in(e.path(), std::ios::binary);
      cases.emplace_back(e.path().filename().string(), std::string(std::istreambuf_iterator<char>(in), {}));
    }
  return cases;
}

// Holds NOW (a key and the digest of what it made) to FILE, the record an
// earlier build made; with the environment variable RECORD set, NOW is
// written to the file it names instead. A key no longer made (taken out of
// the corpus) is passed over; WHAT says how a digest differs.
inline void HoldToRecord(const std::map<std::string, std::string>& now, const char* record,
                         const std::filesystem::path& file, const std::string& what) {
  if (const char* to = std::getenv(record)) {
    std::ofstream out(to);
    for (const auto& [key, digest] : now) out << key << '\t' << digest << '\n';
    return;
  }
  std::ifstream in(file);
  ASSERT_TRUE(in) << "no record " << file;
  std::string row;
  bool compared = false;
  while (std::getline(in, row)) {
    const auto tab = row.find('\t');
    ASSERT_NE(tab, std::string::npos) << row;
    const auto made = now.find(row.substr(0, tab));
    if (made == now.end()) continue;
    compared = true;
    EXPECT_EQ(made->second, row.substr(tab + 1)) << what << made->first;
  }
  EXPECT_TRUE(compared) << "nothing of " << file << " made";
}

}  // namespace solvarion::casetest
