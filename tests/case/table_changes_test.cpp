// Type change of an untyped table and extraction of tables from a file:
// every question before any change, and never two tables with one header.
#include "case/case_edit.h"
#include "case/tables/table_changes.h"
#include "case/tables/table_files.h"
#include "case/tables/table_store.h"
#include "case_test_support.h"

namespace solvarion::casetest {
namespace {

class Answers final : public SilentMessagePort {
 public:
  std::vector<std::string> asked, shown;
  std::vector<char> script;
  void show(Box, const std::string&, const std::string& t) override { shown.push_back(t); }
  char ask(Buttons, bool, const std::string&, const std::string& t) override {
    asked.push_back(t);
    if (script.empty()) return 'Y';
    const char a = script.front();
    script.erase(script.begin());
    return a;
  }
};

class TableChanges : public CaseFixture {
 protected:
  void SetUp() override {
    CaseFixture::SetUp();
    port_ = std::make_shared<Answers>();
    SetMessagePort(port_);
    EmptyTableStore();
    CaseChanged = false;
  }
  static std::vector<std::string> Headers() {
    std::vector<std::string> h;
    for (int k = 1; k <= TableCount; ++k) h.push_back(TableHeader(k));
    return h;
  }
  std::shared_ptr<Answers> port_;
};

TEST_F(TableChanges, ColumnCount) {
  AppendTable("TABLE PASTED DATA", {"1 2", "3 4"});
  AppendTable("TABLE PASTED DATA DATA2", {"1 2 3"});
  AppendTable("TABLE PASTED DATA", {" 1 2"});
  AppendTable("TABLE PASTED DATA", {"12"});
  EXPECT_EQ(TableColumnCount(1), 2);
  EXPECT_EQ(TableColumnCount(2), 3);
  EXPECT_EQ(TableColumnCount(3), 3);  // a leading blank costs only the first value
  EXPECT_EQ(TableColumnCount(4), 2);
}

// A No in the middle of the questions changes nothing at all.
TEST_F(TableChanges, TypeChangeIsAllOrNothing) {
  AppendTable("TABLE TIME TEMP TEMP2", {"0 300 310", "10 310 320"});
  AppendTable("TABLE PASTED DATA", {"0 280", "20 290"});
  AppendTable("TABLE TIME TEMP", {"0 300", "10 310"});
  const auto before = Headers();
  std::string header;
  port_->script = {'Y', 'N'};
  EXPECT_FALSE(ChangeTableType(2, "TABLE TIME TEMP", "", header));
  EXPECT_EQ(port_->asked, (std::vector<std::string>{"TABLE TIME TEMP TEMP2 already loaded - replace?",
                                                    "TABLE TIME TEMP already loaded - replace?"}));
  EXPECT_EQ(Headers(), before);
  EXPECT_FALSE(CaseChanged);
  // Both Yes: the pasted table - the one chosen, not the first pasted - is
  // the only time table left, with its rows.
  port_->script = {'Y', 'Y'};
  ASSERT_TRUE(ChangeTableType(2, "TABLE TIME TEMP", "", header));
  EXPECT_EQ(Headers(), (std::vector<std::string>{"TABLE TIME TEMP"}));
  EXPECT_EQ(TableRows(1), (std::vector<std::string>{"0 280", "20 290"}));
  EXPECT_EQ(CurrentTable, 1);
  EXPECT_EQ(RunParameters.TableLineCount, 3);
  EXPECT_TRUE(CaseChanged);
}

// A new type with nothing to replace leaves the store compact, yet its
// version moves: the header decides how the page reads and draws the rows.
TEST_F(TableChanges, TypeChangeAloneIsAChangeOfTheStore) {
  AppendTable("TABLE PASTED DATA", {"0 280 290", "20 290 300"});
  const unsigned before = TableStoreVersion;
  std::string header;
  ASSERT_TRUE(ChangeTableType(1, "TABLE TIME TEMP TEMP2", "", header));
  EXPECT_EQ(TableHeader(1), "TABLE TIME TEMP TEMP2");
  EXPECT_NE(TableStoreVersion, before);
}

TEST_F(TableChanges, RateTableTypeTargetsTheTableShown) {
  AppendTable("TABLE PASTED DATA", {"1 2", "3 4"});
  AppendTable("TABLE TEMP Re12", {"300 1"});
  AppendTable("TABLE PASTED DATA DATA2", {"290 5 6", "310 7 8"});
  std::string header;
  EXPECT_FALSE(ChangeTableType(3, "TABLE TEMP RExxx", "---", header));  // no reactions
  port_->script = {'N'};
  EXPECT_FALSE(ChangeTableType(3, "TABLE TEMP RExxx", "RE12: A = B; A=TABLE", header));
  EXPECT_EQ(port_->asked.back(), "TABLE TEMP Re12 already loaded - replace?");
  EXPECT_EQ(TableHeader(3), "TABLE PASTED DATA DATA2");
  EXPECT_EQ(TableRows(3), (std::vector<std::string>{"290 5 6", "310 7 8"}));  // No: nothing changed
  ASSERT_TRUE(ChangeTableType(3, "TABLE TEMP RExxx", "RE12: A = B; A=TABLE", header));
  EXPECT_EQ(header, "TABLE TEMP Re12");
  EXPECT_EQ((std::vector<std::string>{"TABLE PASTED DATA", "TABLE TEMP Re12"}), Headers());
  // Only 2 are used, as the dialog says: a third value is no part of a row
  // a rate table's reader takes whole.
  EXPECT_EQ(TableRows(2), (std::vector<std::string>{"290 5", "310 7"}));
  EXPECT_EQ(CurrentTable, 2);
}

// A reaction text that is no "RE" and a whole number before its colon names
// no reaction: the type is refused and nothing asked or changed. Before,
// the first two characters were dropped whatever they were ("XY12" and
// "1,12" both made a table of reaction 12).
TEST_F(TableChanges, AReactionTextThatNamesNoneIsRefused) {
  AppendTable("TABLE PASTED DATA", {"290 5", "310 7"});
  for (const std::string typed : {"XY12: A = B; A=TABLE", "1,12: A = B; A=TABLE", "RE12x: A = B; A=TABLE",
                                  "RE1 2: A = B; A=TABLE", "RE: A = B", "abc", ""}) {
    SCOPED_TRACE(typed);
    std::string header;
    EXPECT_FALSE(ChangeTableType(1, "TABLE TEMP RExxx", typed, header));
    EXPECT_EQ(ReactionLabel(typed), "");
    EXPECT_TRUE(port_->asked.empty());
    EXPECT_EQ(Headers(), (std::vector<std::string>{"TABLE PASTED DATA"}));
  }
  EXPECT_EQ(ReactionLabel(" re12 : A = B"), "re12");
  std::string header;
  ASSERT_TRUE(ChangeTableType(1, "TABLE TEMP RExxx", "RE12: A = B; A=TABLE", header));
  EXPECT_EQ(header, "TABLE TEMP Re12");
}

// Two accepted tables of one header: the second asks about the first.
TEST_F(TableChanges, ExtractionAsksForEveryHeaderClash) {
  AppendTable("TABLE TIME TEMP", {"0 1"});
  const TableSource file = TableSourceOf(
      "$TABULAR\nTABLE TIME TEMP\n0 300\n10 310\n20 320\n\ntable temp re5\n300 1\n400 2\n"
      "Table  Temp  RE5\n300 3\n400 4\n$END DATA\n");
  TableSource scan = file;
  const auto items = TablesInFile(scan);
  ASSERT_EQ(items, (std::vector<std::string>{"\xA4 TABLE TIME TEMP", "  TABLE TEMP Re5", "  TABLE TEMP Re5"}));
  TableSource source = file;
  port_->script = {'Y', 'N'};
  EXPECT_EQ(ExtractTables(source, items), 2);
  EXPECT_EQ(port_->asked, (std::vector<std::string>{"TABLE TIME TEMP ready to be replaced?",
                                                    "TABLE TEMP Re5 ready to be replaced?"}));
  EXPECT_EQ(Headers(), (std::vector<std::string>{"TABLE TIME TEMP", "TABLE TEMP Re5"}));
  EXPECT_EQ(TableRows(1), (std::vector<std::string>{"0 300", "10 310", "20 320"}));
  EXPECT_EQ(TableRows(2), (std::vector<std::string>{"300 1", "400 2"}));
  // Yes to the second: the later one wins, still one table per header.
  port_->script = {'Y', 'Y', 'Y'};
  source = file;
  ExtractTables(source, items);
  EXPECT_EQ(Headers(), (std::vector<std::string>{"TABLE TIME TEMP", "TABLE TEMP Re5"}));
  EXPECT_EQ(TableRows(2), (std::vector<std::string>{"300 3", "400 4"}));
  // Items are searched onwards: a header found earlier is not found again.
  source = file;
  EXPECT_EQ(ExtractTables(source, {"  TABLE TEMP Re5", "\xA4 TABLE TIME TEMP"}), 1);
}

// Go waits while the extraction librarian may still copy tables into the case.
TEST_F(TableChanges, OpenExtractionLibrarianHoldsOffARun) {
  EXPECT_FALSE(RunBlockingLibrarianShown());
  LibrarianShown(Librarian::TableExtraction) = true;
  EXPECT_TRUE(RunBlockingLibrarianShown());
  LibrarianShown(Librarian::TableExtraction) = false;
}

}  // namespace
}  // namespace solvarion::casetest

