// Every file the program reads goes through the one open that takes only a
// regular file and never waits: a FIFO, a device or a folder at the name of
// a settings file, a job, a table, a library file or a case is refused at
// once with the one message.
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/services/settings_file.h"
#include "app_test_support.h"
#include "case/jobs/job_file.h"
#include "case/tables/table_store.h"
#include "editors/editor_frame.h"
#include "engine/base/channels.h"
#include "engine/base/input_file.h"

namespace sv = solvarion;
namespace fs = std::filesystem;

TEST(InputFiles, EveryReaderRefusesAFifoADeviceAndAFolderAtOnce) {
  apptest::App();
  auto port = apptest::Record();
  const fs::path dir = apptest::TempDir("inputfiles");
  const struct {
    const char* reader;
    std::function<bool(const std::string&)> read;  // true when it took the file
  } readers[] = {
      {"settings file", [](const std::string& p) { sv::ui::SettingsRecord s; return sv::ui::ReadSettingsFile(p, s); }},
      {"library file", [](const std::string& p) { std::vector<std::string> l; return sv::ui::ReadLibraryLines(p, l); }},
      {"table file", [](const std::string& p) { sv::TableSource t; return sv::ReadTableSource(p, t); }},
      {"job file", [](const std::string& p) { return sv::LOADJOB(p, true); }},
      {"engine channel", [](const std::string& p) { sv::Channel c; return c.open(p, true); }},
      {"input stream", [](const std::string& p) { return sv::InputFile(p).is_open(); }},
  };
  for (const std::string kind : {"fifo", "device", "folder"}) {
    const fs::path path = dir / ("input." + kind);
    if (kind == "fifo") {
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    }
    if (kind == "device") fs::create_symlink("/dev/zero", path);
    if (kind == "folder") fs::create_directory(path);
    for (const auto& r : readers) {
      auto done = std::async(std::launch::async, r.read, path.string());
      if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << r.reader << " waits on a " << kind;
        // A writer that comes and goes lets the waiting open end.
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
      }
      EXPECT_FALSE(done.get()) << r.reader << " " << kind;
    }
    sv::InputFile refused(path.string());
    EXPECT_EQ(sv::FileErrorText(refused.problem()), "Not a regular file (a folder, a pipe or a device)") << kind;
  }
}
