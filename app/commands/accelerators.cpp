// The page-specific work of the accelerator keys.
#include "app/commands/accelerators.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <string>

#include "app/commands/dispatcher.h"
#include "app/services/clipboard_files.h"
#include "app/services/registry.h"
#include "app/services/services.h"
#include "app/viewer/report_viewer.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "engine/base/common.h"

namespace solvarion::ui {

namespace {

constexpr std::size_t CopyLimit = 64000;

int Shown() { return CurrentTab; }

// Whether the reaction list holds a reaction (its placeholder else): the
// numbers of removed reactions stay counted as free ones.
int ShownReactions() {
  const int last = ReactionList.allocated() ? std::min(ReactionCount, ReactionList.ubound()) : 0;
  for (int i = 1; i <= last; ++i)
    if (ReactionList(i).find_first_not_of(' ') != std::string::npos) return 1;
  return 0;
}

// The list pages of the selection keys: page, list, and the number of
// entries of the case document that must be above zero.
struct ListPage {
  int page;
  int list;
  int (*count)();
};

const ListPage* ListPageShown() {
  static const ListPage pages[] = {
      {105, 1012, ShownReactions},
      {109, 1017, [] { return RunParameters.ConcentrationLineCount; }},
      {106, 1018, [] { return RunParameters.GValueLineCount; }},
      {143, 1063, [] { return PlotExpressionCount; }},
      {138, 1113, [] { return RunParameters.RPCount; }},
      {141, 1121, [] { return RunParameters.SymbolCount; }},
      {142, 1120, [] { return RunParameters.ExchangeLineCount; }},
  };
  for (const ListPage& p : pages)
    if (Shown() == TabOf(p.page)) return &p;
  return nullptr;
}

void SelectAll(const ListPage& p) {
  DialogObject& page = DialogTable[p.page];
  if (p.count() <= 0) return;
  DlgSelectAllItems(page, p.list);
  // The page follows the new selection as after a click: its buttons and
  // the formula of the first line selected.
  DLGSENDEVENT(page, p.list, dlg_selchange);
  DLGPUTLOGICAL(page, 1070, true, dlg_enabled);
}

// The copy action of the list pages, the Identification page and the Text
// Output page; false on any other page.
bool Copy() {
  if (Shown() == TabOf(154)) {
    CopySelectedText(DialogTable[154], 1048);
    return true;
  }
  if (Shown() == TabOf(107)) {
    CopySelectedText(DialogTable[107], 1015);
    return true;
  }
  if (const ListPage* p = ListPageShown()) {
    CopySelectedEntries(DialogTable[p->page], p->list);
    return true;
  }
  return false;
}

// The Text Output view placed at line POSITION.
void ViewAt(int position) {
  DialogObject& page = DialogTable[107];
  DLGPUTINT(page, 1252, position, dlg_position);
  SCROLL_RESULT(page, 1252, 0);
}

void ToggleTableView() {
  DialogObject& page = DialogTable[140];
  bool table = false;
  DLGREADLOGICAL(page, 1501, table);
  if (table) DLGPUTLOGICAL(page, 1502, true);
  else DLGPUTLOGICAL(page, 1501, true);
  // Radio buttons of one group: the one put on turns the other off.
  DLGPUTLOGICAL(page, table ? 1501 : 1502, false);
  CallHandler("TABLE_EDITOR_SUB", page, 1501, dlg_click);
}

// True for an edit field (or the field of an editable box) that is not
// read-only. An editable box keeps the focus itself and hands the keys to
// its field.
bool TakesTyping(QObject* target) {
  if (auto* box = qobject_cast<QComboBox*>(target)) return box->isEditable();
  if (auto* line = qobject_cast<QLineEdit*>(target)) return !line->isReadOnly();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(target)) return !plain->isReadOnly();
  if (auto* rich = qobject_cast<QTextEdit*>(target)) return !rich->isReadOnly();
  return false;
}

}  // namespace

void CopySelectedText(DialogObject& dialog, int id) {
  std::string selected;
  QWidget* w = dialog.widget(id);
  if (auto* line = qobject_cast<QLineEdit*>(w)) {
    selected = line->selectedText().toLatin1().toStdString();
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
    selected = plain->textCursor().selectedText().replace(QChar(0x2029), "\r\n").toLatin1().toStdString();
  } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
    selected = rich->textCursor().selectedText().replace(QChar(0x2029), "\r\n").toLatin1().toStdString();
  }
  if (selected.size() > CopyLimit) selected.resize(CopyLimit);
  WRITETOCLIPBOARD(selected);
}

