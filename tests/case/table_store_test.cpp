// The table store: separators, header normalisation, reading a table from
// lines with the replace question, compaction, and the case file holding
// exactly the indexed tables.
#include "case/tables/table_files.h"
#include "case/tables/table_store.h"
#include "case_test_support.h"

namespace solvarion::casetest {
namespace {

// Records boxes and questions; questions take the next scripted answer
// (Yes when the script is used up).
class ScriptedPort final : public SilentMessagePort {
 public:
  std::vector<std::string> shown, asked;
  std::vector<char> answers;
  void show(Box, const std::string&, const std::string& text) override { shown.push_back(text); }
  char ask(Buttons, bool, const std::string&, const std::string& text) override {
    asked.push_back(text);
    if (answers.empty()) return 'Y';
    const char a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
};

class TableStoreTest : public CaseFixture {
 protected:
  void SetUp() override {
    CaseFixture::SetUp();
    port_ = std::make_shared<ScriptedPort>();
    SetMessagePort(port_);
    // An empty document, as New leaves it: a case an earlier test loaded
    // (one that asks for a time-temperature table) judges no import here.
    DEFAULT_VALUES();
    Clear();
  }
  static void Clear() { EmptyTableStore(); }
  // Stores a table from TEXT (header words, then the rows).
  static void Add(const std::string& header, const std::vector<std::string>& rows) { AppendTable(header, rows); }
  static std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (int i = 1; i <= RunParameters.TableLineCount; ++i) out.push_back(TableLines(i));
    return out;
  }
  std::shared_ptr<ScriptedPort> port_;
};

TEST_F(TableStoreTest, SeparatorsAndHeaders) {
  struct Case {
    std::string in, out;
  };
  for (const Case& c : std::vector<Case>{{"0;300", "0 300"},
                                         {"0\t300", "0 300"},
                                         {"0;;300", "0 300"},
                                         {" ;\t; ", ""},
                                         {";1;2", " 1 2"},
                                         {"  1   2  ", " 1 2"}}) {
    std::string l = c.in;
    SEMISPLIT(l);
    EXPECT_EQ(l, c.out) << "[" << c.in << "]";
  }
  EXPECT_EQ(SEMICOLONS("TABLE TIME TEMP"), "TABLE;TIME;TEMP");
  EXPECT_EQ(SEMICOLONS(" 1  \t 2   "), ";1;2");
  EXPECT_EQ(SEMICOLONS("   "), "");
  for (const Case& c : std::vector<Case>{{"tabletime temp", "TABLE TIME TEMP"},
                                         {"table  temp  re5", "TABLE TEMP Re5"},
                                         {"TABLE TEMP RE5 RE6", "TABLE TEMP Re5 re6"},
                                         {"  table pasted data", " TABLE PASTED DATA"},
                                         {"TABLE TIME TEMP", "TABLE TIME TEMP"}})
    EXPECT_EQ(FixedHeader(c.in), c.out) << c.in;
  std::vector<double> v;
  EXPECT_TRUE(ReadTableValues("1.5-3, 2D2 7", 3, v));
  EXPECT_EQ(v, (std::vector<double>{1.5e-3, 200.0, 7.0}));
  EXPECT_FALSE(ReadTableValues("1 x", 2, v));
  EXPECT_FALSE(ReadTableValues("1 / 2", 2, v));
}

TEST_F(TableStoreTest, LoadTableRowsAndFailures) {
  struct Case {
    std::string text;
    int ncol;
    bool result;
    int rows;             // rows stored (-1: nothing stored)
    std::string line;     // LINE after a failure
  };
  const std::vector<Case> cases = {
      // A blank line ends the table only before nothing but blank lines;
      // rows after it, or a row that is no row, are named, never dropped.
      {"0 300\n10 310\n\n \n", 2, true, 2, ""},
      {"0 300\n10 310\n\n20 320\n", 2, false, -1, "(blank line 3)"},
      {"0 300\n10 310\n5 320\n", 2, false, -1, "5 320"},
      {"0 300\n10 310\nword\n30 330\n", 2, false, -1, "word"},
      {"0 300\n10 310\n20\n", 2, false, -1, "20"},
      {"0 300\n10 310\n", 3, false, -1, "0 300"},
      {"\n0 300\n", 2, false, -1, ""},
      {"", 2, true, 0, ""},
      {"0;300\n1e1\t310\n", 2, true, 2, ""},
      {"0 300" + std::string(1100, ' ') + "1\n", 2, false, -1, "0 300"},
  };
  for (const Case& c : cases) {
    Clear();
    TableSource s = TableSourceOf(c.text);
    std::string line = "TIME TEMP";
    EXPECT_EQ(LOAD_TABLE(s, c.ncol, line), c.result) << c.text.substr(0, 40);
    if (c.rows < 0) {
      EXPECT_EQ(TableCount, 0);
      EXPECT_EQ(Trim(line), c.line);
    } else {
      ASSERT_EQ(TableCount, 1);
      EXPECT_EQ(TableHeader(1), "TABLE TIME TEMP");
      EXPECT_EQ(TableStore.TableRowCount(1), c.rows);
    }
  }
  // The converted rows are stored, whole.
  Clear();
  const std::string wide = "0;" + std::string(90, '1') + ";2";
  TableSource s = TableSourceOf(wide + "\n");
  std::string line = "PASTED DATA DATA2";
  ASSERT_TRUE(LOAD_TABLE(s, 3, line));
  EXPECT_EQ(TableRows(1), (std::vector<std::string>{"0 " + std::string(90, '1') + " 2"}));
}

TEST_F(TableStoreTest, LoadTableAsksBeforeReplacing) {
  Add("TABLE TIME TEMP", {"0 1"});
  Add("TABLE TEMP Re5", {"300 1"});
  for (char answer : {'N', 'Y'}) {
    port_->answers = {answer};
    port_->asked.clear();
    TableSource s = TableSourceOf("0 300\n10 310\n");
    std::string line = "time  temp";
    EXPECT_TRUE(LOAD_TABLE(s, 2, line));
    EXPECT_EQ(port_->asked, (std::vector<std::string>{"TABLE TIME TEMP already loaded - replace?"}));
    ASSERT_EQ(TableCount, 2);
    if (answer == 'N') {
      EXPECT_EQ(TableHeader(1), "TABLE TIME TEMP");
      EXPECT_EQ(TableRows(1), (std::vector<std::string>{"0 1"}));
    } else {
      EXPECT_EQ(TableHeader(1), "TABLE TEMP Re5");
      EXPECT_EQ(TableHeader(2), "TABLE TIME TEMP");
      EXPECT_EQ(TableRows(2), (std::vector<std::string>{"0 300", "10 310"}));
    }
  }
}

TEST_F(TableStoreTest, CompactionKeepsTheIndexedTablesInOrder) {
  Add("TABLE TIME TEMP", {"0 1", "1 2"});
  Add("TABLE TEMP Re1", {"300 1", "310 2", "320 3"});
  Add("TABLE TEMP Re2", {"300 5"});
  RemoveTableFromIndex(2);
  EXPECT_EQ(RunParameters.TableLineCount, 9);
  DEFRAG_TABLES();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"TABLE TIME TEMP", "0 1", "1 2", "TABLE TEMP Re2", "300 5"}));
  EXPECT_EQ(TableStore.TableFirstLine(2), 4);
  RemoveTableFromIndex(1);
  RemoveTableFromIndex(1);
  DEFRAG_TABLES();
  EXPECT_EQ(TableCount, 0);
  EXPECT_EQ(RunParameters.TableLineCount, 0);
}

