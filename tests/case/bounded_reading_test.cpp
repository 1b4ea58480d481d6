// Every reader of a user's file reads it in pieces and refuses it at its
// first limit: a file larger than any case can be before a byte of it is
// read, a line longer than the reader takes where it stands. Under an
// address space that holds neither file whole, nothing is read whole and
// each refusal names the file.
#include <unistd.h>

#include "case/plots/data_files.h"
#include "case/tables/table_store.h"
#include "engine/base/input_file.h"
#include "job_test_support.h"
#include "tests/support/address_space_limit.h"

namespace solvarion::casetest {
namespace {

namespace fs = std::filesystem;

// A file of SIZE bytes that takes no room on disk: zeros, one line without
// an end.
void Sparse(const fs::path& path, std::uintmax_t size) {
  WriteText(path, "");
  fs::resize_file(path, size);
}

constexpr std::uintmax_t Gigabyte = std::uintmax_t{1} << 30;
// Under the size limit, far over the room the address space leaves.
constexpr std::uintmax_t Large = 200u << 20;
constexpr rlim_t Room = 96u << 20;

class BoundedReading : public CaseFixture {
 protected:
  void SetUp() override {
    CaseFixture::SetUp();
    FreshJob();
    if (testing::AddressSpaceLimit::MappedNow() == 0 || !testing::AddressSpaceCanBeLimited())
      GTEST_SKIP() << "no address space to limit";
  }
  void TearDown() override {
    FreshJob();
    CaseFixture::TearDown();
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // The refusal of a file too large, naming its KIND.
  std::string TooLarge(const std::string& kind = "a case") const {
    return "File too large: more than 268435456 bytes, more than " + kind + " can hold";
  }
};

TEST_F(BoundedReading, TheCaseOfTheWindowIsRefusedAtItsFirstLimit) {
  Sparse(dir_ / "huge.slc", Gigabyte);
  Sparse(dir_ / "large.slc", Large);
  struct Row {
    std::string name, shown;
  };
  const std::vector<Row> rows{
      {"huge.slc", "Error opening input file :" + Path("huge.slc") + "\r" + TooLarge()},
      {"large.slc", "Input line too long:\rLine 1: more than " + std::to_string(Channel::EndlessRecord) +
                        " characters (at most 1023)\r" + std::string(66, '\0') + "..."},
  };
  for (const Row& r : rows) {
    messages_->shown.clear();
    bool loaded = true;
    {
      testing::AddressSpaceLimit limit(Room);
      loaded = LOADCASE(Path(r.name), true);
    }
    EXPECT_FALSE(loaded) << r.name;
    ASSERT_FALSE(messages_->shown.empty()) << r.name;
    EXPECT_EQ(messages_->shown.front(), r.shown) << r.name;
  }
  // The error listing of the file too long holds its first 200 characters.
  const std::vector<std::string> listing = ReadLines(dir_ / ErrorListingFile);
  ASSERT_EQ(listing.size(), 1u);
  EXPECT_EQ(listing[0], std::string(200, '\0'));
}

TEST_F(BoundedReading, AJobIsRefusedAtItsFirstLimit) {
  WriteText(dir_ / "one.slc", DecayCase(0.5, 0.0, 2.0));
  Sparse(dir_ / "huge.slj", Gigabyte);
  Sparse(dir_ / "large.slj", Large);
  WriteText(dir_ / "long.slj", "$Solvarion Job\n " + std::string(1100, 'x') + "\n$Job List\nSTEP 1\nCASEFILE " +
                                   Path("one.slc") + "\n$End Job\n");
  const std::vector<std::pair<std::string, std::string>> rows{
      {"huge.slj", "Can't open jobfile \"" + Path("huge.slj") + "\"\r" + TooLarge("a job file")},
      {"large.slj", "Error loading jobfile \"" + Path("large.slj") + "\"\rLine 1 is too long: more than " +
                        std::to_string(Channel::EndlessRecord) + " characters (at most 1032)"},
      {"long.slj", "Error loading jobfile \"" + Path("long.slj") + "\"\rLine 2 is too long: 1101 characters (at most 1032)"},
  };
  for (const auto& [name, shown] : rows) {
    messages_->shown.clear();
    bool loaded = true;
    {
      testing::AddressSpaceLimit limit(Room);
      loaded = LOADJOB(Path(name), true);
    }
    EXPECT_FALSE(loaded) << name;
    ASSERT_EQ(messages_->shown.size(), 1u) << name;
    EXPECT_EQ(messages_->shown.front(), shown) << name;
  }
}

TEST_F(BoundedReading, TablesAndDataFilesAreRefusedAtTheirFirstLimit) {
  ASSERT_TRUE(Load(DecayCase(0.5, 0.0, 2.0)));
  Sparse(dir_ / "huge.csv", Gigabyte);
  Sparse(dir_ / "large.csv", Large);
  WriteText(dir_ / "long.csv", "TIME;TEMP\n0;" + std::string(1100, '1') + "\n1;300\n");
  const std::string endless = "Line 1 is too long: more than " + std::to_string(Channel::EndlessRecord) +
                              " characters (at most 1023)";
  const std::string wide = "Line 2 is too long: 1102 characters (at most 1023)";
  // As a table file and as a data file: each refusal names the kind read.
  struct Row {
    std::string name, why, dataWhy;
  };
  const std::vector<Row> rows{{"huge.csv", TooLarge("a table file"), TooLarge("a data file")},
                              {"large.csv", endless, endless},
                              {"long.csv", wide, wide}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TableSource source;
    std::string why;
    bool read = true;
    std::string file = r.name;
    std::string header;
    int ncol = 0, nrow = 0;
    messages_->shown.clear();
    bool analysed = true;
    {
      testing::AddressSpaceLimit limit(Room);
      read = ReadTableSource(Path(r.name), source, &why);
      analysed = ANALYZE_DF(file, header, ncol, nrow, false);
    }
    EXPECT_FALSE(read);
    EXPECT_EQ(why, r.why);
    EXPECT_FALSE(analysed);
    ASSERT_EQ(messages_->shown.size(), 1u);
    EXPECT_EQ(messages_->shown[0], r.name == "huge.csv" ? "Unable to open datafile: " + Path(r.name) + "\r" + r.dataWhy
                                                        : "Error reading datafile " + Path(r.name) + "\r" + r.dataWhy);
    EXPECT_EQ(ncol, -1);
  }
}

}  // namespace
}  // namespace solvarion::casetest
