// The README's walkthrough case (examples/first-case.slc): it runs, its
// save file holds the end concentrations the README quotes, and they keep
// the two balances the radiolysis of water must keep: every reducing
// equivalent made by the pulse has an oxidizing partner, and charge.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "../support/c_numbers.h"
#include "engine/base/common.h"
#include "engine/run/initglob.h"
#include "engine/run/run_driver.h"
#include "engine/run/run_protocol.h"
#include "tests/engine/driver_test_util.h"

namespace solvarion {
namespace {

namespace fs = std::filesystem;

class FirstCase : public testing::DriverFixture {
 protected:
  void TearDown() override {
    CLEANUP();
    INITGLOB();
    DriverFixture::TearDown();
  }
  // The "CON(name) = value" lines of a save file.
  std::map<std::string, double> SavedConcentrations(const std::string& path) {
    std::map<std::string, double> con;
    for (const std::string& line : Lines(path)) {
      if (line.rfind("CON(", 0) != 0) continue;
      const auto close = line.find(')');
      const auto eq = line.find('=');
      con[line.substr(4, close - 4)] = ctest::CNumber(line.substr(eq + 1));
    }
    return con;
  }
};

TEST_F(FirstCase, EndsWithTheQuotedProductsAndKeepsItsBalances) {
  fs::copy_file(fs::path(SOLVARION_EXAMPLES) / "first-case.slc", dir_ / "first-case.slc");
  BeginRun();
  const RunReport report = ExecuteRun({(dir_ / "first-case.slc").string()});
  ASSERT_EQ(report.end, RunEnd::Completed);
  ASSERT_TRUE(fs::exists(dir_ / "first-case.tbl"));
  auto con = SavedConcentrations((dir_ / "first-case.sav").string());
  ASSERT_EQ(con.size(), 8u);
  // The figures the README quotes for 100 us (micromol/L, three digits).
  EXPECT_NEAR(con["H2"] * 1e6, 2.39, 0.005);
  EXPECT_NEAR(con["H2O2"] * 1e6, 2.26, 0.005);
  EXPECT_NEAR(con["OH"] * 1e6, 0.55, 0.005);
  // Water splits into equal reducing (e-, H, H2) and oxidizing (OH, H2O2)
  // equivalents: 2.6 + 0.6 + 2 x 0.45 = 2.7 + 2 x 0.7, and every reaction
  // keeps the difference.
  const double reducing = con["e[-]"] + con["H"] + 2 * con["H2"];
  const double oxidizing = con["OH"] + 2 * con["H2O2"];
  EXPECT_NEAR(reducing, oxidizing, 1e-4 * oxidizing);
  // Charge: H+ is made as often as the electron, and both start at pH 7.
  EXPECT_NEAR(con["H[+]"], con["OH[-]"] + con["e[-]"], 1e-4 * con["H[+]"]);
}

}  // namespace
}  // namespace solvarion
