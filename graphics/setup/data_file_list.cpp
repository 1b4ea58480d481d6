// Data file list and Datafile Handler dialog. An entry is stored only for a
// file that was analysed with rows and at least two columns; an add never
// takes a DF number in use.
#include "graphics/setup/data_file_list.h"

#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "app/commands/file_dialogs.h"
#include "app/dialogs/dialog_values.h"
#include "app/dialogs/list_view.h"
#include "app/services/services.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/plots/data_files.h"
#include "editors/editor_frame.h"
#include "editors/run_checks.h"
#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "engine/base/messages.h"

namespace solvarion::ui {

namespace {

// Maintains the numbered list of data files and the dialog that adds or edits an entry. Events of
// the list page reach DATAFILES, which starts an add, an edit or a removal; the first two fill the
// handler dialog and wait in RunHandler, while that dialog's own events reach DATAFILES_HANDLER.
// An entry is stored only after OK and a fresh analysis of the file. FreeDataFileSlots ties the
// two sides together: it is filled just for the time of an add, and the number spin does nothing
// while it is empty.
constexpr int List = 1155;
constexpr const char* DataFileFilter = "Data file (from Excel) (*.csv;*.txt)|*.csv;*.txt|All files (*.*)|*.*||";

// Free DF numbers of the add under way, ascending.
std::vector<int> FreeDataFileSlots;
// Columns the last preview inserted.
int PreviewColumns = 0;

DialogObject& Page() { return DialogTable[143]; }
DialogObject& Handler() { return DialogTable[161]; }

std::string Text(DialogObject& d, int id) {
  std::string t;
  DLGREADTEXT(d, id, t);
  return Trim(t);
}

std::string LeftTrim(const std::string& s) {
  const std::size_t first = s.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : s.substr(first);
}

// Counts places, free ones included, not entries. The clamp to the array's bound lets 1 to Slots()
// serve as indexes even if DataFileCount is larger.
int Slots() {
  if (!DataFileList.EntryLine.allocated()) return 0;
  return std::clamp(DataFileCount, 0, DataFileList.EntryLine.ubound());
}

// A blank EntryLine alone marks a free place. The range is tested first, so a number outside the
// list is never used as an index and counts as not free.
bool SlotFree(int n) { return n >= 1 && n <= Slots() && Trim(DataFileList.EntryLine(n)).empty(); }

std::vector<int> FreeSlots() {
  std::vector<int> free;
  for (int n = 1; n <= Slots(); ++n)
    if (SlotFree(n)) free.push_back(n);
  return free;
}

std::string Unusable(const std::string& path, const char* what) {
  return "The file \"" + path + "\" " + what + "\r - it may not be used as datafile";
}

// Analyses PATH for an entry; false (with its message) when the file cannot
// be opened, has no rows or fewer than two columns.
bool AnalyseForEntry(const std::string& path, std::string& header, int& ncol, int& nrow) {
  std::string file = path;
  if (!ANALYZE_DF(file, header, ncol, nrow, false)) return false;
  if (nrow < 1) {
    WARN(Unusable(path, "does not contain useable data"));
    return false;
  }
  if (ncol < 2) {
    WARN(Unusable(path, "does not contain at least two coloumns of data"));
    return false;
  }
  return true;
}

// Entry N := PATH with COMMENT and the analysis.
void StoreEntry(int n, const std::string& path, const std::string& comment, const std::string& header, int ncol,
                int nrow) {
  DataFileList.EntryLine(n) = "DF" + std::to_string(n) + ":" + path;
  DataFileList.FileName(n) = path;
  // Leading blanks go before the cut, so they use up none of the 280 characters.
  DataFileList.Comment(n) = LeftTrim(comment).substr(0, 280);
  DataFileList.Header(n) = header;
  DataFileList.RowCount(n) = nrow;
  DataFileList.ColumnCount(n) = ncol;
  ForgetLoadedDataFile();
}

// The DF number of a list item ("DF3:\t..."), 0 when it has none.
int NumberOfItem(const std::string& item, std::string* numberText = nullptr) {
  const std::size_t colon = item.find(':');
  // At least one character must stand between "DF" and the colon: in "DF12:" the colon is at 4 and
  // two characters from position 2 give "12", while "DF:" is refused.
  if (colon == std::string::npos || colon < 3 || item.compare(0, 2, "DF") != 0) return 0;
  const std::string digits = Trim(item.substr(2, colon - 2));
  if (numberText) *numberText = digits;
  long long n = 0;
  // Numbers beyond the list also give 0, so callers may index with any other result. numberText is
  // already set by then, even for a number refused here.
  if (!ReadFortranInt(digits, n) || n < 1 || n > Slots()) return 0;
  return static_cast<int>(n);
}

std::string SelectedItem() {
  int position = 0;
  DLGREADINT(Page(), List, position, dlg_current);
  int count = 0;
  DLGREADINT(Page(), List, count, dlg_itemcount);
  // Positions count from 1. The empty text returned for one outside the list makes NumberOfItem
  // give 0, on which Drop and EditEntry do nothing.
  if (position < 1 || position > count) return std::string();
  std::string t;
  DLGREADTEXT(Page(), List, t, position);
  return t;
}

void Drop() {
  const std::string item = SelectedItem();
  const int n = NumberOfItem(item);
  if (n == 0 || SlotFree(n)) return;  // nothing selected: nothing removed
  // Only the first colon is cut at, so a drive's colon stays in the name. From "DF3:\tdata.csv !
  // run 1" the question shows "data.csv"; the entry removed depends on n alone, not on this text.
  std::string file = LeftTrim(item.substr(item.find(':') + 1));
  if (const std::size_t bang = file.find('!'); bang != std::string::npos) file.resize(bang);
  // For a name of blanks only the search gives npos, and npos + 1 is 0, so the whole text is
  // erased.
  file.erase(file.find_last_not_of(" \t") + 1);
  if (!ASK_YN("Do you really want to remove " + file + " from the list")) return;
  const auto remove = [n] {
    // This is what makes the number free again. FileName and Comment keep their old texts until
    // StoreEntry overwrites them for the next file under this number.
    DataFileList.EntryLine(n).clear();
    DataFileList.Header(n).clear();
    DataFileList.RowCount(n) = 0;
    DataFileList.ColumnCount(n) = 0;
    ForgetLoadedDataFile();
  };
  // The plot and SSD commands naming DFn go with it, or the file stays.
  std::function<void()> withIt;
  if (!RemovalTakes(remove, {{NamedKind::DataFile, std::to_string(n)}}, std::nullopt, withIt)) return;
  // withIt may be empty, hence the test. It runs while the entry still stands; the entry is
  // cleared after it.
  if (withIt) withIt();
  remove();
  MarkCaseChanged();
}

// Shows the Datafile Handler until it is left or its OK is taken with the
// analysis of the chosen file. A file that no longer reads as a data file
// is refused with its message, and the dialog comes back with the comment
// as typed, Find file ready for another choice. False: left, or no file.
bool RunHandler(DialogObject& d, std::string& header, int& ncol, int& nrow) {
  // The path is read again on each turn, since another file may have been chosen after a refusal.
  // The caller may use header, ncol and nrow only when the result is true.
  for (int code = DLGMODAL(d);; code = DlgModalAgain(d)) {
    if (code != 1) return false;
    const std::string path = Text(d, 1084);
    if (path.empty()) return false;  // OK is not offered without a file
    if (AnalyseForEntry(path, header, ncol, nrow)) return true;
    DlgRefusedField(d, 4);
  }
}

void FindNewFile() {
  FreeDataFileSlots = FreeSlots();
  if (FreeDataFileSlots.empty()) {
    // A full list doubles: with 4 places taken it grows to 8 and number 5 is offered first; an
    // empty one gets a single place. The larger list stays even if the dialog is then left.
    REALLOCATE_DF_LIST(std::max(2 * Slots(), 1));
    FreeDataFileSlots = FreeSlots();
  }
  if (FreeDataFileSlots.empty()) return;
  DialogObject& d = Handler();
  DLGSETIVALUE(d, 1225, FreeDataFileSlots.front());
  DLGPUTLOGICAL(d, 1225, false, dlg_enabled);
  DLGPUTINT(d, 1227, 1, dlg_minimum);
  DLGPUTINT(d, 1227, static_cast<int>(FreeDataFileSlots.size()), dlg_maximum);
  DLGPUTINT(d, 1227, 1, dlg_position);
  DLGPUTLOGICAL(d, 1227, true, dlg_enabled);
  DLGPUTLOGICAL(d, 4, true);
  // OK stays off until FindFile has loaded a file; the blank path set next gives Opened nothing to
  // preview.
  DLGPUTLOGICAL(d, 1, false);
  DLGPUTTEXT(d, 1084, "");
  std::string header;
  int ncol = 0, nrow = 0;
  const bool taken = RunHandler(d, header, ncol, nrow);
  const std::vector<int> offered = FreeDataFileSlots;
  // Cleared before any of the returns below, so that no free numbers are left for the spin when an
  // entry is edited later. The copy still serves to check the number taken.
  FreeDataFileSlots.clear();
  if (!taken) return;
  long long n = 0;
  if (!ReadFortranInt(Text(d, 1225), n)) return;
  // Only a number that was offered as free.
  if (std::find(offered.begin(), offered.end(), static_cast<int>(n)) == offered.end() || !SlotFree(static_cast<int>(n)))
    return;
  StoreEntry(static_cast<int>(n), Text(d, 1084), Text(d, 1079), header, ncol, nrow);
  // Only an add raises this count; EditEntry stores into a place already in use.
  ++RunParameters.DFLineCount;
  MarkCaseChanged();
}

void EditEntry() {
  const std::string item = SelectedItem();
  std::string numberText;
  const int n = NumberOfItem(item, &numberText);
  if (n == 0 || SlotFree(n)) return;
  DialogObject& d = Handler();
  DLGPUTTEXT(d, 1225, numberText);
  DLGPUTLOGICAL(d, 1225, false, dlg_enabled);
  DLGPUTTEXT(d, 1084, Trim(DataFileList.FileName(n)));
  DLGPUTTEXT(d, 1079, Trim(DataFileList.Comment(n)));
  // Here the position is the DF number itself, not a place among free numbers. The spin is
  // disabled, and NumberStepped ignores it because no add is under way.
  DLGPUTINT(d, 1227, n, dlg_position);
  DLGPUTLOGICAL(d, 1227, false, dlg_enabled);
  DLGPUTLOGICAL(d, 4, true);
  DLGPUTLOGICAL(d, 1, true);
  std::string header;
  int ncol = 0, nrow = 0;
  if (!RunHandler(d, header, ncol, nrow)) return;  // the entry stays as it was
  StoreEntry(n, Text(d, 1084), Text(d, 1079), header, ncol, nrow);
  MarkCaseChanged();
}

// The file shown is refused: none is chosen, and OK waits for Find file.
void NoFile(DialogObject& d) {
  DLGPUTTEXT(d, 1084, "");
  DLGPUTLOGICAL(d, 1, false);
}

void Opened(DialogObject& d) {
  const std::string path = Text(d, 1084);
  if (path.empty()) return;
  std::string file = path, header;
  int ncol = 0, nrow = 0;
  // After a failed analysis the path and the OK button stay as they were; RunHandler analyses the
  // file again when OK is taken.
  if (!ANALYZE_DF(file, header, ncol, nrow, false)) return;
  // SHOW_DF takes its cells from DFTexts, not from its arguments, so the load has to come before
  // it.
  if (LOAD_DF(file, header, ncol, nrow)) {
    if (ncol < 2) {
      WARN("This file does not contain at least two coloumns of data\r - it may not be used as datafile");
      NoFile(d);
    } else {
      SHOW_DF(d, header, ncol, nrow);
    }
  } else {
    WARN("Unable to load datafile: " + path + "\rCheck Graphics Setup");
    NoFile(d);
  }
}

void FindFile(DialogObject& d) {
  // OK goes off first and comes back only after a successful load, so each early return below
  // leaves it off.
  DLGPUTLOGICAL(d, 1, false);
  std::string file = Text(d, 1084);
  if (file.empty()) {
    const PathPartsRecord c = SplitPath(Trim(CaseName));
    // Proposes a pattern beside the case file: a case named run1 gives "run1.cs*" in the same
    // folder.
    file = Trim(c.Drive) + Trim(c.Folder) + Trim(c.Name) + ".cs*";
  }
  FIND_FILEW(d.window(), file, "Select datafile", DataFileFilter);
  file = Trim(file);
  if (file.empty()) return;
  DLGPUTTEXT(d, 1084, file);
  std::string analysed = file, header;
  int ncol = 0, nrow = 0;
  if (!ANALYZE_DF(analysed, header, ncol, nrow, false)) {
    DLGPUTTEXT(d, 1084, "");
    return;
  }
  if (nrow < 1 || ncol < 2) {
    WARN(Unusable(file, nrow < 1 ? "does not contain useable data" : "does not contain at least two coloumns of data"));
    DLGPUTTEXT(d, 1084, "");
    return;
  }
  if (LOAD_DF(analysed, header, ncol, nrow)) {
    SHOW_DF(d, header, ncol, nrow);
    DLGPUTLOGICAL(d, 1, true);
  } else {
    WARN("Unable to load datafile: " + file + "\rSelect another or cancel");
    DLGPUTTEXT(d, 1084, "");
  }
}

// The spin chooses among the free numbers of the add under way.
void NumberStepped(DialogObject& d) {
  if (FreeDataFileSlots.empty()) return;
  int p = 1;
  DLGREADINT(d, 1227, p, dlg_position);
  // The spin holds a place in the list, not a DF number: with 2, 5 and 7 free, position 2 means
  // DF5. The clamp keeps p - 1 within the vector.
  p = std::clamp(p, 1, static_cast<int>(FreeDataFileSlots.size()));
  const int n = FreeDataFileSlots[static_cast<std::size_t>(p - 1)];
  DLGSETIVALUE(d, 1225, n);
  DLGPUTLOGICAL(d, 4, n > 0);
}

}  // namespace

void REALLOCATE_DF_LIST(int newSize) {
  const int old = Slots();
  // The list only grows; a smaller or equal size changes nothing, so no entry can be cut off.
  if (newSize <= old) return;
  DataFileListRecord grown;
  grown.allocate(newSize);
  // Copies field by field, so a field added to the record must be added here too, or it is lost
  // when the list grows.
  for (int n = 1; n <= old; ++n) {
    grown.EntryLine(n) = DataFileList.EntryLine(n);
    grown.FileName(n) = DataFileList.FileName(n);
    grown.Comment(n) = DataFileList.Comment(n);
    grown.Header(n) = DataFileList.Header(n);
    grown.RowCount(n) = DataFileList.RowCount(n);
    grown.ColumnCount(n) = DataFileList.ColumnCount(n);
  }
  DataFileList = std::move(grown);
  DataFileCount = newSize;
}

void SHOW_DF(DialogObject& d, const std::string& header, int ncol, int nrow) {
  long long dfno = 0;
  // The number comes from the dialog, so control 1225 must be filled before a preview;
  // SPLIT_HEADER needs it for the column names.
  if (!ReadFortranInt(Text(d, 1225), dfno) || dfno < 1) {
    WARN("Unidentified file");
    return;
  }
  if (ncol < 2) return;
  auto* view = qobject_cast<QTreeWidget*>(d.widget(1226));
  if (!view) return;
  const std::vector<std::string> names = SPLIT_HEADER(header, ncol, static_cast<int>(dfno));
  // Goes from the last column to the first, so that a deletion does not shift the columns still to
  // go. Column 0 is the index, hence one more than PreviewColumns.
  for (int c = PreviewColumns; c >= 0; --c) LISTVIEW_DELETECOLUMN(view, c);
  LISTVIEW_DELETEALLITEMS(view);
  LISTVIEW_SETEXTENDEDLISTVIEWSTYLE(view, 1);
  LISTVIEW_INSERTCOLUMN(view, 0, LVColumn{"index", 100, 0});
  for (int j = 1; j <= ncol; ++j)
    LISTVIEW_INSERTCOLUMN(view, j, LVColumn{j <= static_cast<int>(names.size()) ? Trim(names[static_cast<std::size_t>(j - 1)]) : "", 100, 0});
  PreviewColumns = ncol;
  // The next position in the view, from 0. It parts from the file's row number after the gap: with
  // 200 rows, row 190 stands at position 51.
  int item = 0;
  auto row = [&](int r) {
    const int at = LISTVIEW_INSERTITEM(view, LVItem{1, item, 0, std::to_string(r)});
    if (at < 0) {
      WARN("iret = -1");
      return;
    }
    ++item;
    // Rows beyond the loaded data keep their number but get no cells. DFTexts is indexed by
    // column, then row, both from 1.
    if (r > LoadedRowCount || !DFTexts.allocated() || r > DFTexts.ubound2()) return;
    for (int j = 1; j <= ncol && j <= DFTexts.ubound1(); ++j)
      LISTVIEW_SETITEMTEXT(view, at, j, Trim(DFTexts(j, r)));
  };
  for (int r = 1; r <= std::min(nrow, 50); ++r) row(r);
  if (nrow > 50) {
    const int at = LISTVIEW_INSERTITEM(view, LVItem{1, item, 0, "51"});
    if (at >= 0) {
      ++item;
      LISTVIEW_SETITEMTEXT(view, at, 1, "... part of table not shown ...");
    }
    // Shows the end of the table without repeating the first 50 rows: 200 rows give 190 to 200,
    // eleven in all, while 55 rows start at 51 rather than 45.
    for (int r = std::max(nrow - 10, 51); r <= nrow; ++r) row(r);
  }
}

void DATAFILES(DialogObject&, int id, int kind) {
  // While a run is active the list can be neither changed nor opened for editing.
  if (RunActive) return;
  if (kind == dlg_doubleclick && id == List) EditEntry();
  else if (kind == dlg_click && id == 1041) Drop();
  else if (kind == dlg_click && id == 1040) FindNewFile();
  // Comes after the action, so the buttons follow the list as the add, edit or removal left it.
  FollowSelection(Page(), {.listId = List, .one = {}, .some = {1041}}, DataFileCount <= 0);
}

void DATAFILES_HANDLER(DialogObject& dialog, int id, int kind) {
  if (RunActive) return;
  // These events come while RunHandler waits in the dialog. The number and path they leave in the
  // controls are what FindNewFile and EditEntry read once it closes.
  if (kind == dlg_opened) Opened(dialog);
  else if (kind == dlg_change && id == 1227) NumberStepped(dialog);
  else if (kind == dlg_click && id == 4) FindFile(dialog);
}

}  // namespace solvarion::ui
