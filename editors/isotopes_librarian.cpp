// ISOTOPES_LIBRARIAN: the two librarians of the Isotopes page. "Replace
// from file" lists the nuclear reactions and dose-rate selections of a
// library file's isotope block and replaces the case's by them; "Add from
// file" lists its isotope primary yields and takes the chosen ones.
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/commands/file_dialogs.h"
#include "app/services/services.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/isotope_section.h"
#include "case/case_check.h"
#include "editors/run_checks.h"
#include "editors/editor_frame.h"
#include "editors/number_fields.h"
#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "engine/base/messages.h"
#include "engine/base/text_routines.h"

namespace solvarion::ui {

namespace {

constexpr int PageId = 137;
constexpr int FileField = 1161;

constexpr const char* IsotopeLibraryFilter =
    "Standard file or case file (*.sta;*.slc;*.dat)|*.sta;*.slc;*.dat|Saved Isotopes block (*.sav)|*.sav|all "
    "files|*.*||";

const LibrarianSpec& NuclearSpec() {
  static const LibrarianSpec spec = [] {
    LibrarianSpec s;
    s.which = Librarian::IsotopesNuclear;
    s.templateId = 145;
    s.fileField = FileField;
    s.listId = 1108;
    s.acceptId = 0;
    s.acceptAllId = 1157;
    s.title = "Nuclear reaction librarian";
    s.filter = IsotopeLibraryFilter;
    return s;
  }();
  return spec;
}

const LibrarianSpec& YieldSpec() {
  static const LibrarianSpec spec = [] {
    LibrarianSpec s;
    s.which = Librarian::IsotopesYields;
    s.templateId = 147;
    s.fileField = FileField;
    s.listId = 1109;
    s.title = "Primary Yields librarian";
    s.filter = IsotopeLibraryFilter;
    return s;
  }();
  return spec;
}

void Fill(DialogObject& d, int list, const std::vector<std::string>& items) {
  DLGPUTINT(d, list, 0, dlg_itemcount);
  for (const std::string& item : items) DLGPUTTEXT(d, list, item, dlg_append);
}

// The case's folder with "*.sta": where the nuclear reaction librarian
// starts when it has read no file yet.
std::string CaseFolderPattern() {
  const std::filesystem::path folder = std::filesystem::path(Trim(CaseName)).parent_path();
  return folder.empty() ? std::string("*.sta") : (folder / "*.sta").string();
}

// The lines of the isotope block of LINES whose values have a blank inside
// ("K=4.1 7E-9", which the run would read squeezed as another number) are
// taken out, each told with its refusal: they are not listed.
void TakeOutSplitValues(std::vector<std::string>& lines) {
  LibraryRefusals refused;
  bool block = false;
  for (std::string& line : lines) {
    const std::string item = HEAD(COMPRESS(line), 0, "!");
    if (CEQUAL(item, "$")) {
      if (block) break;
      block = CEQUAL(item, "$ISOTOPE");
      continue;
    }
    // The values: a reaction's after its ";", a yield's after its "=".
    const bool valued = item.find(';') != std::string::npos || CEQUAL(item, "G");
    if (block && valued && !refused.takes(LineVerdict{LineValuesRefusal(line)}, line)) line.clear();
  }
  refused.tell("Not listed.");
}

// Choosing and reading a file into the librarian (NUCLEAR: the reactions
// and dose rates, else the yields), then showing it.
void Open(const LibrarianSpec& spec, bool nuclear) {
  DialogObject& page = DialogTable[PageId];
  DialogObject& lib = DialogTable[spec.templateId];
  for (int i : SelectedItems(page, nuclear ? 1108 : 1109)) DLGPUTLOGICAL(page, nuclear ? 1108 : 1109, false, i);
  std::string field;
  DLGREADTEXT(lib, FileField, field);
  LibraryFileName = Trim(field).empty() ? (nuclear ? CaseFolderPattern() : std::string("*.sta")) : Trim(field);
  while (true) {
    FIND_FILEW(page.window(), LibraryFileName, spec.title, spec.filter);
    if (Trim(LibraryFileName).empty()) return;
    std::vector<std::string> lines;
    if (!ReadLibraryLines(LibraryFileName, lines)) return;
    TakeOutSplitValues(lines);
    DLGPUTTEXT(lib, FileField, LibraryFileName);
    const IsotopeLibraryBlock block = ScanIsotopeLibrary(lines);
    if (nuclear) {
      Fill(lib, 1108, block.reactions);
      Fill(lib, 1110, block.doseRates);
    } else {
      Fill(lib, 1109, block.yields);
    }
    if (!block.found) {
      WARN("This file contains no $Isotopes block - select another");
      continue;
    }
    if (!nuclear && block.yields.empty()) {
      WARN("This file contains no primary yields - select another");
      continue;
    }
    if (!nuclear) {
      DLGPUTLOGICAL(lib, 5, true);
      DLGPUTLOGICAL(lib, 4, false);
    }
    ShowLibrarian(spec);
    return;
  }
}

void ReplaceAll() {
  if (!LibrarianShown(Librarian::IsotopesNuclear)) return;
  DialogObject& lib = DialogTable[NuclearSpec().templateId];
  const std::vector<std::string> reactions = ListItems(lib, 1108);
  const std::vector<std::string> doseRates = ListItems(lib, 1110);
  HideLibrarian(NuclearSpec());
  // The run judges the new reactions and dose rates with the case: a line
  // it refuses is named and left out, the others replace those of the case.
  std::vector<std::string> items = reactions;
  items.insert(items.end(), doseRates.begin(), doseRates.end());
  const auto replace = [&](const std::vector<int>& taken) {
    std::vector<std::string> r, d;
    for (int i : taken)
      (i < static_cast<int>(reactions.size()) ? r : d).push_back(items[static_cast<std::size_t>(i)]);
    ReplaceNuclearReactions(r, d);
  };
  // A refusal that names a line, or a part of one, leaves that line out.
  // A mother isotope without activity is the case's to mend (activities are
  // given on the page afterwards): told, not blamed on a line.
  const auto squeezed = [](std::string t) {
    t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return c == ' ' || c == '\t'; }), t.end());
    for (char& c : t)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return t;
  };
  const auto names = [&](const CaseRefusal& r, const std::string& item) {
    if (RefusalNames(r, item)) return true;
    if (r.message.rfind("ACTIVITY MUST BE GIVEN", 0) == 0) return false;
    const std::string part = squeezed(r.line);
    return !part.empty() && squeezed(item).find(part) != std::string::npos;
  };
  std::vector<int> all;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) all.push_back(i);
  // One check names every refused line. A replacement is whole or nothing:
  // with a line refused the case keeps its reactions, activities and dose
  // rates as they were.
  std::vector<CaseRefusal> named;
  CaseRefusal left;
  for (const CaseRefusal& r : NewCaseRefusals([&] { replace(all); })) {
    if (std::any_of(items.begin(), items.end(), [&](const std::string& item) { return names(r, item); }))
      named.push_back(r);
    else if (!left)
      left = r;
  }
  if (!named.empty()) {
    TellRefusals(named, "Nothing is replaced: the case keeps its own reactions.");
    return;
  }
  replace(all);
  if (left) WARN(left.text() + "\r- still to be mended before the case runs");
}

