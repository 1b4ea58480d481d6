// The fixture of the page transfer tests: the tab pages with what start-up
// puts into them, an empty case shown, and the pages' controls read back.
#pragma once
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPixmap>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/commands/tab_switch.h"
#include "app/dialogs/dialog_layer.h"
#include "app/pages/page_transfer.h"
#include "app/services/services.h"
#include "app/window/shell.h"
#include "app_test_support.h"
#include "case/case_document.h"
#include "case/case_files.h"
#include "engine/base/common.h"
#include "engine/input/isotope_reader.h"
#include "engine/input/translation.h"
#include "engine/run/initglob.h"
#include "engine/run/run_driver.h"

using namespace solvarion::ui;
namespace sv = solvarion;

namespace pagetest {

// Pages live in the shared DialogTable, so one loaded by an earlier test is returned as it was
// left; DLGLOAD runs only for a page not yet loaded. The helpers below can therefore be called in
// any order.
inline DialogObject& Loaded(int id) {
  DialogObject& d = DialogTable[id];
  if (!d.loaded()) DLGLOAD(id, d);
  return d;
}

inline const ControlRecord& Ctl(int page, int id) {
  // An unknown id yields null; throwing here fails the test with both numbers instead of
  // dereferencing null in Text, Visible and the others.
  const ControlRecord* c = Loaded(page).control(id);
  if (!c) throw std::runtime_error("no control " + std::to_string(id) + " on " + std::to_string(page));
  return *c;
}
inline std::string Text(int page, int id) { return Ctl(page, id).text; }
// The items of a list as the dialog layer reads them (a list may read them
// from the program's store instead of holding them).
inline std::vector<std::string> Items(int page, int id) {
  const ControlRecord& c = Ctl(page, id);
  if (c.cls == ControlClass::Tab) return c.items;
  std::vector<std::string> items;
  // Items count from 1, so the loop includes the count itself; a count of 0 gives an empty vector.
  for (int n = 1; n <= ListItemCount(c); ++n) items.push_back(ListItemText(c, n));
  return items;
}
inline bool Visible(int page, int id) { return Ctl(page, id).visible; }
inline bool Enabled(int page, int id) { return Ctl(page, id).enabled; }
// For a check box this is 1 when ticked and 0 when not; for a choice such as 1119 it is the chosen
// item's number, from 1.
inline int Current(int page, int id) { return Ctl(page, id).current; }
inline void Type(int page, int id, const std::string& text) { DLGPUTTEXT(Loaded(page), id, text); }
inline void Tick(int page, int id, bool on) { DLGPUTLOGICAL(Loaded(page), id, on, dlg_current); }

inline std::string Example(const std::string& name) { return std::string(SOLVARION_EXAMPLES) + "/" + name; }

// The pages with what start-up puts into them.
class PageTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    apptest::App();
    port = apptest::Record();
    for (int t : {101, 105, 106, 107, 109, 111, 112, 117, 118, 137, 138, 140, 141, 142, 143, 144, 145, 147, 154})
      Loaded(t);
    DialogObject& main = Loaded(101);
    // The item count goes in before the texts, which are then addressed by item number:
    // TabTexts[0] becomes item 1, TabTexts[14] item 15.
    DLGPUTINT(main, 1011, 15, dlg_itemcount);
    for (int i = 0; i < 15; ++i) DLGPUTTEXT(main, 1011, TabTexts[i], i + 1);
    for (int i = 0; i < 15; ++i) TabIndex[i] = i + 1;
    DLGPUTINT(Loaded(111), 1119, 3, dlg_itemcount);
    DLGPUTTEXT(Loaded(111), 1119, "Standard", 1);
    DLGPUTTEXT(Loaded(111), 1119, "Numerical", 2);
    DLGPUTTEXT(Loaded(111), 1119, "Ignore exchange equations", 3);
    DLGPUTINT(Loaded(118), 1513, 3, dlg_itemcount);
    DLGPUTTEXT(Loaded(118), 1513, "J / (K x mol)", 1);
    DLGPUTTEXT(Loaded(118), 1513, "kcal / (K x mol)", 2);
    DLGPUTTEXT(Loaded(118), 1513, "User defined", 3);
    // These globals and controls outlive a test, so each SetUp puts them back before the empty
    // case is shown.
    CurrentTab = 0;
    solvarion::ClearJob();
    CurrentTable = 0;
    DLGPUTINT(Loaded(143), 1218, 0, dlg_position);
    Tick(140, 1502, false);
    Tick(140, 1501, true);
    EmptyCase();
  }

  // A new empty case on the pages.
  void EmptyCase() {
    // The old case is dropped before the globals and defaults are set, and SHOW_PARAMETERS comes
    // after them because it shows their values. Clearing the port last leaves a test only its own
    // messages.
    sv::CLEANUP();
    sv::ReleaseWindowCaseLists();
    sv::INITGLOB();
    sv::DEFAULT_VALUES();
    SHOW_PARAMETERS();
    port->shown.clear();
  }

  // Reading empties the port: a second call returns only messages that arrived since the first.
  std::vector<std::string> Messages() {
    std::vector<std::string> m;
    for (auto& s : port->shown) m.push_back(sv::Trim(s));
    port->shown.clear();
    return m;
  }

  std::shared_ptr<apptest::RecordingPort> port;
};

}  // namespace pagetest
