// File channels: line ends, bytes as they stand, failures that must not be
// reported as success.
#include "engine/base/channels.h"
#include "tests/support/file_size_limit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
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
  std::string file(const std::string& name) const { return (dir / name).string(); }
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

// Records of every length against the stream's buffer: lines that straddle
// buffer refills, records longer than the kept limit (cut, the rest of the
// record skipped), NUL bytes and CRs inside a line, the byte-order mark only
// before the first line, and a last record without its line end.
TEST_F(ChannelsTest, LinesOfEveryLengthReadTheSameWhereverTheBufferEnds) {
  const std::size_t limit = Channel::RecordLimit;
  std::vector<std::string> records;
  records.push_back("\xEF\xBB\xBF$TITLE");
  for (std::size_t n : {0u, 1u, 17u, 1023u, 1024u, 1025u, 4095u, 4096u, 4097u, 9000u, 70000u}) {
    std::string r;
    for (std::size_t k = 0; k < n; ++k) r += static_cast<char>('A' + k % 26);
    records.push_back(r);
    records.push_back(r + "\r");  // a CRLF record of the same length
  }
  records.push_back(std::string("NUL\0INSIDE\rAND CR", 18));
  records.push_back("\xEF\xBB\xBFNOT FIRST");
  records.push_back("LAST WITHOUT END\r");
  std::string text;
  for (std::size_t k = 0; k < records.size(); ++k) text += records[k] + (k + 1 < records.size() ? "\n" : "");
  const std::string path = file("lengths.dat");
  std::ofstream(path, std::ios::binary) << text;

  // What each record must read as.
  std::vector<std::string> expected;
  for (std::size_t k = 0; k < records.size(); ++k) {
    std::string r = records[k].substr(0, limit);
    if (k == 0) r.erase(0, 3);
    if (k + 1 < records.size() && !r.empty() && r.back() == '\r') r.pop_back();
    expected.push_back(r);
  }
  Channel ch;
  ASSERT_TRUE(ch.open(path, true));
  std::vector<std::string> lines;
  std::string line;
  while (ch.readLine(line)) lines.push_back(line);
  EXPECT_FALSE(ch.interrupted());
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(lines[k], expected[k]) << "record " << k;
  // After a rewind the mark is dropped again.
  ch.rewind();
  ASSERT_TRUE(ch.readLine(line));
  EXPECT_EQ(line, "$TITLE");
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

  {
    // A full disk: the file may not grow past 4 kB.
    Channel full;
    ASSERT_TRUE(full.open(file("full.res"), false));
    testing::FileSizeLimit limit(4096);
    for (int k = 0; k < 2000; ++k) full.writeLine("a line that the full disk never takes");
    EXPECT_FALSE(full.close());
    EXPECT_TRUE(full.failed());
    EXPECT_EQ(full.error(), EFBIG);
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
  // Units asked for the first time from several threads at once are still
  // one object each, small unit numbers and large ones alike.
  for (int unit : {37, 63, 64, 1000}) {
    std::vector<Channel*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < seen.size(); ++k) threads.emplace_back([&seen, k, unit] { seen[k] = &CH(unit); });
    for (std::thread& t : threads) t.join();
    for (Channel* c : seen) EXPECT_EQ(c, &CH(unit)) << unit;
  }
}

// Nothing but a regular file is written: a FIFO would hold the open for
// ever (it waits for a reader), a device or a folder is no result file.
// Every way of opening for writing refuses them, and tells why.
TEST_F(ChannelsTest, OnlyRegularFilesAreWritten) {
  const std::string fifo = file("pipe.res");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A reader that takes nothing: an open that wrongly succeeds writes into
  // the pipe instead of waiting, and the test sees it.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  fs::create_directories(file("folder.res"));
  fs::create_symlink(fifo, file("link.res"));
  const struct {
    std::string path;
    int code;
  } targets[] = {{fifo, NotRegularFileCode},
                 {"/dev/null", NotRegularFileCode},
                 {file("folder.res"), EISDIR}};
  const struct {
    const char* how;
    std::function<bool(Channel&, const std::string&)> open;
  } opens[] = {
      {"open", [](Channel& c, const std::string& p) { return c.open(p, false); }},
      {"replacing", [](Channel& c, const std::string& p) { return c.openReplacing(p); }},
      {"through a link", [](Channel& c, const std::string& p) { return c.openReplacing(p, {.followLink = true}); }},
      {"append", [](Channel& c, const std::string& p) { return c.openAppend(p); }},
  };
  for (const auto& t : targets) {
    for (const auto& o : opens) {
      Channel ch;
      errno = 0;
      EXPECT_FALSE(o.open(ch, t.path)) << o.how << " " << t.path;
      EXPECT_EQ(errno, t.code) << o.how << " " << t.path;
    }
  }
  // A link to the FIFO, followed as the user's files follow links.
  Channel linked;
  EXPECT_FALSE(linked.openReplacing(file("link.res"), {.followLink = true}));
  EXPECT_EQ(FileErrorText(NotRegularFileCode), "Not a regular file (a folder, a pipe or a device)");
  char byte;
  EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing reached the pipe";
  ::close(reader);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_symlink(file("link.res")));
}

// A name near the limit of one name still gets its temporary file: the
// temporary name is shortened, not the target's.
TEST_F(ChannelsTest, NamesNearTheNameLimitAreReplaced) {
  const std::string name = file(std::string(FileNameLimit - 4, 'n') + ".res");
  Channel ch;
  ASSERT_TRUE(ch.openReplacing(name)) << FileErrorText(errno);
  EXPECT_TRUE(ch.writeLine("whole"));
  EXPECT_TRUE(ch.close());
  EXPECT_EQ(Contents(name), "whole\n");
  // One character past the limit is the system's refusal, which says the limit.
  Channel over;
  EXPECT_FALSE(over.openReplacing(file(std::string(FileNameLimit + 1, 'n'))));
  EXPECT_EQ(FileErrorText(errno), "File name too long (at most 255 characters in one name)");
}

}  // namespace
}  // namespace solvarion