void Accept(bool all) {
  if (!LibrarianShown(Librarian::IsotopesYields)) return;
  DialogObject& lib = DialogTable[YieldSpec().templateId];
  HideLibrarian(YieldSpec());
  InputErrorCount = 0;
  const std::vector<std::string> items = ListItems(lib, 1109);
  std::vector<std::string> chosen;
  if (all) {
    chosen = items;
  } else {
    for (int i : SelectedItems(lib, 1109))
      if (i >= 1 && i <= static_cast<int>(items.size())) chosen.push_back(items[static_cast<std::size_t>(i - 1)]);
  }
  // The run judges the yields with the case: a refused one is named and left
  // out, the others are taken.
  const auto subset = [&](const std::vector<int>& taken) {
    std::vector<std::string> some;
    for (int i : taken) some.push_back(chosen[static_cast<std::size_t>(i)]);
    return some;
  };
  std::vector<int> taken;
  LibraryRefusals refused;
  for (const CaseRefusal& r : CheckItemsChange(chosen, [&](const std::vector<int>& t) { TakeIsotopeYieldItems(subset(t)); }, taken))
    refused.note(r.text());
  InputErrorCount = 0;
  TakeIsotopeYieldItems(subset(taken));
  refused.tell(taken.empty() ? "Not taken." : "The other lines are taken.");
  if (InputErrorCount > 0)
    WARN(std::to_string(InputErrorCount) + " error(s) occurred - see the log-file");
  MarkCaseChanged();
}

void Close() {
  if (LibrarianShown(Librarian::IsotopesNuclear))
    HideLibrarian(NuclearSpec());
  else if (LibrarianShown(Librarian::IsotopesYields))
    HideLibrarian(YieldSpec());
}

}  // namespace

void ISOTOPES_LIBRARIAN(DialogObject& dialog, int id, int kind) {
  if (RunActive) return;
  if (kind == dlg_doubleclick) {
    if (id == 1109)
      ISOTOPES_LIBRARIAN(dialog, 4, dlg_click);
    else
      NotYetProgrammed();
    return;
  }
  if (kind != dlg_click) return;
  switch (id) {
    case 1170: Open(NuclearSpec(), true); break;
    case 1043: Open(YieldSpec(), false); break;
    case 1157: ReplaceAll(); break;
    case 4: Accept(false); break;
    case 5: Accept(true); break;
    case 2: Close(); break;
    default: NotYetProgrammed();
  }
}

}  // namespace solvarion::ui