// Compacting a store that is compact already changes nothing, not even its
// version: the drawings and the list of the Tabular Data page keep the rows
// they hold instead of reading every row again.
TEST_F(TableStoreTest, CompactingACompactStoreLeavesItAsItIs) {
  Add("TABLE TIME TEMP", {"0 1", "1 2"});
  Add("TABLE TEMP Re1", {"300 1", "310 2", "320 3"});
  const std::vector<std::string> before = Lines();
  const unsigned version = TableStoreVersion;
  const std::string* store = &TableLines(1);
  DEFRAG_TABLES();
  EXPECT_EQ(Lines(), before);
  EXPECT_EQ(TableStoreVersion, version);
  EXPECT_EQ(&TableLines(1), store);
  // A gap left by a removal is closed, and the version tells of it.
  RemoveTableFromIndex(1);
  const unsigned removed = TableStoreVersion;
  DEFRAG_TABLES();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"TABLE TEMP Re1", "300 1", "310 2", "320 3"}));
  EXPECT_NE(TableStoreVersion, removed);
}

// A removed table must not come back through the case file, even when the
// store was not compacted before the save.
TEST_F(TableStoreTest, RemovedTableStaysRemovedAfterSaveAndReload) {
  ASSERT_TRUE(Load("$IDENTIFICATION\nremoval\n$TABULAR\nTABLE TIME TEMP\n0 300\n10 310\n"
                   "TABLE TEMP RE1\n290 0.1\n300 0.2\n$END DATA\n"));
  ASSERT_EQ(TableCount, 2);
  RemoveTableFromIndex(1);
  ASSERT_TRUE(SAVECASE((dir_ / "saved.slc").string()));
  const auto saved = ReadLines(dir_ / "saved.slc");
  EXPECT_EQ(std::count(saved.begin(), saved.end(), "TABLE TIME TEMP"), 0);
  ASSERT_TRUE(LOADCASE((dir_ / "saved.slc").string(), true));
  ASSERT_EQ(TableCount, 1);
  EXPECT_EQ(TableHeader(1), "TABLE TEMP Re1");
  EXPECT_EQ(RunParameters.TableLineCount, 3);
  // Removing the only table leaves no tabular section at all.
  RemoveTableFromIndex(1);
  DEFRAG_TABLES();
  ASSERT_TRUE(SAVECASE((dir_ / "empty.slc").string()));
  for (const auto& l : ReadLines(dir_ / "empty.slc")) EXPECT_NE(l, "$Tabular data");
}

