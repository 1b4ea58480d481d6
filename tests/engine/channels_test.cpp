// File channels: line ends, bytes as they stand, failures that must not be
// reported as success.
#include "engine/base/channels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace solvarion {
namespace {

namespace fs = std::filesystem;

class ChannelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("solvarion_channels_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string file(const char* name) const { return (dir / name).string(); }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
  }
  fs::path dir;
};

TEST_F(ChannelsTest, ReadsLfAndCrlfLinesAndALastLineWithoutEnd) {
  std::string path = file("in.dat");
  std::ofstream(path, std::ios::binary) << "A=1\r\nB=2\n\r\nC\rD\n\xE9t\xE9";
  Channel ch;
  ASSERT_TRUE(ch.open(path, true));
  std::vector<std::string> lines;
  std::string line;
  while (ch.readLine(line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"A=1", "B=2", "", "C\rD", "\xE9t\xE9"}));
  ch.rewind();
  ASSERT_TRUE(ch.readLine(line));
  EXPECT_EQ(line, "A=1");
  EXPECT_TRUE(ch.close());
  EXPECT_FALSE(ch.readLine(line));
}

TEST_F(ChannelsTest, WritesFormattedRecordsAndAppends) {
  std::string path = file("out.res");
  Channel ch;
  ASSERT_TRUE(ch.open(path, false));
  EXPECT_TRUE(ch.write("(/,' SOLVARION ERROR STOP:')"));
  EXPECT_TRUE(ch.write("(1X,A,T35,'=',I11)", {"N", 3}));
  EXPECT_TRUE(ch.writeLine(std::string("x\0y", 3)));
  EXPECT_TRUE(ch.close());
  EXPECT_FALSE(ch.failed());
  const std::string expected = std::string("\n SOLVARION ERROR STOP:\n N                                =          3\n") +
                               std::string("x\0y\n", 4);
  EXPECT_EQ(Contents(path), expected);
  ASSERT_TRUE(ch.openAppend(path));
  EXPECT_TRUE(ch.writeLine("more"));
  EXPECT_TRUE(ch.close());
  EXPECT_EQ(Contents(path).substr(expected.size()), "more\n");
}

TEST_F(ChannelsTest, FailuresAreRecordedAndReportedByClose) {
  Channel closed;
  EXPECT_FALSE(closed.writeLine("lost"));
  EXPECT_TRUE(closed.failed());

  Channel missing;
  EXPECT_FALSE(missing.open(file("no/such/folder/x.res"), false));
  EXPECT_FALSE(missing.isOpen());

  if (fs::exists("/dev/full")) {
    Channel full;
    ASSERT_TRUE(full.open("/dev/full", false));
    for (int k = 0; k < 2000; ++k) full.writeLine("a line that the full device never takes");
    EXPECT_FALSE(full.close());
    EXPECT_TRUE(full.failed());
  }

  Channel reading;
  std::string path = file("r.dat");
  std::ofstream(path) << "x\n";
  ASSERT_TRUE(reading.open(path, true));
  reading.writeLine("not on a read channel");
  EXPECT_FALSE(reading.close());
}

TEST_F(ChannelsTest, UnitsAreStableObjects) {
  EXPECT_EQ(&CH(OUTPUT), &CH(13));
  EXPECT_NE(&CH(OUTPUT), &CH(INPUT));
  std::string path = file("unit.dat");
  ASSERT_TRUE(CH(SAVE_CHANNEL).open(path, false));
  CH(SAVE_CHANNEL).write("(A)", {"*** SAVE"});
  EXPECT_TRUE(CH(SAVE_CHANNEL).close());
  EXPECT_EQ(Contents(path), "*** SAVE\n");
}

}  // namespace
}  // namespace solvarion
