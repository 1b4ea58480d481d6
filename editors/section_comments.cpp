// Identification editor and section comment editor.
#include "editors/section_comments.h"

#include <QWidget>

#include <algorithm>

#include "app/services/services.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "editors/editor_frame.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"

namespace solvarion::ui {

namespace {

constexpr int IdentificationDialog = 116;
constexpr int CommentDialog = 165;
// The text the identification editor opened with: an OK on it unchanged
// leaves the lines as they are held (their blanks, their blank lines).
std::string OpenedIdentification;

int SectionOfPage(const DialogObject& page) {
  for (std::size_t i = 0; i < PageTemplates.size(); ++i)
    if (PageTemplates[i] == page.templateId) return static_cast<int>(i) + 1;
  return 0;
}

}  // namespace

bool SplitEditedText(const std::string& text, const std::string& what, std::vector<std::string>& lines) {
  // Every line as the user left it, its blanks and the blank lines too: a
  // line kept is the line as written.
  lines.clear();
  std::size_t from = 0;
  while (true) {
    const std::size_t cr = text.find('\r', from);
    std::string piece = text.substr(from, cr == std::string::npos ? std::string::npos : cr - from);
    std::erase(piece, '\n');
    lines.push_back(std::move(piece));
    if (cr == std::string::npos) break;
    from = cr + 1;
  }
  for (std::string& l : lines) {
    if (l.size() > CaseLineLength) {
      WARN(std::string(LineTooLongText) + "\r" + l.substr(0, 60) + " ...");
      return false;
    }
    // A "$" after blanks starts a section as well.
    const auto shown = l.find_first_not_of(" \t");
    if (shown != std::string::npos && l[shown] == '$') {
      l.clear();
      WARN("\"$\" is not allowed in the " + what + " - the line is blanked out");
    }
  }
  return true;
}

// The identification lines the editor shows: up to the last one not blank.
// The blank lines after it (they part it from the next title) are not shown.
int ShownIdentificationLines(const std::vector<std::string>& lines) {
  int last = 0;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i)
    if (!LeftTrim(lines[static_cast<std::size_t>(i)]).empty()) last = i + 1;
  return lines.empty() ? 0 : std::max(last, 1);
}

void IDENTIFICATION_INIT(DialogObject& dialog, int id, int kind) {
  if (kind != dlg_opened) return;
  const std::vector<std::string> lines = CaseListLines(CaseList::Identification);
  const int last = ShownIdentificationLines(lines);
  std::string text = lines.empty() ? std::string() : Trim(lines[0]);
  for (int i = 1; i < last; ++i) text += "\r\n" + Trim(lines[i]);
  DLGPUTTEXT(dialog, 1048, text);
  DLGREADTEXT(dialog, 1048, OpenedIdentification);
  if (QWidget* w = dialog.widget(1048)) w->setFocus();
}

void IDENTIFICATION_EDITOR(DialogObject& dialog, int id, int kind) {
  if (RunActive || kind != dlg_click) return;
  DialogObject& editor = DialogTable[IdentificationDialog];
  // A refused OK shows the text as typed.
  ItemDialogRun run(editor);
  while (true) {
    if (run.show() != 1) {
      SHOW_PARAMETERS();
      return;
    }
    std::string text;
    DLGREADTEXT(editor, 1048, text);
    if (text == OpenedIdentification) return;
    std::vector<std::string> lines;
    if (!SplitEditedText(text, "Identification", lines)) continue;
    // The blank lines the editor did not show stay after the lines edited.
    const std::vector<std::string> held = CaseListLines(CaseList::Identification);
    lines.insert(lines.end(), held.begin() + ShownIdentificationLines(held), held.end());
    EditCaseList(CaseList::Identification, [&](CaseListEditor& list) { list.replaceAll(lines); }, true);
    return;
  }
}

void BLOCK_COMMENT_EDITOR(DialogObject& dialog, int id, int kind) {
  if (kind == dlg_opened && id == CommentDialog) {
    std::string text;
    for (const std::string& l : SectionComments(SectionIndex)) text += Trim(l) + "\r\n";
    DLGPUTTEXT(dialog, 1079, text);
    const std::string title = SectionIndex >= 1 && SectionIndex <= SectionCount ? BlockTitles.Title[SectionIndex] : "";
    DLGPUTTEXT(dialog, 1280, "Comments for " + title);
    return;
  }
  if (kind != dlg_click || id != 1) return;
  std::string text;
  DLGREADTEXT(dialog, 1079, text);
  std::vector<std::string> lines;
  if (!SplitEditedText(text, "Comment", lines)) return;  // the dialog stays open
  if (!SetSectionComments(SectionIndex, lines)) return;
  DLGSETRESULT(dialog, 1);
  DLGEXIT(dialog);
}

void COMMENT_BUTTON(DialogObject& page) {
  const int section = SectionOfPage(page);
  if (section == 0) return;
  SectionIndex = section;
  DLGMODAL(DialogTable[CommentDialog]);
}

}  // namespace solvarion::ui
