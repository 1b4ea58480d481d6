// Numbers as users write them: the one reader and the one row splitter,
// and the Fortran writer, read and write the same numbers under a
// decimal-comma locale as under "C".
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/number_spellings.h"
#include "engine/base/channels.h"
#include "engine/base/data_file_rows.h"
#include "engine/base/fortran_format.h"
#include "engine/base/number_text.h"
#include "engine/base/table_rows.h"

namespace solvarion {
namespace {

TEST(NumberText, EverySpellingReadsAsMeantOrIsRefused) {
  for (const auto& s : numbertest::Spellings()) {
    SCOPED_TRACE(s.text);
    double x = -7.0;
    ASSERT_EQ(ReadNumberText(s.text, x), s.read);
    if (s.read) {
      EXPECT_EQ(x, s.value);
      EXPECT_EQ(std::signbit(x), std::signbit(s.value));
    } else {
      EXPECT_EQ(x, -7.0);
    }
  }
  struct Other {
    const char* text;
    bool read;
    double value;
  };
  for (const Other& o : std::vector<Other>{{" 2.5\t", true, 2.5},   {"1.5 2", false, 0},  {"1.0,5", false, 0},
                                           {"1,2,3", false, 0},      {"2*5", false, 0},    {"1e", false, 0},
                                           {"-", false, 0},          {".", false, 0},      {"1E309", false, 0},
                                           {"1Q2", false, 0},        {"inf", false, 0},    {"nan", false, 0},
                                           {",5", true, 0.5},        {"+.5d+1", true, 5.0}, {"1E-400", true, 0.0}}) {
    SCOPED_TRACE(o.text);
    double x = -7.0;
    EXPECT_EQ(ReadNumberText(o.text, x), o.read);
    if (o.read) {
      EXPECT_EQ(x, o.value);
    }
  }
}

// The decimal-comma rule: a comma is a decimal point wherever the row's
// separator is not a comma.
TEST(NumberText, RowsSplitByTheirSeparator) {
  struct Row {
    const char* row;
    std::vector<std::string> fields;
  };
  const std::vector<Row> rows = {
      {"0,5;600", {"0.5", "600"}},
      {"0,5\t600", {"0.5", "600"}},
      {"0,5 600", {"0.5", "600"}},
      {"  300   2,0E-2  ", {"300", "2.0E-2"}},
      {"250,1.0E-2", {"250", "1.0E-2"}},
      {"1.0,370", {"1.0", "370"}},
      {"0,300", {"0", "300"}},
      {"250, 1.0E-2", {"250", "1.0E-2"}},
      {"0,5 ;; 600;", {"0.5", "600"}},
      {"1.0,370 5", {"1.0,370", "5"}},  // in doubt: kept, and no number
      {"time;A", {"time", "A"}},
      {";;\t", {}},
      {"", {}},
  };
  for (const Row& r : rows) EXPECT_EQ(SplitNumberRow(r.row), r.fields) << r.row;
  EXPECT_TRUE(BlankRow(" ;\t;,\r"));
  EXPECT_FALSE(BlankRow("# note"));
  EXPECT_EQ(NormalisedNumberRow("0,5;\t300,25"), "0.5 300.25");
  std::vector<double> v;
  // What follows the values a table uses is ignored.
  EXPECT_TRUE(ReadNumberRow("300 2,0E-2 x", 2, v));
  EXPECT_EQ(v, (std::vector<double>{300.0, 0.02}));
  EXPECT_TRUE(ReadNumberRow("290  1.0E9  7", 2, v));
  EXPECT_EQ(v, (std::vector<double>{290.0, 1.0E9}));
  EXPECT_TRUE(ReadNumberRow("300 2,0E-2", 2, v));
  EXPECT_EQ(v, (std::vector<double>{300.0, 0.02}));
  EXPECT_FALSE(ReadNumberRow("1.0,370 5", 2, v));
  EXPECT_FALSE(ReadNumberRow("300", 2, v));
}

// A table row is its values, whole: every spelling in every column of a
// row of two and of three values, with each separator, a blank before an
// exponent, a comma and a field too many or too few. The row reads as the
// values meant, or not at all: never the first values of a longer row,
// never the mantissa of "3.0 E9".
TEST(NumberText, ATableRowIsReadWhole) {
  for (const int columns : {2, 3}) {
    for (const std::string sep : {" ", "  ", "\t", ";"}) {
      for (int at = 0; at < columns; ++at) {
        for (const auto& s : numbertest::Spellings()) {
          std::vector<std::string> cells(static_cast<std::size_t>(columns), "7");
          cells[static_cast<std::size_t>(at)] = s.text;
          std::string row;
          for (const std::string& c : cells) row += (row.empty() ? "" : sep) + c;
          SCOPED_TRACE("\"" + row + "\" as " + std::to_string(columns) + " values");
          std::vector<double> v{-1.0};
          // "1.5 2" is two values: a row a value too long.
          const bool read = s.read;
          if (s.text.empty()) {
            // An empty cell vanishes: the row is a value short.
            EXPECT_FALSE(ReadTableRow(row, columns, v));
            continue;
          }
          ASSERT_EQ(ReadTableRow(row, columns, v), read);
          if (read) {
            ASSERT_EQ(v.size(), static_cast<std::size_t>(columns));
            EXPECT_EQ(v[static_cast<std::size_t>(at)], s.value);
          }
          // A value more or a value less than the table takes: no row.
          EXPECT_FALSE(ReadTableRow(row + sep + "5", columns, v));
          if (s.text.find(' ') == std::string::npos) {
            EXPECT_FALSE(ReadTableRow(row, columns + 1, v));
          }
        }
      }
    }
  }
  struct Row {
    const char* row;
    int columns;
    std::vector<double> values;  // empty: refused
  };
  const std::vector<Row> rows = {
      {"310  3.0 E9", 2, {}},           {"310  3.0E9", 2, {310.0, 3.0e9}}, {"1.0E-3  3.1 E2", 2, {}},
      {"1.0 E-3  310", 2, {}},          {"2.5E9x 310", 2, {}},              {"290 1.0E9 7", 2, {}},
      {"290 2,5E9", 2, {290.0, 2.5e9}}, {"290;2,5E9", 2, {290.0, 2.5e9}},   {"290,2.5E9", 2, {290.0, 2.5e9}},
      {"0 290 300", 3, {0.0, 290.0, 300.0}}, {"0 290", 3, {}},            {"0 290 300 1", 3, {}},
      {"300", 2, {}},                   {"", 2, {}},                        {"290 1.0E9 ! low", 2, {}},
  };
  for (const Row& r : rows) {
    std::vector<double> v;
    EXPECT_EQ(ReadTableRow(r.row, r.columns, v), !r.values.empty()) << r.row;
    if (!r.values.empty()) {
      EXPECT_EQ(v, r.values) << r.row;
    }
  }
  // The values of a table's rows, by its header as the run reads it.
  for (const auto& [header, columns] : std::vector<std::pair<std::string, int>>{
           {"TABLE TIME TEMP", 2}, {"table time temp temp2", 3}, {"TABLE TIME TEMP TEMP2 ! two", 3},
           {"TABLETIMETEMP", 2}, {"TABLE TEMP Re5", 2}, {"TABLE TEMP RE 12", 2}, {"TABLE PASTED DATA", 2},
           {"TABLE PASTED DATA DATA2", 3}})
    EXPECT_EQ(TableColumns(header), columns) << header;
}

// Each spelling as the second value of a data-file row, with each
// separator: the value meant, or the data end at that line and the run
// names it. Readings are held as 32-bit reals: 1E308 is none.
TEST(NumberText, EverySpellingInADataFileWithEverySeparator) {
  for (const std::string sep : {";", "\t", " ", ","}) {
    for (const auto& s : numbertest::Spellings()) {
      // A comma inside a value cannot stand in a row separated by commas.
      if (sep == "," && s.text.find(',') != std::string::npos) continue;
      SCOPED_TRACE("separator '" + sep + "', " + s.text);
      const std::vector<std::string> lines = {"time" + sep + "A", "0" + sep + "1", "1" + sep + s.text, "2" + sep + "3"};
      const DataFileLayout layout = AnalyseDataFile(lines);
      ASSERT_EQ(layout.columns, 2);
      EXPECT_EQ(layout.header, lines[0]);
      std::vector<double> row;
      const bool read = s.read && std::fabs(s.value) <= 3.4e38;
      if (read) {
        EXPECT_EQ(layout.rows, 3);
        EXPECT_FALSE(DataEndsOnAnUnreadLine(lines, layout));
        ASSERT_TRUE(ReadDataRow(lines[2], 2, row));
        EXPECT_EQ(row[1], s.value);
      } else {
        EXPECT_EQ(layout.rows, 1);
        EXPECT_EQ(layout.end, 2u);  // the third line of the file
        EXPECT_TRUE(DataEndsOnAnUnreadLine(lines, layout));
      }
    }
  }
}

TEST(NumberText, DataFileLinesAndTheirEnd) {
  // A text line among the readings stops them where it stands; only a blank
  // line (or a row of empty cells) ends them quietly.
  std::vector<std::string> lines = {"time;A", "0.5;600", "# note", "1.0;370"};
  DataFileLayout layout = AnalyseDataFile(lines);
  EXPECT_EQ(layout.rows, 1);
  EXPECT_EQ(layout.end, 2u);
  EXPECT_TRUE(DataEndsOnAnUnreadLine(lines, layout));
  // Blank lines (rows of empty cells) after the readings end them quietly.
  lines = {"time;A", "0.5;600", ";;", ""};
  layout = AnalyseDataFile(lines);
  EXPECT_EQ(layout.rows, 1);
  EXPECT_FALSE(DataEndsOnAnUnreadLine(lines, layout));
  // A first line of a single number cannot be a row of two columns: it is
  // the heading, and the rows after it are read.
  lines = {"5", "0.5;600", "1.0;370"};
  layout = AnalyseDataFile(lines);
  EXPECT_EQ(layout.header, "5");
  EXPECT_EQ(layout.firstRow, 1u);
  EXPECT_EQ(layout.rows, 2);
  // The commas of a one-word row separate; elsewhere they are decimal commas.
  lines = {"time A", "0,5 600", "1.0,370", "1,7 180"};
  layout = AnalyseDataFile(lines);
  EXPECT_EQ(layout.rows, 3);
  std::vector<double> row;
  ASSERT_TRUE(ReadDataRow(lines[2], 2, row));
  EXPECT_EQ(row, (std::vector<double>{1.0, 370.0}));
  ASSERT_TRUE(ReadDataRow(lines[3], 2, row));
  EXPECT_EQ(row, (std::vector<double>{1.7, 180.0}));
}

// Where the readings of a data file end, and whether the run is stopped
// there: the line named is the first that does not belong (1-based), and
// graph and sum both take the rows before it.
TEST(NumberText, DataFileRowsEndWhereTheFirstStrayLineStands) {
  const struct {
    std::vector<std::string> lines;
    int rows;
    std::size_t named;  // 0: the readings end quietly
  } cases[] = {
      {{"time;OH", "1.0E-5;5.9", "2.0E-5;4.0", "4.0E-5;2.6"}, 3, 0},
      {{"time;OH", "1.0E-5;5.9", "2.0E-5;4.0", "", ""}, 2, 0},
      // Readings after a blank line: named, never dropped without a word.
      {{"time;OH", "1.0E-5;5.9", "", "2.0E-5;4.0", "4.0E-5;2.6"}, 1, 3},
      {{"time;OH", "", "1.0E-5;5.9", "2.0E-5;4.0"}, 0, 2},
      // A value more than the heading names, on the first row or a later
      // one; a row with fewer or more values than the rows before.
      {{"time;OH", "1.0E-5;5.9;7", "2.0E-5;4.0", "4.0E-5;2.6"}, 0, 2},
      {{"time;OH", "1.0E-5;5.9", "2.0E-5;4.0;7", "4.0E-5;2.6"}, 1, 3},
      {{"time OH C", "1.0E-5 5.9 1", "2.0E-5 4.0", "4.0E-5 2.6 1"}, 1, 3},
      {{"data", "1.0E-5;5.9", "2.0E-5;4.0;7"}, 1, 3},
      // A second heading.
      {{"experiment 5", "time;OH", "1.0E-5;5.9", "2.0E-5;4.0"}, 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines[1] + " | " + c.lines[2]);
    const DataFileLayout layout = AnalyseDataFile(c.lines);
    EXPECT_EQ(layout.rows, c.rows);
    EXPECT_EQ(DataEndsOnAnUnreadLine(c.lines, layout), c.named != 0);
    if (c.named != 0) {
      EXPECT_EQ(layout.end + 1, c.named);
    }
  }
}

// Lines ended by a lone CR (or CRLF, or LF) are the same lines.
TEST(NumberText, DataFileLineEndsOfEveryKind) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "solvarion_cr_data.csv";
  for (const std::string end : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(end == "\r" ? "CR" : end == "\n" ? "LF" : "CRLF");
    std::ofstream(file, std::ios::binary) << "time;OH" + end + "1.0E-5;5.9" + end + "2.0E-5;4.0" + end;
    Channel ch;
    ASSERT_TRUE(ch.open(file.string(), true));
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadDataFileLines(ch, lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"time;OH", "1.0E-5;5.9", "2.0E-5;4.0"}));
    EXPECT_EQ(AnalyseDataFile(lines).rows, 2);
  }
  std::filesystem::remove(file);
}