TEST_F(TableStoreTest, FileImportTypeLines) {
  struct Case {
    std::string text;
    TableImport result;
    std::string header;
    int rows;
  };
  const std::vector<Case> cases = {
      {"TIME;TEMP\n0;300\n10;310\n", TableImport::Stored, "TABLE TIME TEMP", 2},
      {"time\ttemp\ttemp2\n0;300;310\n", TableImport::Stored, "TABLE TIME TEMP TEMP2", 1},
      {"TIME;TEMP;TEMP2\n0;300\n", TableImport::RowError, "", 0},
      {"TEMP;RE5\n300;1e8\n400;2e8\n", TableImport::Stored, "TABLE TEMP Re5", 2},
      {"TEMP;RE0\n300;1\n", TableImport::IllegalType, "", 0},
      {"TEMP;REX\n300;1\n", TableImport::IllegalType, "", 0},
      {"TIME;TEMP;X\n0;1\n", TableImport::IllegalType, "", 0},
      {"PASTED stuff\n1;2\n3;4\n", TableImport::Stored, "TABLE PASTED STUFF", 2},
      {"PASTED\n1;2\n", TableImport::Stored, "TABLE PASTED", 1},
      {"PASTED DATA DATA2\n1;2;3\n4;5;6\n", TableImport::Stored, "TABLE PASTED DATA DATA2", 2},
      {"", TableImport::IllegalType, "", 0},
  };
  for (const Case& c : cases) {
    Clear();
    port_->shown.clear();
    TableSource s = TableSourceOf(c.text);
    EXPECT_EQ(ImportTableFile(s, "t.csv"), c.result) << c.text;
    if (c.result == TableImport::Stored) {
      ASSERT_EQ(TableCount, 1) << c.text;
      EXPECT_EQ(TableHeader(1), c.header);
      EXPECT_EQ(TableStore.TableRowCount(1), c.rows);
    } else {
      EXPECT_EQ(TableCount, 0) << c.text;
      ASSERT_EQ(port_->shown.size(), 1u) << c.text;
    }
  }
  Clear();
  port_->shown.clear();
  TableSource s = TableSourceOf("TIME;TEMP;TEMP2\n0;300\n");
  ImportTableFile(s, "dir/t.csv");
  EXPECT_EQ(port_->shown, (std::vector<std::string>{"Error reading line: 0;300\rin table file: \rdir/t.csv"}));
  Clear();
  port_->shown.clear();
  s = TableSourceOf("TEMP;RE0\n");
  ImportTableFile(s, "t.csv");
  EXPECT_EQ(port_->shown, (std::vector<std::string>{"Illegal table type: TEMP RE0"}));
}

