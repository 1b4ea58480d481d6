// Experimental data files: separators, columns, header rows, rows, relative
// names against the case folder, the one-file store and the DF name checks.
#include <gtest/gtest.h>

#include <filesystem>

#include "case/case_document.h"
#include "case/plots/data_files.h"
#include "case_test_support.h"

namespace solvarion {
namespace {

namespace fs = std::filesystem;

// Checks the data file reader on small files, each test writing them into a temporary folder of
// its own. ANALYZE_DF finds the header and counts columns and rows, and LOAD_DF takes these counts
// to fill the one store read through DFValues, DFTexts, LoadedRowCount and LoadedDataFile. The
// store, the entry list and the case folder are shared by the whole process, so TearDown puts them
// back for the next test. Messages go to a recorder, which lets the tests compare their exact
// words.
class DataFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    messages = std::make_shared<casetest::RecordedMessages>();
    SetMessagePort(messages);
    // The process id and the test name keep apart the folders of tests running at the same time.
    dir = fs::temp_directory_path() / ("svdf_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "other");
    saved = CaseFileFolder;
    CaseFileFolder.clear();
  }
  void TearDown() override {
    SetMessagePort(nullptr);
    CaseFileFolder = saved;
    // The store is used again for an entry that looks the same, so readings left here could answer
    // for the next test's file.
    ForgetLoadedDataFile();
    DataFileList.release();
    DataFileCount = 0;
    // With an error code, a failed removal does not throw out of TearDown.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string Write(const std::string& name, const std::string& text) {
    casetest::WriteText(dir / name, text);
    return (dir / name).string();
  }
  struct Analysis {
    bool ok;
    int ncol, nrow;
    std::string header;
  };
  // FILE is taken by value because ANALYZE_DF may rewrite the name it is given; the caller's path
  // stays as written.
  Analysis Analyse(std::string file) {
    // The header starts as "x", so one that ANALYZE_DF leaves untouched does not pass for an empty
    // one.
    Analysis a{false, 0, 0, "x"};
    a.ok = ANALYZE_DF(file, a.header, a.ncol, a.nrow, true);
    return a;
  }
  std::shared_ptr<casetest::RecordedMessages> messages;
  fs::path dir;
  std::string saved;
};

// One file text and what the analysis must answer. A refused file has -1 for both counts and no
// first row.
struct FileCase {
  std::string what, text;
  int ncol, nrow;
  std::string header;
  std::vector<double> firstRow;
  int refusedLine = 0;  // the line named when the file is refused
};

TEST_F(DataFiles, AnalysisFindsSeparatorsColumnsHeaderAndRows) {
  // The semicolon decides what a comma means: "0;1,5" is 0 and 1.5, while "1,5" in a file without
  // semicolons is 1 and 5.
  const std::vector<FileCase> cases = {
      {"semicolon, decimal comma, header", "Time;Conc\r\n0;1,5\r\n1;2,5\r\n", 2, 2, "Time;Conc", {0, 1.5}},
      {"semicolon, first line data", "0;0\n1;1,5\n", 2, 2, "", {0, 0}},
      {"comma separates without semicolons", "t,c\n0,1.5\n1,2.5\n", 2, 2, "t,c", {0, 1.5}},
      {"1,5 is two values", "x y\n1,5\n", 2, 1, "x y", {1, 5}},
      // A value too many ends the data at its line (the run names it).
      {"blank separated, wider first line", "1.0 2.0 3.0\n4 5\n6 7\n", -1, -1, "", {}, 1},
      {"tab separated with header", "Time\tConc\n0\t1e-3\n1\t2D-3\n", 2, 2, "Time\tConc", {0, 1e-3}},
      {"tab separated without header", "0\t1\n1\t2\n2\t4\n", 2, 3, "", {0, 1}},
      {"a letter makes a header", "0 x\n0 1\n", 2, 1, "0 x", {0, 1}},
      {"readings after a blank line", "t c\n0 1\n\n2 3\n", -1, -1, "", {}, 3},
      {"short line among the readings", "t c\n0 1\n1\n2 3\n", -1, -1, "", {}, 3},
      {"a text line after the readings", "t c\n0 1\n2 3\nend of run\n", -1, -1, "", {}, 4},
      {"blank lines after the readings", "t c\n0 1\n2 3\n\n \n", 2, 2, "t c", {0, 1}},
      // A single reading is a reading (the run's sums and the graph use it).
      {"one line: one reading", "0 1\n", 2, 1, "", {0, 1}},
      {"no number in the second line", "a\nb\nc\n", -1, -1, "", {}, 2},
  };
  // The recorder is not cleared between cases, so the count of refusals tells which messages are
  // expected so far.
  std::size_t refusals = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = Write("f.csv", c.text);
    const Analysis a = Analyse(file);
    // A line that is no reading among or after the readings refuses the
    // file, as the run refuses it: no graph or preview of a part of it.
    EXPECT_EQ(a.ok, c.refusedLine == 0);
    if (c.refusedLine > 0) {
      ASSERT_EQ(messages->shown.size(), ++refusals);
      EXPECT_EQ(messages->shown.back(), "Error reading datafile " + file + ": line " + std::to_string(c.refusedLine) +
                                            " is no row of readings\rOnly blank lines may follow the readings"
                                            "\rCheck Graphics Setup");
    }
    EXPECT_EQ(a.ncol, c.ncol);
    EXPECT_EQ(a.nrow, c.nrow);
    EXPECT_EQ(a.header, c.header);
    // A refused file ends here: its counts of -1 cannot be loaded.
    if (c.firstRow.empty()) continue;
    ASSERT_TRUE(LOAD_DF(file, a.header, a.ncol, a.nrow));
    EXPECT_EQ(LoadedRowCount, c.nrow);
    // DFValues takes the column first, then the row, both from 1, whereas firstRow counts from 0.
    for (int k = 1; k <= c.ncol; ++k) EXPECT_FLOAT_EQ(DFValues(k, 1), c.firstRow[static_cast<std::size_t>(k - 1)]);
  }
  // An accepted file must add no message, neither in the analysis nor in the load.
  EXPECT_EQ(messages->shown.size(), refusals);
}

