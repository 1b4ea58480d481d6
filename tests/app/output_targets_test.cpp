// Output names that are no regular files, as a user meets them in the
// window: Go, Save case as, Save job and the table export onto a FIFO each
// end at once with a message that names the file; the FIFO stays as it was
// and the window goes on answering.
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/app/app_test_support.h"
#include "app/commands/file_dialogs.h"
#include "app/dialogs/dialog_layer.h"
#include "app/services/services.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "engine/base/common.h"
#include "runs/run_command.h"

using namespace solvarion::ui;
namespace sv = solvarion;
namespace fs = std::filesystem;

namespace {

constexpr const char* NotRegular = "Not a regular file (a folder, a pipe or a device)";

constexpr const char* TableCase =
    "$IDENTIFICATION\nA decay with a temperature table\n$CHEMICAL REACTIONS\nRE1: A = B; A=0.5\n"
    "$CONCENTRATIONS\nCON(A)=1.0\n$INTEGRATION\nTEND=2\n$GRAPHICS\nPE1: A\n"
    "$TABULAR\nTABLE TIME TEMP\n0 300\n10 310\n$END DATA\n";

class OutputTargets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("outputtargets", saved_, dir_)); }
  static void TearDownTestSuite() {
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void SetUp() override {
    port_ = apptest::Record();
    folder_ = apptest::TempDir("outputtargets_case");
    // A hang here (an open that waits for a reader) ends the test program
    // instead of holding the suite.
    ::alarm(120);
  }
  void TearDown() override {
    ::alarm(0);
    SetFileChooser({});
    CaseChanged = false;
  }
  static void Choose(const fs::path& p) {
    SetFileChooser([p](bool, QWidget*, const std::string&, const std::string&, const std::string&) { return p.string(); });
  }
  // Loads the case as the user does: File, Load case.
  fs::path Load(const std::string& name) {
    const fs::path c = folder_ / name;
    std::ofstream(c, std::ios::binary) << TableCase;
    Choose(c);
    Trigger(MainDialog(), 30002);
    return c;
  }
  static void Trigger(DialogObject& dialog, int command) {
    QAction* item = DlgMenuAction(dialog, command);
    ASSERT_NE(item, nullptr) << command;
    item->trigger();
  }
  static void Press(DialogObject& dialog, int id) {
    auto* button = qobject_cast<QPushButton*>(dialog.widget(id));
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isEnabled()) << id;
    button->click();
  }
  fs::path Fifo(const std::string& name) {
    const fs::path p = folder_ / name;
    EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0) << p;
    return p;
  }
  bool Shown(const std::string& text) {
    std::lock_guard lock(port_->mutex);
    return std::find(port_->shown.begin(), port_->shown.end(), text) != port_->shown.end();
  }
  std::string AllShown() {
    std::lock_guard lock(port_->mutex);
    std::string all;
    for (const auto& s : port_->shown) all += s + "\n---\n";
    return all;
  }
  std::shared_ptr<apptest::RecordingPort> port_;
  fs::path folder_;
  static inline SettingsRecord saved_;
  static inline fs::path dir_;
};

TEST_F(OutputTargets, GoWithAFifoAtAnOutputNameEndsWithTheName) {
  // The report: refused before the run starts.
  const fs::path c = Load("fifo.slc");
  ASSERT_TRUE(CaseLoaded);
  const fs::path report = Fifo("fifo.res");
  Press(MainDialog(), 1013);
  ASSERT_TRUE(apptest::WaitForRun());
  EXPECT_TRUE(Shown("Unable to create reportfile: " + report.string() + "\r" + NotRegular)) << AllShown();
  EXPECT_TRUE(fs::is_fifo(report));
  fs::remove(report);

  // The graphics table: the run ends with its error block.
  const fs::path table = Fifo("fifo.tbl");
  Press(MainDialog(), 1013);
  ASSERT_TRUE(apptest::WaitForRun());
  EXPECT_FALSE(fs::exists(folder_ / "fifo.res")) << "a report was written beside a table that could not be";
  EXPECT_NE(AllShown().find(" " + table.string() + " IS NOT A REGULAR FILE"), std::string::npos) << AllShown();
  EXPECT_TRUE(fs::is_fifo(table));
  fs::remove(table);

  // The same case runs once the names are free again.
  Press(MainDialog(), 1013);
  ASSERT_TRUE(apptest::WaitForRun());
  EXPECT_TRUE(fs::is_regular_file(folder_ / "fifo.tbl"));
  (void)c;
}

TEST_F(OutputTargets, SavesAndTheExportRefuseAFifo) {
  Load("saves.slc");
  ASSERT_TRUE(CaseLoaded);
  // Save case as.
  const fs::path caseFifo = Fifo("other.slc");
  Choose(caseFifo);
  CaseChanged = true;
  Trigger(MainDialog(), 30005);
  EXPECT_TRUE(Shown("Error saving Solvarion Case " + caseFifo.string() + "\r" + NotRegular)) << AllShown();
  EXPECT_TRUE(fs::is_fifo(caseFifo));

  // The table export of the Tabular Data page.
  apptest::ShowTab(140);
  DLGPUTINT(DialogTable[140], 1499, 2, dlg_current);
  DLGSENDEVENT(DialogTable[140], 1499, dlg_selchange);
  const fs::path csv = Fifo("table.csv");
  Choose(csv);
  Press(DialogTable[140], 1260);
  EXPECT_TRUE(Shown("Unable to create file: " + csv.string() + "\r" + NotRegular)) << AllShown();
  EXPECT_TRUE(fs::is_fifo(csv));

  // Save job.
  const fs::path job = Fifo("steps.slj");
  JobState.JobChanged = true;
  Choose(job);
  Trigger(MainDialog(), 30046);
  EXPECT_TRUE(Shown("Error saving job file " + job.string() + "\r" + NotRegular)) << AllShown();
  EXPECT_TRUE(fs::is_fifo(job));
  JobState.JobChanged = false;
}

}  // namespace
