// The template walk: every push button of every page and dialog template
// reaches a handler, or is one that deliberately has none (a hidden button
// reached through keys, or a button of a modal dialog whose id is the exit
// code its caller reads). A button without a handler never ends a page.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "../editors/editor_test_support.h"
#include "app/dialogs/dialog_layer.h"
#include "app/dialogs/dialog_table.h"
#include "app/window/shell.h"
#include "app_test_support.h"
#include "case/case_edit.h"

using namespace solvarion::ui;

namespace {

class ButtonHandlers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("buttons", saved_, dir_)); }
  static void TearDownTestSuite() { apptest::StopProgram(saved_); }
  static inline std::filesystem::path dir_;
  static inline SettingsRecord saved_;
};

bool HasClickHandler(const ControlRecord& c) {
  const auto h = c.handlers.find(dlg_click);
  return h != c.handlers.end() && h->second;
}

// Buttons of the main window, the pages and the librarians (the dialogs that
// live as windows) that deliberately have no handler: hidden buttons whose
// work arrives through keys or a direct call.
const std::map<int, std::set<int>> InertHiddenButtons = {
    {101, {30017, 30031, 4, 5, 30047}},  // zoom and view keys; the job load of the recent-file list
    {107, {1400, 30024}},                // Ctrl+F and F3 on the Text Output page
    {140, {1417, 1273}},                 // Paste and Extract belong to the Table Editor dialog
};

// Buttons of modal dialogs without a handler: their id is the exit code
// that the dialog's caller reads.
const std::map<int, std::set<int>> ExitButtons = {
    {103, {1}},     {113, {1, 2, 4}},   {114, {1, 2}},    {115, {1, 2}},       {116, {1, 2}},  {119, {1, 2}},
    {120, {1, 2}},  {132, {1, 2}},      {135, {2}},       {136, {1, 2}},       {144, {1, 2, 3}}, {146, {1, 2}},
    {148, {1, 2}},  {149, {1, 2}},      {150, {1, 2}},    {151, {1, 2}},       {152, {2}},     {155, {1, 2}},
    {161, {1, 2}},  {163, {2, 6, 7, 10}}, {164, {2}},     {165, {2}},          {171, {2}},     {178, {1, 2, 3, 4}},
    {179, {2, 30018}}, {180, {2, 30018}}, {183, {1, 2}},
};

}  // namespace

TEST_F(ButtonHandlers, EveryButtonOfEveryTemplateHasAHandlerOrIsDeliberatelyInert) {
  std::vector<std::string> unserved;
  for (int t : TemplateIds) {
    DialogObject* d = DialogTable.find(t);
    ASSERT_NE(d, nullptr) << t;
    // Pages, librarians and the main window live as windows from the start;
    // the other dialogs run modally when they are needed.
    const bool lasting = d->window() != nullptr;
    for (const ControlRecord& c : d->controls) {
      if (c.cls != ControlClass::PushButton || HasClickHandler(c)) continue;
      const auto& allowed = lasting ? InertHiddenButtons : ExitButtons;
      const auto it = allowed.find(t);
      const bool deliberate = it != allowed.end() && it->second.count(c.id) && (!lasting || c.hidden);
      if (!deliberate) unserved.push_back(std::to_string(t) + "/" + std::to_string(c.id) + " \"" + c.text + "\"");
    }
  }
  EXPECT_EQ(unserved, std::vector<std::string>{});
}

// Every button of every page, pressed on a fresh case with nothing selected,
// leaves its page in place: it acts, says why it cannot, or does nothing.
TEST_F(ButtonHandlers, NoButtonEndsItsPage) {
  for (int page : PageTemplates) {
    DialogObject& d = DialogTable[page];
    for (const ControlRecord& c : std::vector<ControlRecord>(d.controls)) {
      if (c.cls != ControlClass::PushButton) continue;
      if (page == 154 && (c.id == 1046 || c.id == 1055)) continue;  // a new job, a job run: not for this walk
      QWidget* const before = d.window();
      ASSERT_NE(before, nullptr) << page;
      auto port = edtest::Script();
      edtest::ModalDriver answer({});  // every dialog a button opens is cancelled
      SetFileChooser([](bool, QWidget*, const std::string&, const std::string&, const std::string&) {
        return std::string();
      });
      DLGSENDEVENT(d, c.id, dlg_click);
      apptest::Spin(5);
      EXPECT_EQ(d.window(), before) << "page " << page << " button " << c.id << " \"" << c.text << "\"";
      if (!d.window()) DLGMODELESS(d, 0, MainDialog().widget(1011));
    }
  }
  SetFileChooser({});
  for (auto& f : solvarion::LibrarianOpen) f = false;
  for (int id : {121, 122, 123, 145, 147, 166, 169, 170, 172, 173, 177})
    if (QWidget* w = DialogTable[id].window()) w->hide();
}

// The buttons that used to end their page: Copy of the Symbolic Constants,
// Save Formula of the Concentrations, Comment of the Tabular Data.
TEST_F(ButtonHandlers, FormerlyPageEndingButtonsKeepTheirPage) {
  for (auto [page, id] : {std::pair{141, 30025}, std::pair{109, 1074}, std::pair{140, 1075}}) {
    DialogObject& d = DialogTable[page];
    QWidget* const before = d.window();
    auto port = edtest::Script();
    edtest::ModalDriver answer({edtest::Press(2)});
    DLGSENDEVENT(d, id, dlg_click);
    EXPECT_NE(before, nullptr) << page;
    EXPECT_EQ(d.window(), before) << page;
    EXPECT_EQ(port->shown, std::vector<std::string>{}) << page;
  }
  // Comment of the Tabular Data page opens the comment editor of its section.
  std::string title;
  edtest::ModalDriver comment({[&](DialogObject& dlg) {
    title = edtest::Text(dlg, 1280);
    DLGSENDEVENT(dlg, 2, dlg_click);
  }});
  DLGSENDEVENT(DialogTable[140], 1075, dlg_click);
  EXPECT_EQ(title, "Comments for Tabular Data");
}

// A page button that has no handler answers, and its page stays.
TEST_F(ButtonHandlers, AnUnservedPageButtonAnswersAndStays) {
  DialogObject& d = DialogTable[140];
  QWidget* const before = d.window();
  auto port = apptest::Record();
  DLGSENDEVENT(d, 1417, dlg_click);
  EXPECT_NE(before, nullptr);
  EXPECT_EQ(d.window(), before);
  EXPECT_EQ(port->shown, std::vector<std::string>{"Not yet programmed"});
}
