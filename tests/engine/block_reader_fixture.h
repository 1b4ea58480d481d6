// The fixture of the block readers' tests: a case file with one block on
// the input channel, the reader run on it, its report and error read back.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/input/block_readers.h"
#include "engine/input/case_reader.h"
#include "engine/input/translation.h"
#include "engine/kinetics/expressions.h"
#include "engine/run/initglob.h"
#include "tests/engine/driver_test_util.h"

namespace solvarion {

using Reader = void (*)();

class BlockReaderTest : public testing::DriverFixture {
 protected:
  void SetUp() override {
    DriverFixture::SetUp();
    FreshCaseState();
    report_ = (dir_ / "report.out").string();
    CH(OUTPUT).open(report_, false);
  }
  void TearDown() override {
    CH(INPUT).close();
    CH(OUTPUT).close();
    // The readers ran without a case read around them: what they set (the
    // identification count, the lists) must not reach the next test.
    FreshCaseState();
    DriverFixture::TearDown();
  }
  // The record and the case lists as a fresh program has them.
  static void FreshCaseState() {
    RunParameters = RunParametersRecord{};
    ConvertUnitText.clear();
    SaveFileName.clear();
    InputFileName.clear();
    for (auto* list : {&IdentificationLines, &SymbolNames, &TableLines, &RPNames, &ConcentrationLines,
                       &GValueLines, &HCVLines, &MaxconList, &DerivativeList, &PrintOnlyList,
                       &PrintOnlyRPList, &DFLines, &PlotCommandList, &SSDCommands, &SpeciesNames, &GValueNames})
      list->release();
    SymbolValues.release();
    RPValues.release();
    ExchangeSpecies.release();
    SSDValues.release();
    ActivationEnergies.release();
    RPCode.release();
    ExchangeCode.release();
    PECode.release();
  }

  // Opens CONTENT as the case file on INPUT.
  void Open(const std::string& content) {
    CH(INPUT).close();
    ASSERT_TRUE(CH(INPUT).open(Write("case.dat", content), true));
  }
  // A case holding one block TITLE with BODY, then "$ENDDATA".
  void OpenBlock(const std::string& title, const std::string& body) {
    Open("* test case\n" + title + "\n" + body + "$ENDDATA\n");
  }
  // Runs READER on the block TITLE (whose first 8 characters are the block's title).
  void Run(Reader reader, const std::string& title) {
    std::string key = title.substr(0, 8);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    RunParameters.CurrentBlock = key;
    reader();
  }
  // Runs READER (whose block is OWN) on a case that holds only the block OTHER.
  void RunAbsent(Reader reader, const std::string& own, const std::string& other, const std::string& body) {
    OpenBlock(other, body);
    Run(reader, own);
  }
  void RunBlock(Reader reader, const std::string& title, const std::string& body) {
    OpenBlock(title, body);
    Run(reader, title);
  }
  std::vector<std::string> Report() {
    CH(OUTPUT).close();
    auto lines = Lines(report_);
    CH(OUTPUT).openAppend(report_);
    return lines;
  }
  // Species 1..n as the translation leaves them (room for EXCHANGE more and TEMP, TEMP2).
  static void Species(const std::vector<std::string>& names, int exchange = 0) {
    const int n = static_cast<int>(names.size());
    SpeciesNames.allocate(0, n + exchange + 2);
    SpeciesNames(0) = "TIME";
    for (int i = 1; i <= n; ++i) SpeciesNames(i) = names[static_cast<std::size_t>(i - 1)];
    RunParameters.ChemicalSpeciesCount = n;
    RunParameters.SpeciesCount = n;
  }
  void ExpectError(const std::string& text, const std::string& line, int column = 0) {
    EXPECT_EQ(ErrorText, text);
    EXPECT_EQ(ErrorLine, line);
    EXPECT_EQ(RunParameters.ErrorColumn, column);
  }
  void ClearError() {
    ErrorText.clear();
    ErrorLine.clear();
    RunParameters.ErrorColumn = 0;
  }

  std::string report_;
};

}  // namespace solvarion
