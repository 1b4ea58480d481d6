// A case with data files saved into another folder and opened again there
// still finds its files, and a case whose data file is missing keeps the
// file's entry and the plot and SSD commands that use it.
#include <gtest/gtest.h>

#include <filesystem>

#include "case/case_document.h"
#include "case/plots/data_files.h"
#include "case_test_support.h"

namespace solvarion {
namespace {

namespace fs = std::filesystem;

class DataFileMove : public ::testing::Test {
 protected:
  void SetUp() override {
    messages = std::make_shared<casetest::RecordedMessages>();
    SetMessagePort(messages);
    dir = fs::temp_directory_path() / ("svmove_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    for (const char* f : {"a", "b", "shared", "elsewhere"}) fs::create_directories(dir / f);
    savedFolder = CaseFileFolder;
    savedPath = fs::current_path();
  }
  void TearDown() override {
    SetMessagePort(nullptr);
    fs::current_path(savedPath);
    CaseFileFolder = savedFolder;
    ForgetLoadedDataFile();
    DataFileList.release();
    DataFileCount = 0;
    CaseChanged = false;
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // The case in folder a: DF1 beside it (.\near.csv), DF2 in another folder.
  fs::path WriteCase() {
    casetest::WriteText(dir / "a" / "near.csv", "t c\n0 1\n1 2\n2 3\n");
    casetest::WriteText(dir / "elsewhere" / "far.csv", "t c\n0 5\n1 6\n");
    const fs::path c = dir / "a" / "k.slc";
    casetest::WriteText(c, "$IDENTIFICATION\n move\n$CHEMICAL REACTIONS\nRE1: A = B; A=1\n$CONCENTRATIONS\nCON(A)=1\n"
                           "$INTEGRATION\nTEND=1\n$GRAPHICS\nPE1: A\n"
                           "DF1:\".\\near.csv\"\nDF2:\"" + (dir / "elsewhere" / "far.csv").string() + "\"\n"
                           "PLOT (TIME; PE1, DF1(2))\nPLOT (TIME; DF2(2))\nSSD(DF1,PE1)\n$ENDDATA\n");
    return c;
  }
  static std::vector<std::string> Commands() {
    std::vector<std::string> out;
    for (int k = 1; k <= RunParameters.PlotCommandCount; ++k) out.push_back(Trim(PlotCommandList(k)));
    return out;
  }
  static std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (int k = 1; k <= DataFileCount; ++k) out.push_back(Trim(DataFileList.FileName(k)));
    return out;
  }
  static std::string Canonical(const fs::path& p) { return fs::weakly_canonical(fs::absolute(p)).string(); }
  std::shared_ptr<casetest::RecordedMessages> messages;
  fs::path dir, savedPath;
  std::string savedFolder;
};

TEST_F(DataFileMove, SaveAsIntoAnotherFolderKeepsFindingTheFiles) {
  const fs::path original = WriteCase();
  ASSERT_TRUE(LOADCASE(original.string(), false));
  const auto commands = Commands();
  ASSERT_EQ(commands.size(), 2u);
  ASSERT_EQ(Names(), (std::vector<std::string>{".\\near.csv", (dir / "elsewhere" / "far.csv").string()}));

  const fs::path moved = dir / "b" / "k.slc";
  ASSERT_TRUE(SAVECASE(moved.string()));
  messages->shown.clear();
  ASSERT_TRUE(LOADCASE(moved.string(), false));
  EXPECT_TRUE(messages->shown.empty()) << messages->shown.front();
  EXPECT_EQ(DataFileCount, 2);
  EXPECT_TRUE(DataColumnUsable(1, 2));
  EXPECT_TRUE(DataColumnUsable(2, 2));
  EXPECT_EQ(DataFileList.RowCount(1), 3);
  EXPECT_EQ(Commands(), commands);
  EXPECT_EQ(RunParameters.SSDCommandCount, 1);
  EXPECT_FALSE(CaseChanged);

  // From folder b the file in folder a has its absolute name, and the list
  // shows it so; saved back into folder a it is named without a folder
  // again (the list shows it as ".\near.csv").
  const std::string absolute = Canonical(dir / "a" / "near.csv");
  EXPECT_EQ(Names()[0], absolute);
  EXPECT_EQ(DataFileNameFrom(DataFileList.FileName(1), CaseFileFolder), absolute);
  const fs::path back = dir / "a" / "k3.slc";
  ASSERT_TRUE(SAVECASE(back.string()));
  int relative = 0;
  for (const auto& l : casetest::ReadLines(back)) relative += l == "DF1:\"near.csv\"";
  EXPECT_EQ(relative, 1);
  EXPECT_EQ(Names()[0], ".\\near.csv");
  EXPECT_TRUE(LoadDataFileEntry(1));
}

TEST_F(DataFileMove, AMissingFileIsReportedAndItsCommandsKept) {
  const fs::path original = WriteCase();
  fs::remove(dir / "a" / "near.csv");
  ASSERT_TRUE(LOADCASE(original.string(), false));
  ASSERT_FALSE(messages->shown.empty());
  EXPECT_NE(messages->shown.front().find("Unable to open datafile: " + (dir / "a" / "near.csv").string()), std::string::npos);
  for (const auto& m : messages->shown) EXPECT_EQ(m.find("Bad SSD command"), std::string::npos) << m;
  // The entry, both plot commands and the SSD command stand as written.
  EXPECT_EQ(Names()[0], ".\\near.csv");
  EXPECT_FALSE(DataColumnUsable(1, 2));
  const auto commands = Commands();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_NE(commands[0].find("DF1(2)"), std::string::npos) << commands[0];
  EXPECT_EQ(RunParameters.SSDCommandCount, 1);
  // Saved again, the case file still names the file and its use.
  ASSERT_TRUE(SAVECASE(original.string()));
  int df = 0, ssd = 0, plot = 0;
  for (const auto& l : casetest::ReadLines(original)) {
    df += l == "DF1:\".\\near.csv\"";
    ssd += l.rfind("SSD(DF1,PE1)", 0) == 0;
    plot += l.find("DF1(2)") != std::string::npos;
  }
  EXPECT_EQ(df, 1);
  EXPECT_EQ(ssd, 1);
  EXPECT_EQ(plot, 1);
}

}  // namespace
}  // namespace solvarion
