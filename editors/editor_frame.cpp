// The section editor frame: run guard, selection, Remove questions, library
// scan and two-pass accept, written once for every editor and librarian.
#include "editors/editor_frame.h"

#include <QWidget>

#include <algorithm>
#include <fstream>
#include <utility>

#include "app/commands/file_dialogs.h"
#include "app/window/shell.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"
#include "engine/base/text_routines.h"
#include "engine/base/channels.h"
#include "engine/base/input_file.h"

namespace solvarion::ui {

// Holds the search pattern before the file choice and the chosen file after it; blank after the
// choice means that nothing was chosen.
std::string LibraryFileName;

bool EditorsInert(Librarian own) {
  if (RunActive) return true;
  // Librarian::Count stands for an editor without a librarian of its own; it is tested first so
  // that LibrarianShown is not asked about it.
  return own != Librarian::Count && LibrarianShown(own);
}

std::vector<int> SelectedItems(DialogObject& dialog, int listId) {
  std::vector<int> out;
  int item = 0;
  if (!DLGREADINT(dialog, listId, item, 1)) {
    // A list of single selection: its current line.
    if (DLGREADINT(dialog, listId, item, dlg_current) && item > 0) out.push_back(item);
    return out;
  }
  for (int n = 2; item > 0; ++n) {
    out.push_back(item);
    if (!DLGREADINT(dialog, listId, item, n)) break;
  }
  return out;
}

std::vector<std::string> ListItems(DialogObject& dialog, int listId) {
  std::vector<std::string> out;
  int n = 0;
  DLGREADINT(dialog, listId, n, dlg_itemcount);
  for (int i = 1; i <= n; ++i) {
    std::string t;
    DLGREADTEXT(dialog, listId, t, i);
    out.push_back(std::move(t));
  }
  return out;
}

// With one line selected both button groups are enabled, with three only the "some" group, with
// none neither. The flag none overrides the selection, for a list that shows a line although there
// is no entry behind it.
void FollowSelection(DialogObject& page, const ListButtons& b, bool none) {
  const std::size_t n = none ? 0 : SelectedItems(page, b.listId).size();
  for (int id : b.one) DLGPUTLOGICAL(page, id, n == 1);
  for (int id : b.some) DLGPUTLOGICAL(page, id, n >= 1);
}

void NotYetProgrammed() { WARN("Not yet programmed"); }
void UnexpectedAction() { WARN("Unexpected action"); }

int ItemDialogRun::show(int focus) {
  // The exchange returns the old value of shown_, so the first call opens the dialog afresh and
  // each later one shows it again with the fields as the user left them.
  return std::exchange(shown_, true) ? DlgModalAgain(item_, owner_, focus) : DLGMODAL(item_, owner_);
}

// Made for a while loop: a caller that refuses the input says why and continues, which shows the
// dialog again. Code 1 is OK and 2 leaves quietly; another code is reported and also ends the
// loop.
bool ItemDialogRun::accepted() {
  const int code = show();
  if (code == 1) return true;
  if (code != 2) UnexpectedAction();
  return false;
}

bool AnyTyped(DialogObject& item, std::initializer_list<int> ids) {
  // ItemFieldText trims, so a field holding only blanks counts as not typed.
  return std::any_of(ids.begin(), ids.end(), [&](int id) { return !ItemFieldText(item, id).empty(); });
}

std::string LeftTrim(std::string_view text) {
  const auto p = text.find_first_not_of(' ');
  return p == std::string_view::npos ? std::string() : Trim(std::string(text.substr(p)));
}

std::string ItemFieldText(DialogObject& item, int id) {
  std::string t;
  DLGREADTEXT(item, id, t);
  return LeftTrim(t);
}

bool FitsCaseLine(const std::string& line) {
  // A line of exactly CaseLineLength characters still fits. A longer one is refused and not cut;
  // the warning quotes its first 60 characters.
  if (line.size() <= CaseLineLength) return true;
  WARN(std::string(LineTooLongText) + "\r" + line.substr(0, 60) + " ...");
  return false;
}

namespace {

// The command of one event of a section list page; true for Edit.
bool SectionListCommand(DialogObject& page, int id, int kind, const SectionListCommands& c) {
  const int count = c.count ? c.count() : 0;
  const std::vector<int> sel = SelectedItems(page, c.listId);
  const int first = !sel.empty() && sel.front() <= count ? sel.front() : 0;
  const auto button = [&](int which) { return kind == dlg_click && id == which; };
  if (button(1039) || (kind == dlg_doubleclick && id == c.listId)) {
    if (c.edit && first > 0) c.edit(first);
    // True says that Edit was asked for, even when no valid line was selected and c.edit did not
    // run.
    return true;
  }
  if (kind == dlg_selchange) {
    if (c.selected) c.selected();
  } else if (button(1042) && c.add) {
    // A standard button whose command is left empty falls through to c.buttons and then to the
    // answer for other clicks.
    c.add();
  } else if (button(1070) && c.remove) {
    if (count > 0 && !sel.empty()) c.remove(sel, first);
  } else if (button(1071) && c.addFromFile) {
    c.addFromFile();
  } else if (const auto it = std::find_if(c.buttons.begin(), c.buttons.end(),
                                          [&](const auto& b) { return button(b.first) && b.second; });
             it != c.buttons.end()) {
    // Entries with an empty function were passed over by the search. A button that should do
    // nothing quietly needs a function with an empty body, as the Concentrations page gives for
    // 1074.
    it->second();
  } else if (kind == dlg_click) {
    c.otherClick ? c.otherClick() : NotYetProgrammed();
  } else {
    c.otherEvent ? c.otherEvent() : UnexpectedAction();
  }
  return false;
}

}  // namespace

bool SectionListEvent(DialogObject& page, int id, int kind, const SectionListCommands& c) {
  const bool edit = SectionListCommand(page, id, kind, c);
  // Done after the command, which may have changed the list or its selection; the count is asked
  // again for the same reason. Only listId is passed, so the button ids are the defaults of
  // ListButtons.
  FollowSelection(page, {.listId = c.listId}, !c.count || c.count() == 0);
  return edit;
}

// Returns indexes into lines counted from 0, in rising order, unlike the positions from
// SelectedItems, which count from 1.
std::vector<int> AskWhichToRemove(const std::vector<std::string>& lines, RemoveAsk form, std::string_view question) {
  std::vector<int> out;
  const int n = static_cast<int>(lines.size());
  if (n == 0) return out;
  if (form == RemoveAsk::Once) {
    if (ASK_NY(question))
      for (int i = 0; i < n; ++i) out.push_back(i);
    return out;
  }
  bool all = false;
  for (int i = 0; i < n; ++i) {
    if (all) {
      out.push_back(i);
      continue;
    }
    const std::string text = std::string(question) + Trim(lines[i]);
    // "All" is offered only where the form allows it; with AllButLast and three lines, the first
    // two questions offer it and the last does not. Answering N and then A gives {1, 2} without a
    // third question.
    const bool withAll = form == RemoveAsk::PerLineWithAll || (form == RemoveAsk::AllButLast && i + 1 < n);
    const std::string answer = withAll ? ASK_NYAC(text) : ASK_NYC(text);
    // An empty answer counts as Cancel. Cancel only stops the asking: lines already confirmed stay
    // in the result, so Y then C gives {0}.
    const char a = answer.empty() ? 'C' : answer[0];
    if (a == 'C') break;
    if (a == 'A') all = true;
    if (a == 'Y' || a == 'A') out.push_back(i);
  }
  return out;
}

// ---- Librarians ----

namespace {

// Skips tabs as well as blanks, which LeftTrim does not; the right end is left alone.
std::string LeftAdjusted(const std::string& s) {
  const auto p = s.find_first_not_of(" \t");
  return p == std::string::npos ? std::string() : s.substr(p);
}

// A library line listed squeezed: its key (before the first "=") with its
// blanks squeezed out, its value and comment as written - a value with a
// blank inside stays one to be refused, never squeezed into another number.
std::string SqueezedKey(const std::string& line) {
  const std::string item = Trim(LeftAdjusted(line));
  const std::size_t eq = item.find('=');
  // An "=" behind a "!" belongs to the comment, so such a line has no key to squeeze and is
  // returned merely trimmed.
  if (eq == std::string::npos || item.substr(0, eq).find('!') != std::string::npos) return item;
  return COMPRESS(item.substr(0, eq)) + "=" + LeftAdjusted(item.substr(eq + 1));
}

}  // namespace

std::vector<std::string> ScanLibraryLines(const std::vector<std::string>& lines, const LibrarianSpec& spec,
                                          const LibraryMatcher& matcher) {
  std::vector<std::string> items;
  for (const std::string& line : lines) {
    const std::string key = HEAD(COMPRESS(line), 0, "!");
    // CEQUAL serves as a test of the beginning, so a line shorter than the key is sorted out
    // first.
    if (key.size() < spec.key.size() || !CEQUAL(key, spec.key)) continue;
    bool marked = false;
    // The matcher decides twice: its result whether the line is listed at all, and marked whether
    // it gets the mark in front. It sees the compressed key, not the text that is listed.
    if (!matcher(key, marked)) continue;
    std::string item = spec.squeeze ? SqueezedKey(line) : Trim(LeftAdjusted(line));
    if (marked) item.insert(item.begin(), spec.mark);
    items.push_back(std::move(item));
  }
  return items;
}

bool ReadLibraryLines(const std::string& file, std::vector<std::string>& lines) {
  // In pieces: a line of any length holds no more than a case line and the
  // characters past it counted, a file larger than any case is not read.
  TextLines in(file, static_cast<std::size_t>(LineLength));
  if (!in.is_open()) {
    WARN("Error opening library file: \"" + Trim(file) + "\"\r" + FileErrorText(in.problem(), "a library file"));
    return false;
  }
  // Cleared only once the file is open, so after a failed opening the caller's lines are
  // unchanged.
  lines.clear();
  // A line longer than a case line is not cut into something else: it is
  // left out, and the user is told which one.
  std::vector<std::size_t> tooLong;
  std::string first;
  std::string l;
  // (A record without an end in megabytes ends the reading: nothing after
  // it is read.)
  while (in.readLine(l) || in.interrupted()) {
    if (in.tooLong()) {
      if (tooLong.empty()) first = l.substr(0, 60);
      // The line number counts kept and refused lines before this one: after 4 kept and 1 refused,
      // it is 4 + 1 + 1 = 6.
      tooLong.push_back(lines.size() + tooLong.size() + 1);
      // The loop condition also lets an interrupted reading in, so that the endless record is
      // still reported; this break then ends the loop.
      if (in.interrupted()) break;
      continue;
    }
    lines.push_back(std::move(l));
  }
  if (!tooLong.empty())
    WARN("Line " + std::to_string(tooLong.front()) + " of the library file " + Trim(file) +
         " is longer than 1023 characters - it is not taken" +
         (tooLong.size() > 1 ? " (nor " + std::to_string(tooLong.size() - 1) + " more such line(s))" : std::string()) +
         ":\r" + first + " ...");
  return true;
}

// Returns the number of items listed, possibly 0, or -1 when no file was chosen or it could not be
// opened. In both -1 cases the librarian's list and file field stay as they were.
int ReadLibraryFile(QWidget* owner, const LibrarianSpec& spec, const LibraryMatcher& matcher) {
  DialogObject& lib = DialogTable[spec.templateId];
  std::string field;
  DLGREADTEXT(lib, spec.fileField, field);
  LibraryFileName = Trim(field).empty() ? std::string("*.sta") : Trim(field);
  FIND_FILEW(owner, LibraryFileName, spec.title, spec.filter);
  if (Trim(LibraryFileName).empty()) return -1;
  std::vector<std::string> lines;
  if (!ReadLibraryLines(LibraryFileName, lines)) return -1;

  DLGPUTINT(lib, spec.listId, 0, dlg_itemcount);
  const std::vector<std::string> items = ScanLibraryLines(lines, spec, matcher);
  for (const std::string& item : items) DLGPUTTEXT(lib, spec.listId, item, dlg_append);
  if (items.empty() && !spec.emptyItem.empty()) DLGPUTTEXT(lib, spec.listId, spec.emptyItem, dlg_append);
  // Judged by the items and not by the list, because the list may hold the emptyItem text, which
  // must not be accepted.
  DLGPUTLOGICAL(lib, spec.acceptAllId, !items.empty());
  // Nothing is selected in the new list yet; LibrarianEvent enables button 4 at the first
  // selection. An acceptId of 0 means there is no such button.
  if (spec.acceptId) DLGPUTLOGICAL(lib, spec.acceptId, false);
  DLGPUTTEXT(lib, spec.fileField, LibraryFileName);
  ShowLibrarian(spec);
  return static_cast<int>(items.size());
}

std::vector<LibraryItem> ChosenLibraryItems(const LibrarianSpec& spec, bool all) {
  DialogObject& lib = DialogTable[spec.templateId];
  std::vector<int> positions;
  if (all) {
    int count = 0;
    DLGREADINT(lib, spec.listId, count, dlg_itemcount);
    for (int i = 1; i <= count; ++i) positions.push_back(i);
  } else {
    positions = SelectedItems(lib, spec.listId);
  }
  std::vector<LibraryItem> unmarked, marked;
  for (int p : positions) {
    std::string text;
    if (!DLGREADTEXT(lib, spec.listId, text, p)) continue;
    // The mark put in front by ScanLibraryLines is turned back into a flag here and cut off, so
    // that it never reaches the case line.
    if (!text.empty() && text[0] == spec.mark)
      marked.push_back({text.substr(1), true});
    else
      unmarked.push_back({text, false});
  }
  // Unmarked items come first, each group in list order: A, marked B, C gives A, C, B.
  unmarked.insert(unmarked.end(), marked.begin(), marked.end());
  return unmarked;
}

void ShowLibrarian(const LibrarianSpec& spec) {
  DialogObject& lib = DialogTable[spec.templateId];
  // The window is created only once; after HideLibrarian the same one is shown again.
  if (!lib.window()) DLGMODELESS(lib, 5, nullptr);
  if (QWidget* w = lib.window()) {
    w->show();
    w->raise();
  }
  // From here on EditorsInert holds back the editor that belongs to this librarian, until
  // HideLibrarian clears the flag.
  LibrarianShown(spec.which) = true;
}

void LibrarianEvent(DialogObject& dialog, int id, int kind, const LibrarianSpec& spec,
                    const std::function<void(bool all)>& accept, const std::function<void()>& other) {
  if (RunActive) return;
  if (kind == dlg_selchange) {
    DLGPUTLOGICAL(dialog, 4, true);
    return;
  }
  if (kind != dlg_click) return;
  switch (id) {
    case 2: HideLibrarian(spec); break;
    case 4:
    // Button 4 takes the selected items, 5 all of them. The window is not hidden here, so accept
    // has to do it, after reading the items it wants.
    case 5: accept(id == 5); break;
    default: other();
  }
}

void HideLibrarian(const LibrarianSpec& spec) {
  DialogObject& lib = DialogTable[spec.templateId];
  if (QWidget* w = lib.window()) w->hide();
  // Cleared even when there is no window; otherwise the editor would stay inert.
  LibrarianShown(spec.which) = false;
}

// Built once on the first call. Fields not set here, such as filter and squeeze, keep the defaults
// of LibrarianSpec.
const LibrarianSpec& ReactionsLibrarianSpec() {
  static const LibrarianSpec spec = [] {
    LibrarianSpec s;
    s.which = Librarian::Reactions;
    s.templateId = 121;
    s.fileField = 1098;
    s.listId = 1097;
    s.title = "Reaction library - select file to add from";
    s.key = "RE";
    s.mark = NumberInUseMark;
    return s;
  }();
  return spec;
}

}  // namespace solvarion::ui