namespace solvarion::casetest {
namespace {

// The type given to a pasted table is judged by the run's reader with the
// case first: a type the run refuses (one row for the temperature table the
// case reads, a rate table of no reaction) changes nothing and asks nothing.
TEST_F(TableChanges, ATypeTheRunRefusesChangesNothing) {
  struct Refused {
    const char* what;
    std::vector<std::string> rows;
    std::string type, reaction, message;
  };
  const std::vector<Refused> refused{
      {"one row for the table the case reads", {"0 280"}, "TABLE TIME TEMP", "",
       "TABLE ERROR: THERE MUST BE AT LEAST 2 RECORDS"},
      {"a rate table of no reaction of the case", {"290 1", "310 2"}, "TABLE TEMP RExxx", "RE7: B = C; A=1",
       "TABLE ERROR: UNDEFINED REACTION ID IN TABLE TEMP HEADER"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(Load("$IDENTIFICATION\ntyped\n$CHEMICAL REACTIONS\nRE1: A = B; A=TABLE\n$CONCENTRATIONS\nCON(A)=1\n"
                     "$INTEGRATION\nTEND=1\n$TABULAR DATA\nTABLE TIME TEMP\n0 300\n10 310\n"
                     "TABLE TEMP RE1\n290 1.0\n310 1.0\n$MISCELLANEOUS\nTABLE TIME TEMP\n$END DATA\n"));
    AppendTable("TABLE PASTED DATA", r.rows);
    CaseChanged = false;
    port_->asked.clear();
    port_->shown.clear();
    const auto before = Headers();
    std::string header;
    EXPECT_FALSE(ChangeTableType(3, r.type, r.reaction, header));
    EXPECT_TRUE(port_->asked.empty());
    ASSERT_EQ(port_->shown.size(), 1u);
    EXPECT_EQ(port_->shown[0].rfind(r.message, 0), 0u) << port_->shown[0];
    EXPECT_EQ(Headers(), before);
    EXPECT_EQ(TableRows(1), (std::vector<std::string>{"0 300", "10 310"}));
    EXPECT_FALSE(CaseChanged);
  }
}

}  // namespace
}  // namespace solvarion::casetest