// Whatever the C library's locale, the writer writes a point and the
// readers read one. Under a decimal-comma locale printf would write
// "1,50000E-04".
TEST(NumberText, WriterAndReadersIgnoreADecimalCommaLocale) {
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale here (scripts/setup.sh makes one)";
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5");  // the locale is in force
  EXPECT_EQ(Fmt("(ES12.5)", {1.5e-4}), " 1.50000E-04");
  EXPECT_EQ(Fmt("(F8.3)", {-2.25}), "  -2.250");
  EXPECT_EQ(Fmt("(1P,E14.7)", {1.2559627e6}), " 1.2559627E+06");
  EXPECT_EQ(Fmt("(ES23.16)", {0.1}), " 1.0000000000000001E-01");
  EXPECT_EQ(Fmt("(G12.5)", {12.5}), "  12.500    ");
  double x = 0;
  EXPECT_TRUE(ReadNumberText("1.5E-4", x));
  EXPECT_EQ(x, 1.5e-4);
  EXPECT_TRUE(ReadFortranReal("2.5", x));
  EXPECT_EQ(x, 2.5);
  std::setlocale(LC_NUMERIC, before.c_str());
}

// A file of a single reading (no heading) is that reading, whatever its
// separator and blank lines after it; a heading alone is no data, and a
// heading with one reading keeps its heading.
TEST(NumberText, ADataFileOfOneReadingIsRead) {
  struct Case {
    std::vector<std::string> lines;
    int rows;
    std::string header;
  };
  const std::vector<Case> cases = {
      {{"1;0.75"}, 1, ""},          {{"1 0.75"}, 1, ""},          {{"1\t0.75"}, 1, ""},
      {{"1;0.75", ""}, 1, ""},      {{"1;0.75", ";", ""}, 1, ""}, {{"time;A"}, 0, "time;A"},
      {{"time;A", "1;0.75"}, 1, "time;A"}, {{"time;A", ""}, 0, "time;A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[0] + " (" + std::to_string(c.lines.size()) + " lines)");
    const DataFileLayout layout = AnalyseDataFile(c.lines);
    EXPECT_EQ(layout.rows, c.rows);
    EXPECT_EQ(layout.header, c.header);
    EXPECT_FALSE(DataEndsOnAnUnreadLine(c.lines, layout));
    if (c.rows == 1) {
      EXPECT_EQ(layout.columns, 2);
      std::vector<double> row;
      ASSERT_TRUE(ReadDataRow(c.lines[layout.firstRow], 2, row));
      EXPECT_EQ(row, (std::vector<double>{1.0, 0.75}));
    }
  }
}

}  // namespace
}  // namespace solvarion