TEST_F(TableStoreTest, PastedTables) {
  struct Case {
    std::string text;
    TableImport result;
    std::string header;
    int rows;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"1\t2\n3\t4\n", TableImport::TooShort, "", 0, "The table in the ClipBoard is too short"},
      {"1\t2\n\n3\t4\n5\t6\n", TableImport::TooShort, "", 0, "The table in the ClipBoard is too short"},
      {"1\t2\n3\t4\n5\t6\n", TableImport::Stored, "TABLE PASTED DATA", 3, ""},
      {"1\t2\t7\n3\t4\t8\n5\t6\t9\n", TableImport::Stored, "TABLE PASTED DATA DATA2", 3, ""},
      {"x\ty\n1\t2\n3\t4\n", TableImport::RowError, "", 0, "Error reading line: x\ty\rin table file: \rp.tmp"},
      {"TABLE TIME TEMP\n0 300\n10 310\n", TableImport::Stored, "TABLE TIME TEMP", 2, ""},
      {"time;temp;temp2\n0;300;1\n10;310;2\n", TableImport::Stored, "TABLE TIME TEMP TEMP2", 2, ""},
      {"TABLE TEMP RE12\r\n300 1\r\n400 2\r\n", TableImport::Stored, "TABLE TEMP Re12", 2, ""},
  };
  for (const Case& c : cases) {
    Clear();
    port_->shown.clear();
    TableSource s = TableSourceOf(c.text);
    EXPECT_EQ(ImportPastedTable(s, "p.tmp"), c.result) << c.text;
    if (c.result == TableImport::Stored) {
      ASSERT_EQ(TableCount, 1);
      EXPECT_EQ(TableHeader(1), c.header);
      EXPECT_EQ(TableStore.TableRowCount(1), c.rows);
    } else {
      EXPECT_EQ(TableCount, 0);
      EXPECT_EQ(port_->shown, (std::vector<std::string>{c.message}));
    }
  }
}