void CopySelectedEntries(DialogObject& dialog, int id) {
  std::string buffer;
  const ControlRecord* c = dialog.control(id);
  int n = 0;
  DLGREADINT(dialog, id, n, dlg_itemcount);
  for (int k = 1; k <= n; ++k) {
    int entry = 0;
    if (c && c->multiSelect) DLGREADINT(dialog, id, entry, k);
    else if (k == 1) DLGREADINT(dialog, id, entry, dlg_current);
    if (entry < 1) break;
    std::string text;
    DLGREADTEXT(dialog, id, text, entry);
    buffer = Trim(buffer) + Trim(text) + "\r\n";
    if (buffer.size() > CopyLimit) {
      buffer.resize(CopyLimit);
      break;
    }
  }
  WRITETOCLIPBOARD(buffer);
}

bool AccelKey(int command, AccelMessage message, bool shift) {
  DialogObject& main = MainDialog();
  const bool textPage = Shown() == TabOf(107);
  if (message == AccelMessage::SystemKeyDown) {
    // Alt+S saves the case under a name; Alt+C is the copy key.
    if (command == 30005) SOLVARIONCASEFILE(main, 30005, dlg_click);
    else if (command == 30025) Copy();
    return true;
  }
  if (message == AccelMessage::SystemChar) {
    if (command == 30023) {
      if (Shown() == TabOf(112)) CallHandler("GRAPHIC_DETAILS", main, 30023, dlg_click);
      else if (Shown() == TabOf(140)) ToggleTableView();
    }
    return true;
  }
  switch (command) {
    case 1:
      if (const ListPage* p = ListPageShown()) {
        SelectAll(*p);
        return true;
      }
      return false;
    case 1400:
      if (!textPage) return false;
      SEARCH_RESULT(DialogTable[107], 1400, dlg_click);
      return true;
    case 30018:
      SOLVARIONAPPLY_SUB(main, 30018, dlg_click);
      return true;
    case 30005:  // Ctrl+S: the shown result
      SOLVARIONAPPLY_SUB(main, 30028, dlg_click);
      return true;
    case 30024:
    case 30030:
      if (!textPage) return false;
      SEARCH_RESULT(DialogTable[107], shift ? 30030 : 30024, dlg_click);
      return true;
    case 1013:
      CallHandler("SOLVARIONGO", main, 1013, dlg_click);
      return true;
    case 30035:
      ViewAt(1);
      return true;
    case 30036: {
      int maximum = 0, page = 0;
      DLGREADINT(DialogTable[107], 1252, maximum, dlg_maximum);
      DLGREADINT(DialogTable[107], 1252, page, dlg_pagestep);
      ViewAt(std::max(1, maximum - page + 1));
      return true;
    }
    default:
      return true;
  }
}

bool AccelCharPressed(int command, QObject* target) {
  // Keys typed in a dialog of their own (an item dialog, a librarian) act on
  // that dialog only: the main window's keys are the main window's.
  if (auto* w = qobject_cast<QWidget*>(target); w && MainWindow() && w->window() != MainWindow()) return false;
  // Inside a field that takes typing, the field's own keys win: Ctrl+A
  // selects its text, Ctrl+Home and Ctrl+End move its cursor.
  if ((command == 1 || command == 30035 || command == 30036) && TakesTyping(target)) return false;
  const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
  const bool alt = mods & Qt::AltModifier;
  AccelMessage message = AccelMessage::KeyDown;
  switch (command) {
    case 30017: case 30031: case 30023: case 4: case 30044: case 5:
      message = AccelMessage::SystemChar;
      break;
    case 30025:
      message = AccelMessage::SystemKeyDown;
      break;
    case 30005:
      message = alt ? AccelMessage::SystemKeyDown : AccelMessage::KeyDown;
      break;
    default: break;
  }
  return AccelKey(command, message, (mods & Qt::ShiftModifier) || command == 30030);
}

}  // namespace solvarion::ui