TEST_F(DataFiles, MissingFileGivesMinusOneAndTheMessage) {
  std::string file = (dir / "none.csv").string();
  std::string header = "x";
  int ncol = 0, nrow = 0;
  EXPECT_FALSE(ANALYZE_DF(file, header, ncol, nrow, true));
  EXPECT_EQ(ncol, -1);
  EXPECT_EQ(nrow, -1);
  EXPECT_EQ(header, "");
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(messages->shown[0], "Unable to open datafile: " + file + "\rCheck Graphics Setup");
  // The last argument only adds the hint to check the graphics setup; the file is refused either
  // way.
  EXPECT_FALSE(ANALYZE_DF(file, header, ncol, nrow, false));
  EXPECT_EQ(messages->shown[1], "Unable to open datafile: " + file);
}

// Values are kept to the digits written, as the sums read them: readings
// late in a short run differ only past the seventh digit.
TEST_F(DataFiles, StoreKeepsTokensAsWrittenAndValuesInFull) {
  const std::string file = Write("p.csv", "t;c\n0,123456789;1,5E-3\n3600.00005;3\n");
  const Analysis a = Analyse(file);
  ASSERT_TRUE(LOAD_DF(file, a.header, a.ncol, a.nrow));
  // The decimal comma is held as a point; the digits and the exponent stay as written.
  EXPECT_EQ(DFTexts(1, 1), "0.123456789");
  EXPECT_EQ(DFTexts(2, 1), "1.5E-3");
  EXPECT_EQ(DFValues(1, 1), 0.123456789);
  // Compared exactly: single precision has steps of about 0.00024 near 3600 and would give 3600.0
  // here.
  EXPECT_EQ(DFValues(1, 2), 3600.00005);
  EXPECT_EQ(DFValues(2, 1), 1.5E-3);
  EXPECT_EQ(LoadedDataFile, file);
}

TEST_F(DataFiles, LongLinesAreReadWhole) {
  // The second value starts only after 231 characters, so a line cut at a shorter length would
  // lose columns. The run of blanks counts as one separator.
  const std::string pad(230, ' ');
  const std::string file = Write("long.txt", "a b c\n1" + pad + "2 3\n4" + pad + "5 6\n");
  const Analysis a = Analyse(file);
  EXPECT_EQ(a.ncol, 3);
  EXPECT_EQ(a.nrow, 2);
  ASSERT_TRUE(LOAD_DF(file, a.header, a.ncol, a.nrow));
  EXPECT_EQ(DFValues(3, 2), 6.0);
}

