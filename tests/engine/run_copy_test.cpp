// A changed case is run from a copy beside the user's file: the copy's
// outputs must not replace the file it is a copy of, as they would not
// replace the case run itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/file_names.h"
#include "engine/run/run_driver.h"

namespace solvarion {
namespace {

struct RunCopyOfReset {
  ~RunCopyOfReset() { RunCopyOf.clear(); }
};

TEST(RunCopy, ASaveFileNamingTheCaseTheCopyStandsForIsRefused) {
  const auto dir = std::filesystem::temp_directory_path() / ("solvarion-run-copy-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const RunCopyOfReset reset;
  const std::string user = (dir / "x0.slc").string(), copy = (dir / "x0.tmp").string();
  const std::string text =
      "$CHEMICAL REACTIONS\nRE1: A = B; A=1\n$CONCENTRATIONS\nCON(A) = 1\n$INTEGRATION\nTEND = 1\n"
      "$OUTPUTCONTROL\nSAVE x0.slc\n$ENDDATA\n";
  std::ofstream(user) << text;
  std::ofstream(copy) << text;
  for (const bool ofTheUsersFile : {false, true}) {
    SCOPED_TRACE(ofTheUsersFile);
    RunCopyOf = ofTheUsersFile ? user : std::string();
    TranslateCase(copy);
    EXPECT_EQ(ErrorText.find("SAVE FILE WOULD REPLACE THE CASE FILE") != std::string::npos, ofTheUsersFile) << ErrorText;
    CH(INPUT).close();
  }
  RunCopyOf.clear();
  // The user's own file run as it stands is refused as ever.
  TranslateCase(user);
  EXPECT_NE(ErrorText.find("SAVE FILE WOULD REPLACE THE CASE FILE"), std::string::npos) << ErrorText;
  CH(INPUT).close();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace solvarion
