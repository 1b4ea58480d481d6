// Extraction of tables from a standard or case file: the table copied is
// the one the list showed (a header followed by its rows), and a good table
// is never replaced by one that no run can use.
#include <fstream>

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
  void show(Box, const std::string&, const std::string& t) override { shown.push_back(t); }
  char ask(Buttons, bool, const std::string&, const std::string& t) override {
    asked.push_back(t);
    return 'Y';
  }
};

class TableExtraction : public CaseFixture {
 protected:
  void SetUp() override {
    CaseFixture::SetUp();
    port_ = std::make_shared<Answers>();
  }
  std::shared_ptr<Answers> port_;
};

// A case the program saved writes the option TABLE TIME TEMP (in its
// miscellaneous section) before the table of that header.
TEST_F(TableExtraction, SavedCaseGivesTheTableNotTheOptionLine) {
  std::ifstream in(std::string(SOLVARION_TEST_DATA) + "/case/everything.slc", std::ios::binary);
  ASSERT_TRUE(Load(std::string((std::istreambuf_iterator<char>(in)), {})));
  const auto saved = Saved("saved.slc");
  const auto option = std::find(saved.begin(), saved.end(), "TABLE TIME TEMP");
  ASSERT_NE(option, saved.end());
  ASSERT_NE(std::find(option + 1, saved.end(), "TABLE TIME TEMP"), saved.end()) << "option line, then the table";

  // The case being edited holds a good table of that header.
  Load("$IDENTIFICATION\ntarget\n$TABULAR DATA\nTABLE TIME TEMP\n0 280\n10 290\n$END DATA\n");
  SetMessagePort(port_);
  TableSource list;
  ASSERT_TRUE(ReadTableSource((dir_ / "saved.slc").string(), list));
  const auto items = TablesInFile(list);
  ASSERT_EQ(items, (std::vector<std::string>{"\xA4 TABLE TIME TEMP"}));
  TableSource source;
  ReadTableSource((dir_ / "saved.slc").string(), source);
  EXPECT_EQ(ExtractTables(source, items), 1);
  ASSERT_EQ(TableCount, 1);
  EXPECT_EQ(TableHeader(1), "TABLE TIME TEMP");
  ASSERT_EQ(TableStore.TableRowCount(1), 3);
  std::vector<double> v;
  ASSERT_TRUE(ReadTableValues(TableRows(1).back(), 2, v));
  EXPECT_EQ(v, (std::vector<double>{100, 302}));
}

// A blank line inside a table, which the run passes over, neither ends
// the table nor loses its rows: the table copied is the one a run reads.
TEST_F(TableExtraction, ABlankLineInsideATableIsPassedOverAsTheRunPassesIt) {
  ASSERT_TRUE(Load("$IDENTIFICATION\nblank lines\n$CHEMICAL REACTIONS\nRE2: A = B; A=TABLE\n"
                   "$CONCENTRATIONS\nCON(A)=1\n$INTEGRATION\nTEND=1\n$TABULAR DATA\nTABLE TEMP RE2\n290 1.0\n310 1.0\n"
                   "$MISCELLANEOUS\nTEMP=300\n$END DATA\n"));
  SetMessagePort(port_);
  const TableSource file =
      TableSourceOf("$TABULAR DATA\nTABLE TEMP RE2\n280 1\n\n290 2\n \t\n300 3\n310 4\n\nTABLE TIME TEMP\n0 300\n1 310\n");
  TableSource scan = file;
  const auto items = TablesInFile(scan);
  ASSERT_FALSE(items.empty());
  TableSource source = file;
  EXPECT_EQ(ExtractTables(source, {items.front()}), 1);
  ASSERT_EQ(TableCount, 1);
  EXPECT_EQ(TableHeader(1), "TABLE TEMP Re2");
  EXPECT_EQ(TableStore.TableRowCount(1), 4);
  std::vector<double> v;
  ASSERT_TRUE(ReadTableValues(TableRows(1).back(), 2, v));
  EXPECT_EQ(v, (std::vector<double>{310, 4}));
}