TEST_F(DataFiles, RelativeNamesBelongToTheCaseFolder) {
  CaseFileFolder = dir.string();
  const std::string inside = Write("series1.csv", "t c\n0 1\n1 2\n");
  Write("other/series1.csv", "t c\n0 1\n");
  std::string file = inside, header;
  int ncol = 0, nrow = 0;
  ASSERT_TRUE(ANALYZE_DF(file, header, ncol, nrow, true));
  // A file directly in the case folder gets its short name back through the argument; the one in
  // the subfolder below keeps its full path.
  EXPECT_EQ(file, ".\\series1.csv");
  std::string elsewhere = (dir / "other" / "series1.csv").string();
  ASSERT_TRUE(ANALYZE_DF(elsewhere, header, ncol, nrow, true));
  EXPECT_EQ(elsewhere, (dir / "other" / "series1.csv").string());
  // Both separators; the folder of the case, not the process's current one.
  const fs::path before = fs::current_path();
  // This folder holds a file of the same name with one row, so the two rows counted below can only
  // come from the case folder.
  fs::current_path(dir / "other");
  std::string relative = ".\\series1.csv";
  ASSERT_TRUE(ANALYZE_DF(relative, header, ncol, nrow, true));
  EXPECT_EQ(nrow, 2);
  EXPECT_TRUE(LOAD_DF(".\\series1.csv", header, ncol, nrow));
  EXPECT_EQ(DFValues(2, 2), 2.0);
  std::string slashed = "other/series1.csv";
  ASSERT_TRUE(ANALYZE_DF(slashed, header, ncol, nrow, true));
  EXPECT_EQ(nrow, 1);
  fs::current_path(before);
}

TEST_F(DataFiles, LoadStopsAtWhatTheFileStillHolds) {
  const std::string file = Write("c.csv", "t c\n0 1\n1 2\n2 3\n");
  const Analysis a = Analyse(file);
  ASSERT_EQ(a.nrow, 3);
  // Fewer lines than counted.
  Write("c.csv", "t c\n0 1\n");
  // Three rows were counted and one is left: the load fails and leaves no file named as loaded.
  EXPECT_FALSE(LOAD_DF(file, a.header, a.ncol, a.nrow));
  EXPECT_EQ(LoadedDataFile, "");
  ASSERT_FALSE(messages->shown.empty());
  EXPECT_EQ(messages->shown.back(), "Unexpected end of datafile");
  // A counted row that no longer reads is not data: the rows before it are used.
  Write("c.csv", "t c\n0 1\n1 x\n2 3\n");
  EXPECT_TRUE(LOAD_DF(file, a.header, a.ncol, a.nrow));
  // The load succeeds with fewer rows than the count passed in, so code using the store must go by
  // LoadedRowCount.
  EXPECT_EQ(LoadedRowCount, 1);
  // Counts of 0 or less are no array sizes.
  EXPECT_FALSE(LOAD_DF(file, a.header, 0, 3));
  EXPECT_FALSE(LOAD_DF(file, a.header, 2, -1));
  // The load before these two succeeded, so the empty name shows that a refused load also drops
  // the earlier file.
  EXPECT_EQ(LoadedDataFile, "");
}