// Export -> import gives the same table back; nothing is cut at 80 columns.
TEST_F(TableStoreTest, ExportImportRoundTrip) {
  const std::string wideValue = "1.2345678901234567" + std::string(70, '0') + "E+08";
  const std::string wideRow = "300 " + wideValue;
  Add("TABLE TEMP Re5", {"250 0.5E8", wideRow, " 400 2.0E+08"});
  Add("TABLE PASTED DATA", {"1 2", "3 4"});
  const auto lines = ExportTableLines(1);
  EXPECT_EQ(lines, (std::vector<std::string>{"TEMP;Re5", "250;0.5E8", "300;" + wideValue, ";400;2.0E+08"}));
  EXPECT_EQ(ExportFileName((dir_ / "run1.slc").string(), "TABLE TEMP Re5"),
            (dir_ / "run1_table_TABLE_TEMP_Re5.csv").string());
  const std::string file = ExportFileName((dir_ / "run1.slc").string(), TableHeader(1));
  ASSERT_TRUE(WriteTableFile(file, lines));
  const std::vector<std::string> before = TableRows(1);

  TableSource s;
  ASSERT_TRUE(ReadTableSource(file, s));
  port_->answers = {'Y'};
  EXPECT_EQ(ImportTableFile(s, file), TableImport::Stored);
  EXPECT_EQ(port_->asked, (std::vector<std::string>{"TABLE TEMP Re5 already loaded - replace?"}));
  ASSERT_EQ(TableCount, 2);
  EXPECT_EQ(TableHeader(2), "TABLE TEMP Re5");
  EXPECT_EQ(TableRows(2), before);
  DEFRAG_TABLES();
  EXPECT_EQ(ExportTableLines(2), lines);

  // Pasted text -> table -> export -> import of the exported file.
  Clear();
  TableSource pasted = TableSourceOf("0\t300\n10\t350\n20\t330\n");
  ASSERT_EQ(ImportPastedTable(pasted, "pasted_table.tmp"), TableImport::Stored);
  const auto exported = ExportTableLines(1);
  EXPECT_EQ(exported, (std::vector<std::string>{"PASTED;DATA", "0;300", "10;350", "20;330"}));
  ASSERT_TRUE(WriteTableFile((dir_ / "p.csv").string(), exported));
  Clear();
  ASSERT_TRUE(ReadTableSource((dir_ / "p.csv").string(), s));
  ASSERT_EQ(ImportTableFile(s, "p.csv"), TableImport::Stored);
  EXPECT_EQ(TableHeader(1), "TABLE PASTED DATA");
  EXPECT_EQ(TableRows(1), (std::vector<std::string>{"0 300", "10 350", "20 330"}));
}

// Decimal commas as spreadsheets copy them (cells separated by TAB) or as
// typed between blanks: the number meant, or the row named - never a value
// read as two.
TEST_F(TableStoreTest, DecimalCommasGiveTheNumberMeant) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<double> second;  // the second value of each row; empty: refused
    std::string named;           // the row the message names
  };
  const std::vector<Case> cases = {
      {"TAB cells", "TEMP RE1\n250\t1,0E-2\n300\t2,0E-2\n350\t5,0E-2\n", {1.0e-2, 2.0e-2, 5.0e-2}, ""},
      {"blank-separated fields", "TEMP RE1\n250 1,0E-2\n300 2,0E-2\n350 5,0E-2\n", {1.0e-2, 2.0e-2, 5.0e-2}, ""},
      {"semicolon cells", "TEMP RE1\n250;1,5\n300;2,5\n350;3\n", {1.5, 2.5, 3.0}, ""},
      {"commas beside the fields separate", "TEMP RE1\n250, 1.5\n300 ,2.5\n350 , 3\n", {1.5, 2.5, 3.0}, ""},
      {"one word of values", "TEMP RE1\n250,1.5\n300,2.5\n350,3\n", {1.5, 2.5, 3.0}, ""},
      {"a point and a comma", "TEMP RE1\n250 1.5\n300 1.000,5\n350 3\n", {}, "300 1.000,5"},
      {"two commas", "TEMP RE1\n250 1.5\n300 1,0,5\n350 3\n", {}, "300 1,0,5"},
      {"a point and a comma in a cell", "TEMP RE1\n250\t1.5\n300\t1.000,5\n350\t3\n", {}, "300\t1.000,5"},
      // A row is its values, whole: never the first values of a longer row,
      // never the mantissa of "2.5 E9".
      {"a value too many", "TEMP RE1\n250 1.5\n300 2.5 7\n350 3\n", {}, "300 2.5 7"},
      {"a blank before an exponent", "TEMP RE1\n250 1.5\n300 2.5 E9\n350 3\n", {}, "300 2.5 E9"},
      {"a value too few", "TEMP RE1\n250 1.5\n300\n350 3\n", {}, "300"},
  };
  for (const Case& c : cases) {
    Clear();
    port_->shown.clear();
    TableSource s = TableSourceOf(c.text);
    const TableImport result = ImportPastedTable(s, "p.tmp");
    if (c.second.empty()) {
      EXPECT_EQ(result, TableImport::RowError) << c.what;
      EXPECT_EQ(TableCount, 0) << c.what;
      EXPECT_EQ(port_->shown, (std::vector<std::string>{"Error reading line: " + c.named + "\rin table file: \rp.tmp"}))
          << c.what;
      continue;
    }
    ASSERT_EQ(result, TableImport::Stored) << c.what;
    ASSERT_EQ(TableCount, 1) << c.what;
    EXPECT_EQ(TableHeader(1), "TABLE TEMP Re1");
    const auto rows = TableRows(1);
    ASSERT_EQ(rows.size(), c.second.size()) << c.what;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      std::vector<double> v;
      ASSERT_TRUE(ReadTableValues(rows[r], 2, v)) << c.what;
      EXPECT_DOUBLE_EQ(v[1], c.second[r]) << c.what << ": " << rows[r];
      // A run reads no third value where the user wrote two.
      EXPECT_FALSE(ReadTableValues(rows[r], 3, v)) << c.what << ": " << rows[r];
    }
  }
}