// Fewer than two rows of a table the case reads: the run refuses the case
// with it, so it is not copied, whatever the list item's mark; the existing
// table stays and no question is asked.
TEST_F(TableExtraction, ShortTableNeverReplacesOne) {
  ASSERT_TRUE(Load("$IDENTIFICATION\nshort tables\n$CHEMICAL REACTIONS\nRE2: A = B; A=TABLE\nRE3: B = C; A=TABLE\n"
                   "$CONCENTRATIONS\nCON(A)=1\n$INTEGRATION\nTEND=1\n$TABULAR DATA\nTABLE TIME TEMP\n0 300\n10 310\n"
                   "TABLE TEMP RE2\n290 1.0\n310 1.0\nTABLE TEMP RE3\n290 1.0\n310 1.0\n"
                   "$MISCELLANEOUS\nTABLE TIME TEMP\n$END DATA\n"));
  SetMessagePort(port_);
  const TableSource file = TableSourceOf("TABLE TIME TEMP\n0 280\nTABLE TEMP RE2\n300 1\n\nTABLE TEMP RE3\n300 1\n400 2\n");
  TableSource scan = file;
  const auto items = TablesInFile(scan);
  ASSERT_EQ(items.size(), 3u);
  TableSource source = file;
  EXPECT_EQ(ExtractTables(source, items), 1);
  EXPECT_EQ(port_->asked, (std::vector<std::string>{"TABLE TEMP Re3 ready to be replaced?"}));
  ASSERT_EQ(port_->shown.size(), 2u);
  for (const auto& [shown, header] : {std::pair{port_->shown[0], "TABLE TIME TEMP"}, {port_->shown[1], "TABLE TEMP Re2"}}) {
    EXPECT_EQ(shown.rfind("TABLE ERROR: THERE MUST BE AT LEAST 2 RECORDS", 0), 0u) << shown;
    EXPECT_NE(shown.find(std::string(header) + " - not copied"), std::string::npos) << shown;
  }
  ASSERT_EQ(TableCount, 3);
  EXPECT_EQ(TableRows(1), (std::vector<std::string>{"0 300", "10 310"}));
  EXPECT_EQ(TableRows(2), (std::vector<std::string>{"290 1.0", "310 1.0"}));
  EXPECT_EQ(TableHeader(3), "TABLE TEMP Re3");
  EXPECT_EQ(TableRows(3), (std::vector<std::string>{"300 1", "400 2"}));
}

}  // namespace
}  // namespace solvarion::casetest

namespace solvarion::casetest {
namespace {

// A table the run refuses with the case (a rate table of no reaction) is
// not copied: the run's message names it, nothing is asked.
TEST_F(TableExtraction, ATableTheRunRefusesIsNotCopied) {
  ASSERT_TRUE(Load("$IDENTIFICATION\nrate table\n$CHEMICAL REACTIONS\nRE1: A = B; A=TABLE\n$CONCENTRATIONS\nCON(A)=1\n"
                   "$INTEGRATION\nTEND=1\n$TABULAR DATA\nTABLE TEMP RE1\n290 1.0\n310 1.0\n$MISCELLANEOUS\nTEMP=300\n"
                   "$END DATA\n"));
  SetMessagePort(port_);
  const TableSource file = TableSourceOf("TABLE TEMP RE7\n300 1\n400 2\nTABLE TIME TEMP\n0 300\n10 310\n");
  TableSource scan = file;
  const auto items = TablesInFile(scan);
  ASSERT_EQ(items.size(), 2u);
  TableSource source = file;
  EXPECT_EQ(ExtractTables(source, items), 1);
  EXPECT_TRUE(port_->asked.empty());
  ASSERT_EQ(port_->shown.size(), 1u);
  EXPECT_EQ(port_->shown[0].rfind("TABLE ERROR: UNDEFINED REACTION ID IN TABLE TEMP HEADER", 0), 0u) << port_->shown[0];
  ASSERT_EQ(TableCount, 2);
  EXPECT_EQ(TableHeader(2), "TABLE TIME TEMP");
}

}  // namespace
}  // namespace solvarion::casetest
