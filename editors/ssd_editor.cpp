// The data-file / plot-expression comparison set-up: SSD_EDITOR (the
// "DF / PE Compare" button of the Graphics Setup page) and SSD_SETUP, the
// handler of its dialog, which composes SSD commands from a data file, a
// plot expression and a comment and keeps them in a working list until OK.
#include <algorithm>

#include "app/services/services.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "editors/editor_frame.h"
#include "editors/run_checks.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"
#include "engine/base/text_routines.h"

namespace solvarion::ui {

namespace {

constexpr int SetupDialog = 164;

// The dialog's state while it is open.
struct SSDState {
  int selected = 0;
  std::string dataFile, plotExpression, comment, command;
  // The user changed a field since the dialog opened, a line was selected
  // or a command accepted: the command shown is not in the working list.
  bool composed = false;
};
SSDState State;

std::string Before(const std::string& s, char c) { return s.substr(0, s.find(c)); }

// The entries of the case's data files and plot expressions (first 300
// characters), without the numbers that hold none.
std::vector<std::string> DataFileEntries() {
  std::vector<std::string> out;
  for (int i = 1; i <= DataFileCount && i <= DataFileList.EntryLine.size(); ++i)
    if (!Trim(DataFileList.EntryLine(i)).empty()) out.push_back(DataFileList.EntryLine(i).substr(0, 300));
  return out;
}
std::vector<std::string> PlotExpressionEntries() {
  std::vector<std::string> out;
  for (int i = 1; i <= PlotExpressionCount && i <= PlotExpressionList.size(); ++i)
    if (!Trim(PlotExpressionList(i)).empty()) out.push_back(PlotExpressionList(i).substr(0, 300));
  return out;
}

std::string DataFileItem(int i) {
  std::string item = Before(Trim(DataFileList.EntryLine(i)), ':') + ":     " + Trim(DataFileList.FileName(i));
  if (!Trim(DataFileList.Comment(i)).empty()) item += "     ! " + Trim(DataFileList.Comment(i));
  return item;
}
std::string PlotExpressionItem(const std::string& entry) {
  const std::size_t colon = entry.find(':');
  if (colon == std::string::npos) return Trim(entry);
  return entry.substr(0, colon) + ":       " + LeftTrim(Before(entry.substr(colon + 1), '!'));
}

// A token: cut before ":", upper-cased.
std::string Token(std::string text) {
  text = Trim(Before(LeftTrim(text).substr(0, 10), ':'));
  CAPS(text);
  return text;
}

// The box item whose entry begins with TOKEN ":"; blank when none does.
std::string ItemOf(DialogObject& d, int box, const std::string& token) {
  if (token.empty()) return std::string();
  for (const std::string& t : ListItems(d, box))
    if (CAPS_COPY(t).rfind(token + ":", 0) == 0) return t;
  return std::string();
}

void Compose(DialogObject& d, int changed) {
  if (State.plotExpression.empty()) {
    const auto pe = PlotExpressionEntries();
    if (!pe.empty()) State.plotExpression = pe.front().substr(0, 10);
  }
  if (State.dataFile.empty()) {
    const auto df = DataFileEntries();
    if (!df.empty()) State.dataFile = df.front().substr(0, 10);
  }
  State.dataFile = Token(State.dataFile);
  State.plotExpression = Token(State.plotExpression);
  if (changed != 1276) DLGPUTTEXT(d, 1276, ItemOf(d, 1276, State.dataFile));
  if (changed != 1275) DLGPUTTEXT(d, 1275, ItemOf(d, 1275, State.plotExpression));
  State.command = "SSD (" + State.dataFile + "," + State.plotExpression + ")";
  if (!Trim(State.comment).empty()) State.command += "       ! " + LeftTrim(State.comment);
  DLGPUTTEXT(d, 1278, State.command);
  DLGPUTLOGICAL(d, 1070, State.selected > 0);
  // A command needs both a data file and a plot expression.
  DLGPUTLOGICAL(d, 4, !State.dataFile.empty() && !State.plotExpression.empty());
}

std::vector<std::string> WorkingList(DialogObject& d) {
  std::vector<std::string> out;
  int n = 0;
  DLGREADINT(d, 1273, n, dlg_itemcount);
  for (int i = 1; i <= n; ++i) {
    std::string t;
    DLGREADTEXT(d, 1273, t, i);
    out.push_back(t);
  }
  return out;
}

// Refills the working list, which leaves none of its lines selected: Remove
// has nothing to act on until the next selection.
void SetWorkingList(DialogObject& d, const std::vector<std::string>& items) {
  DLGPUTINT(d, 1273, 0, dlg_itemcount);
  for (const auto& t : items) DLGPUTTEXT(d, 1273, t, dlg_append);
  State.selected = 0;
  DLGPUTLOGICAL(d, 1070, false);
}

void Opened(DialogObject& d) {
  SetWorkingList(d, CaseListLines(CaseList::SSDCommands));
  DLGPUTINT(d, 1276, 0, dlg_itemcount);
  for (int i = 1; i <= DataFileCount && i <= DataFileList.EntryLine.size(); ++i)
    if (!Trim(DataFileList.EntryLine(i)).empty()) DLGPUTTEXT(d, 1276, DataFileItem(i), dlg_append);
  DLGPUTINT(d, 1275, 0, dlg_itemcount);
  for (const auto& e : PlotExpressionEntries()) DLGPUTTEXT(d, 1275, PlotExpressionItem(e), dlg_append);
  DLGPUTLOGICAL(d, 1070, false);
  DLGPUTLOGICAL(d, 4, false);
  for (int id : {1276, 1275, 1278, 1277}) DLGPUTTEXT(d, id, "");
  State = SSDState{};
}

void Selected(DialogObject& d) {
  int sel = 0;
  DLGREADINT(d, 1273, sel, dlg_current);
  State.selected = sel;
  State.composed = false;  // the fields show a line of the list
  if (sel <= 0) {
    for (int id : {1278, 1277, 1276, 1275}) DLGPUTTEXT(d, id, "");
    DLGPUTLOGICAL(d, 1070, false);
    return;
  }
  std::string text;
  DLGREADTEXT(d, 1273, text, sel);
  text = text.substr(0, 300);
  const std::size_t bang = text.find('!');
  State.comment = bang == std::string::npos ? std::string() : LeftTrim(text.substr(bang + 1));
  text = text.substr(0, bang);
  const std::size_t open = text.find('('), comma = text.find(','), close = text.find(')');
  State.dataFile = open != std::string::npos && comma != std::string::npos && comma > open
                       ? LeftTrim(text.substr(open + 1, comma - open - 1)).substr(0, 10)
                       : std::string();
  State.plotExpression = comma != std::string::npos && close != std::string::npos && close > comma
                             ? LeftTrim(text.substr(comma + 1, close - comma - 1)).substr(0, 10)
                             : std::string();
  DLGPUTTEXT(d, 1277, State.comment);
  Compose(d, 0);
}

// Takes the composed command into the working list; false when its line
// is refused (the dialog keeps it for mending).
bool Accept(DialogObject& d) {
  if (State.dataFile.empty() || State.plotExpression.empty()) return true;
  DLGPUTTEXT(d, 1278, State.command);
  std::string command = State.command;
  const std::size_t close = command.find(')');
  std::string key = command.substr(0, close + 1);
  std::erase(key, ' ');
  command = key + command.substr(close + 1);
  if (command.size() > CaseLineLength) {
    WARN(std::string(LineTooLongText) + "\r" + command.substr(0, 60) + " ...");
    DlgRefusedField(d, 1277);
    return false;
  }
  std::vector<std::string> items = WorkingList(d);
  auto hit = std::find_if(items.begin(), items.end(), [&](const std::string& t) { return t.rfind(key, 0) == 0; });
  if (hit != items.end())
    *hit = command;
  else
    items.push_back(command);
  SetWorkingList(d, items);
  State.composed = false;
  return true;
}

void RemoveSelected(DialogObject& d) {
  if (State.selected <= 0) return;
  std::vector<std::string> items = WorkingList(d);
  if (State.selected > static_cast<int>(items.size())) return;
  items.erase(items.begin() + (State.selected - 1));
  SetWorkingList(d, items);
}

}  // namespace

void SSD_EDITOR(DialogObject& dialog, int id, int kind) {
  // The worker reads the commands and writes their values during a run.
  if (EditorsInert() || id != 1272 || kind != dlg_click) return;
  DLGMODAL(DialogTable[SetupDialog]);
  // The values of the last run no longer match the commands.
  SSDValues.release();
}

void SSD_SETUP(DialogObject& dialog, int id, int kind) {
  if (kind == dlg_opened && id == SetupDialog) {
    Opened(dialog);
  } else if (id == 1273 && (kind == dlg_selchange || kind == dlg_doubleclick)) {
    Selected(dialog);
  } else if ((kind == dlg_change || kind == dlg_selchange) && (id == 1276 || id == 1275 || id == 1277)) {
    std::string text;
    DLGREADTEXT(dialog, id, text);
    if (id == 1276) State.dataFile = LeftTrim(text).substr(0, 10);
    if (id == 1275) State.plotExpression = LeftTrim(text).substr(0, 10);
    if (id == 1277) State.comment = text;
    Compose(dialog, id);
    State.composed = true;
  } else if (kind == dlg_click && id == 4) {
    Accept(dialog);
  } else if (kind == dlg_click && id == 1070) {
    RemoveSelected(dialog);
  } else if (kind == dlg_click && id == 1) {
    // A command composed and not yet accepted is taken as Accept takes it:
    // OK keeps what the dialog shows.
    if (State.composed && !Accept(dialog)) return;
    const std::vector<std::string> items = WorkingList(dialog);
    const auto change = [&](CaseListEditor& l) { l.replaceAll(items); };
    if (!CaseTakes(CaseList::SSDCommands, change)) return;  // the dialog stays for mending
    EditCaseList(CaseList::SSDCommands, change, true);
    DLGSETRESULT(dialog, 1);
    DLGEXIT(dialog);
  }
}

}  // namespace solvarion::ui