// An import that cannot read a row, or whose table is too short for a run,
// says so and leaves the case's table as it was.
TEST_F(TableStoreTest, AFailedImportKeepsTheTableOfTheCase) {
  struct Case {
    const char* what;
    std::string text;
    TableImport result;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a text cell", "TIME;TEMP\n0;300\n50;n/a\n100;320\n", TableImport::RowError,
       "Error reading line: 50;n/a\rin table file: \rt.csv"},
      {"a blank line between rows", "TIME;TEMP\n0;300\n\n100;320\n", TableImport::RowError,
       "Error reading line: (blank line 3)\rin table file: \rt.csv"},
      // The case reads its temperature table: the run refuses one of a row.
      {"one row", "TIME;TEMP\n0;300\n", TableImport::Stored, "TABLE ERROR: THERE MUST BE AT LEAST 2 RECORDS"},
      {"no row", "TIME;TEMP\n", TableImport::Stored, "TABLE ERROR: THERE MUST BE AT LEAST 2 RECORDS"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Load("$IDENTIFICATION\ntable\n$CHEMICAL REACTIONS\nRE1: A = B; A=1\n$CONCENTRATIONS\nCON(A)=1\n"
                     "$INTEGRATION\nTEND=1\n$TABULAR DATA\nTABLE TIME TEMP\n0 300\n50 310\n100 320\n"
                     "$MISCELLANEOUS\nTABLE TIME TEMP\n$END DATA\n"));
    port_->shown.clear();
    port_->asked.clear();
    TableSource s = TableSourceOf(c.text);
    EXPECT_EQ(ImportTableFile(s, "t.csv"), c.result) << c.what;
    ASSERT_EQ(port_->shown.size(), 1u) << c.what;
    EXPECT_EQ(port_->shown[0].rfind(c.message, 0), 0u) << c.what << ": " << port_->shown[0];
    if (c.result == TableImport::Stored) {
      EXPECT_NE(port_->shown[0].find("TABLE TIME TEMP - the table of the case is kept"), std::string::npos)
          << port_->shown[0];
    }
    EXPECT_TRUE(port_->asked.empty()) << c.what;
    ASSERT_EQ(TableCount, 1) << c.what;
    EXPECT_EQ(TableRows(1), (std::vector<std::string>{"0 300", "50 310", "100 320"})) << c.what;
  }
}

