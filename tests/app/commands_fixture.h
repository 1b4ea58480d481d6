// The fixture of the command tests: the dialog objects of the main window and
// its pages without windows, a log file in a fresh folder, and the helpers
// that read the objects' values.
#pragma once
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QStatusBar>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/bindings/bindings.h"
#include "app/commands/accelerators.h"
#include "app/commands/dispatcher.h"
#include "app/commands/page_events.h"
#include "app/commands/tab_switch.h"
#include "app/dialogs/dialog_values.h"
#include "app/pages/page_transfer.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/viewer/report_viewer.h"
#include "app/window/fonts.h"
#include "app/window/shell.h"
#include "app/window/startup_log.h"
#include "app/window/status_toolbar.h"
#include "app_test_support.h"
#include "engine/base/channels.h"
#include "engine/base/common.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;
using solvarion::Trim;

namespace commandstest {

using apptest::ReadAll;

// Splits at "\n" only: the file is read as binary, so a "\r" before it stays in the line. A
// newline at the end of the file adds no empty last entry, and a file that cannot be opened gives
// an empty list.
inline std::vector<std::string> Lines(const fs::path& p) {
  std::vector<std::string> out;
  std::ifstream in(p, std::ios::binary);
  std::string l;
  while (std::getline(in, l)) out.push_back(l);
  return out;
}

// KIND names the property read or the number of an item: TextTabTitle passes 6 for the title of
// the sixth tab.
inline std::string Text(DialogObject& d, int id, int kind = dlg_default) {
  std::string t;
  DLGREADTEXT(d, id, t, kind);
  return t;
}

inline bool Flag(DialogObject& d, int id, int kind = dlg_default) {
  bool v = false;
  DLGREADLOGICAL(d, id, v, kind);
  return v;
}

inline int Int(DialogObject& d, int id, int kind) {
  int v = 0;
  DLGREADINT(d, id, v, kind);
  return v;
}

inline bool Contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// The dialog objects of the main window and its pages, without windows: the
// commands work on the values the objects hold.
class Commands : public ::testing::Test {
 protected:
  // The dialog objects are global and outlive a test. A page is loaded once and then keeps what an
  // earlier test left in its fields; only the values set here start afresh, so a test fills in
  // itself the fields it relies on.
  void SetUp() override {
    apptest::App();
    port = apptest::Record();
    dir = apptest::TempDir("commands");
    for (int id : {101, 103, 105, 106, 107, 109, 111, 112, 116, 117, 118, 124, 137, 138, 140, 141, 142, 143, 154})
      if (!DialogTable[id].loaded()) {
        ASSERT_TRUE(DLGLOAD(id, DialogTable[id])) << id;
      }
    DialogObject& main = MainDialog();
    DLGPUTINT(main, 1011, 15, dlg_itemcount);
    // Tab items count from 1, the arrays from 0: i = 5 fills tab 6.
    for (int i = 0; i < 15; ++i) {
      TabIndex[static_cast<std::size_t>(i)] = i + 1;
      DLGPUTTEXT(main, 1011, TabTexts[static_cast<std::size_t>(i)], i + 1);
      DLGPUTINT(main, 1011, PageTemplates[static_cast<std::size_t>(i)], i + 1);
    }
    ModulePaths.ProgramFolder = dir.string() + "/";
    ModulePaths.LogFile = (dir / "Solvarion.log").string();
    ModulePaths.SettingsFile = (dir / "Solvarion.ini").string();
    ASSERT_TRUE(sv::CH(LogUnit).open(ModulePaths.LogFile, false));
    sv::RunActive = false;
    sv::StopRequest = false;
    CaseLoaded = CaseChanged = JobState.JobChanged = false;
    CaseName = "Untitled";
    JobName.clear();
    CurrentTab = 0;
    ShownTextEditable = false;
    SaveButtonTip.clear();
    sv::RunParameters = sv::RunParametersRecord{};
  }
  void TearDown() override {
    sv::CH(LogUnit).close();
    sv::RunActive = false;
    // Takes out the save functions a test put in, or the Exit of a later test would still call
    // them.
    SetExitSaveCommands(nullptr, nullptr);
    CaseLoaded = CaseChanged = JobState.JobChanged = false;
    sv::ClearJob();
    // A typed time sets this flag, and the tab switch of a later test would then fit the job to
    // times that test never edited.
    TimesEdited = false;
  }
  // A click of the main window with the case label showing LABEL.
  void Click(int id, const std::string& label = "Untitled") {
    // The label is written before the click because commands take the case's name from it.
    DLGPUTTEXT(MainDialog(), 1006, label);
    SOLVARIONAPPLY_SUB(MainDialog(), id, dlg_click);
  }
  void Event(int page, int id, int kind) { SOLVARIONAPPLY_SUB(DialogTable[page], id, kind); }
  // Types TEXT into field ID of PAGE.
  void Type(int page, int id, const std::string& text) {
    // Sends the change event only. A test of what happens when the field is left must send
    // dlg_focusout itself.
    DLGPUTTEXT(DialogTable[page], id, text);
    Event(page, id, dlg_change);
  }
  std::string Field(int page, int id) { return Text(DialogTable[page], id); }
  std::string TextTabTitle() { return Text(MainDialog(), 1011, 6); }
  fs::path WriteCase(const std::string& name) {
    fs::path p = dir / name;
    std::ofstream(p) << "$Identification\nCASE: test\n$End data\n";
    return p;
  }

  std::shared_ptr<apptest::RecordingPort> port;
  fs::path dir;
};

// SetUp does not reset these three, so a test sets the ones it reads before its first save.
inline bool g_saveWorks = false;
inline int g_caseSaves = 0, g_jobSaves = 0;
// Stands for a save that was done or, with g_saveWorks false, for one cancelled or failed: the
// call is counted but the changed mark stays.
inline void FakeCaseSave(DialogObject&, int id, int) {
  ++g_caseSaves;
  if (g_saveWorks && id == 30005) CaseChanged = false;
}
inline void FakeJobSave(DialogObject&, int id, int) {
  ++g_jobSaves;
  if (g_saveWorks && id == 30046) JobState.JobChanged = false;
}

}  // namespace commandstest