TEST_F(DataFiles, EntryStoreIsReadAgainWhenTheEntryChanges) {
  std::string file = Write("e.csv", "t c\n0 1\n1 2\n");
  const Analysis a = Analyse(file);
  // Slot 1 stays free on purpose, for the check at the end.
  DataFileList.allocate(2);
  DataFileCount = 2;
  DataFileList.EntryLine(2) = "DF2:" + file;
  DataFileList.FileName(2) = file;
  DataFileList.Header(2) = a.header;
  DataFileList.RowCount(2) = a.nrow;
  DataFileList.ColumnCount(2) = a.ncol;
  ASSERT_TRUE(LoadDataFileEntry(2));
  EXPECT_EQ(DFValues(2, 2), 2.0);
  // Row 2 changes from 2 to 7 and a third row is added, so the value read tells the old store from
  // a new read.
  Write("e.csv", "t c\n0 1\n1 7\n5 9\n");
  ASSERT_TRUE(LoadDataFileEntry(2));  // same entry: the store is used again
  EXPECT_EQ(DFValues(2, 2), 2.0);
  DataFileList.RowCount(2) = 3;  // the entry changed: read again
  ASSERT_TRUE(LoadDataFileEntry(2));
  EXPECT_EQ(DFValues(2, 2), 7.0);
  EXPECT_EQ(DFValues(1, 3), 5.0);
  EXPECT_FALSE(LoadDataFileEntry(1));  // a free slot
  // A number beyond the list is refused like a free slot.
  EXPECT_FALSE(LoadDataFileEntry(9));
}

TEST_F(DataFiles, NamesOfPlotCommandsAreChecked) {
  DataFileList.allocate(3);
  DataFileCount = 3;
  // Slot 2 gets no entry: DF2(1) is a well-formed name with nothing behind it.
  DataFileList.EntryLine(1) = "DF1:a";
  DataFileList.RowCount(1) = 4;
  DataFileList.ColumnCount(1) = 2;
  DataFileList.EntryLine(3) = "DF3:c";
  DataFileList.RowCount(3) = 4;
  DataFileList.ColumnCount(3) = 1;
  int df = 0, col = 0;
  struct N { std::string name; bool parses; int df, col; bool usable; };
  // Column 0 stands for a name without a column. Such a name is usable for DF1 with two columns
  // but not for DF3 with one, though DF3(1) is. DF99999999999 does not fit an int and must fail to
  // parse.
  for (const N& n : std::vector<N>{{"DF1", true, 1, 0, true},     {"DF1(2)", true, 1, 2, true},
                                   {"DF1(3)", true, 1, 3, false}, {"DF9", true, 9, 0, false},
                                   {"DF2(1)", true, 2, 1, false}, {"DF3", true, 3, 0, false},
                                   {"DF3(1)", true, 3, 1, true},  {"DF1(0)", false, 1, 0, false},
                                   {"DF1(", false, 1, 0, false},  {"PE1", false, 0, 0, false},
                                   {"DFX", false, 0, 0, false},   {"DF99999999999", false, 0, 0, false}}) {
    SCOPED_TRACE(n.name);
    EXPECT_EQ(ParseDataFileName(n.name, df, col), n.parses);
    // For a name that does not parse, the numbers in the table are not compared.
    if (!n.parses) continue;
    EXPECT_EQ(df, n.df);
    EXPECT_EQ(col, n.col);
    EXPECT_EQ(DataColumnUsable(df, col), n.usable);
  }
}

// The arguments after the header are the number of columns and the DF number used for names the
// header lacks.
TEST_F(DataFiles, HeaderSplitsIntoColumnNames) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SPLIT_HEADER("Time Conc", 2, 1), (V{"Time", "Conc"}));
  // Once a semicolon separates, blanks belong to the name; without one they separate.
  EXPECT_EQ(SPLIT_HEADER("Time;Conc A", 2, 1), (V{"Time", "Conc A"}));
  // An empty name is dropped, so the names after it move up one column.
  EXPECT_EQ(SPLIT_HEADER("a;;b", 2, 1), (V{"a", "b"}));
  EXPECT_EQ(SPLIT_HEADER("Time", 3, 3), (V{"Time", "DF3(2)", "DF3(3)"}));
  EXPECT_EQ(SPLIT_HEADER("", 3, 3), (V{"DF3(1)", "DF3(2)", "DF3(3)"}));
  // In a file of two columns the second is called DF12 without a column number, the short form
  // plot commands accept; with three columns each missing name carries its number.
  EXPECT_EQ(SPLIT_HEADER("", 2, 12), (V{"DF12(1)", "DF12"}));
  // Names beyond the number of columns are left out.
  EXPECT_EQ(SPLIT_HEADER("a b c d", 2, 1), (V{"a", "b"}));
  EXPECT_EQ(SPLIT_HEADER("x; y", 2, 1), (V{"x", " y"}));
}

}  // namespace
}  // namespace solvarion