// The values of a row as a run reads them: separated by blanks, TABs or
// commas.
std::vector<double> RowValues(std::string row) {
  for (char& ch : row)
    if (ch == ',' || ch == '\t') ch = ' ';
  std::vector<double> out, v;
  std::istringstream words(row);
  for (std::string w; words >> w;) {
    EXPECT_TRUE(ReadTableValues(w, 1, v)) << w;
    out.push_back(v.empty() ? 0.0 : v[0]);
  }
  return out;
}

// Every table a case may hold exports to a file that imports back to the
// same table: every kind, its rows written with every separator a case
// file allows.
TEST_F(TableStoreTest, EveryExportImportsBack) {
  // (A row of more values than its table's is no row a run reads, and the
  // import refuses it: LoadTableRowsAndFailures.)
  const std::vector<std::string> styles = {"0.0, 300.0", "10.0,310.0", "20 320", " 30  330", "40\t340", "5.0D1 , 3.5+2",
                                           "60 ,360", "70  \t 370"};
  struct Kind {
    std::string header;
    int columns;
  };
  for (const Kind& k : std::vector<Kind>{{"TABLE TIME TEMP", 2},
                                         {"TABLE TIME TEMP TEMP2", 3},
                                         {"TABLE TEMP Re5", 2},
                                         {"TABLE PASTED DATA", 2},
                                         {"TABLE PASTED DATA DATA2", 3}}) {
    std::vector<std::string> rows;
    // The third value joins with the row's own separator: "10.0,310.0, 7.5"
    // would mix a comma-separated word into a blank-separated row, whose
    // "10.0,310.0" no run reads as two values (number_text.h).
    for (const std::string& style : styles)
      rows.push_back(k.columns != 3 ? style : style.find_first_of(" \t") == std::string::npos ? style + ",7.5" : style + ", 7.5");
    for (bool replace : {false, true}) {
      Clear();
      Add(k.header, rows);
      const auto lines = ExportTableLines(1);
      const std::string file = (dir_ / "roundtrip.csv").string();
      ASSERT_TRUE(WriteTableFile(file, lines));
      if (!replace) Clear();
      port_->shown.clear();
      port_->answers = {'Y'};
      TableSource s;
      ASSERT_TRUE(ReadTableSource(file, s));
      ASSERT_EQ(ImportTableFile(s, file), TableImport::Stored) << k.header << ": " << lines[1];
      EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
      ASSERT_EQ(TableCount, 1) << k.header;
      EXPECT_EQ(TableHeader(1), k.header);
      const auto back = TableRows(1);
      ASSERT_EQ(back.size(), rows.size()) << k.header;
      for (std::size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(RowValues(back[r]), RowValues(rows[r])) << k.header << ": " << rows[r] << " came back as " << back[r];
    }
  }
}

// A row longer than a case line is refused with the import error message
// rather than cut.
TEST_F(TableStoreTest, OverlongRowIsRefused) {
  const std::string row = "10;" + std::string(1100, '5');
  TableSource s = TableSourceOf("TIME;TEMP\n0;300\n" + row + "\n");
  EXPECT_EQ(ImportTableFile(s, "long.csv"), TableImport::RowError);
  EXPECT_EQ(TableCount, 0);
  ASSERT_EQ(port_->shown.size(), 1u);
  EXPECT_EQ(port_->shown[0].rfind("Error reading line: 10;555", 0), 0u);
}

}  // namespace
}  // namespace solvarion::casetest

namespace solvarion::casetest {
namespace {

// An export writes the values a run reads, with points: a row of the case
// written with a decimal comma between blanks, or separated by commas.
TEST_F(TableStoreTest, ExportWritesTheValuesARunReads) {
  Add("TABLE TEMP Re5", {"250,1.0E-2", "300 2,0E-2", "350\t3,0E-2"});
  EXPECT_EQ(ExportTableLines(1), (std::vector<std::string>{"TEMP;Re5", "250;1.0E-2", "300;2.0E-2", "350;3.0E-2"}));
}

}  // namespace
}  // namespace solvarion::casetest
