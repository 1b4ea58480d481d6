// Table files and pasted tables as spreadsheets write them: a UTF-8
// byte-order mark before the type line, and decimal commas in a file
// separated by semicolons.
#include "case/tables/table_files.h"
#include "case/tables/table_store.h"
#include "case_test_support.h"
#include "engine/base/table_rows.h"

namespace solvarion::casetest {
namespace {

using SpreadsheetTables = CaseFixture;

TEST_F(SpreadsheetTables, FilesAndPastesReadAsTheSpreadsheetMeantThem) {
  struct Case {
    const char* what;
    std::string text;
    bool pasted;
    std::string header;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {"byte-order mark", "\xEF\xBB\xBFTIME;TEMP\r\n0;300\r\n10;310\r\n", false, "TABLE TIME TEMP", {"0 300", "10 310"}},
      {"decimal commas", "TIME;TEMP\n0,5;300,25\n1,5;310\n", false, "TABLE TIME TEMP", {"0.5 300.25", "1.5 310"}},
      {"decimal commas, three columns", "TIME;TEMP;TEMP2\n0;300,5;301,5\n", false, "TABLE TIME TEMP TEMP2",
       {"0 300.5 301.5"}},
      {"untyped rows with decimal commas", "PASTED DATA\n0,5;300\n1,5;310\n", false, "TABLE PASTED DATA",
       {"0.5 300", "1.5 310"}},
      {"mark and commas together", "\xEF\xBB\xBF" "TEMP;RE5\n300;1,5E8\n400;2,5E8\n", false, "TABLE TEMP Re5",
       {"300 1.5E8", "400 2.5E8"}},
      {"pasted semicolon rows", "0,5;300\n1,5;310\n2,5;320\n", true, "TABLE PASTED DATA",
       {"0.5 300", "1.5 310", "2.5 320"}},
      {"pasted with a mark", "\xEF\xBB\xBFTIME\tTEMP\n0\t300\n10\t310\n", true, "TABLE TIME TEMP", {"0 300", "10 310"}},
      // Without semicolons a comma still separates values; the store keeps
      // the values as a run reads them.
      {"comma separated rows", "TIME TEMP\n0,300\n10,310\n", false, "TABLE TIME TEMP", {"0 300", "10 310"}},
      // Lines ended by a lone CR (old Mac editors) are lines.
      {"lone CR line ends", "TEMP RE1\r300 1.0\r310 2.0\r", false, "TABLE TEMP Re1", {"300 1.0", "310 2.0"}},
      {"lone CR, no end", "TIME TEMP\r0 300\r10 310", false, "TABLE TIME TEMP", {"0 300", "10 310"}},
      // Blanks before a row's first number are no column.
      // (the store keeps one blank in front, as the run reads it).
      {"pasted rows that begin with blanks", "  0  300\n  10  310\n  20  320\n", true, "TABLE PASTED DATA",
       {" 0 300", " 10 310", " 20 320"}},
      {"pasted rows of three behind blanks", "\t 0 300 1\n 10 310 2\n 20 320 3\n", true, "TABLE PASTED DATA DATA2",
       {" 0 300 1", " 10 310 2", " 20 320 3"}},
      // A selection that starts in the second column: an empty cell before
      // the title and before every row, read alike.
      {"pasted from the second column", "\tTEMP\tRE1\n\t290\t1\n\t310\t2\n", true, "TABLE TEMP Re1",
       {" 290 1", " 310 2"}},
      {"pasted from the second column, typed with TABLE", "\tTABLE TIME\tTEMP\n\t0\t300\n\t10\t310\n", true,
       "TABLE TIME TEMP", {" 0 300", " 10 310"}},
  };
  for (const Case& c : cases) {
    EmptyTableStore();
    TableSource s = TableSourceOf(c.text);
    const TableImport result = c.pasted ? ImportPastedTable(s, "p.tmp") : ImportTableFile(s, "t.csv");
    ASSERT_EQ(result, TableImport::Stored) << c.what;
    ASSERT_EQ(TableCount, 1) << c.what;
    EXPECT_EQ(TableHeader(1), c.header) << c.what;
    EXPECT_EQ(TableRows(1), c.rows) << c.what;
    // What is stored reads as the numbers meant: the first row whole, as
    // many values as the table's head names.
    std::vector<double> v;
    ASSERT_TRUE(ReadTableValues(TableRows(1).front(), TableColumns(c.header), v)) << c.what;
  }
}

}  // namespace
}  // namespace solvarion::casetest
