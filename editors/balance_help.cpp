// The help of the balance analyzer (180): a fixed page of explanation,
// shown once and printed on Print.
#include <QAbstractItemView>
#include <QListWidget>

#include "app/services/services.h"
#include "app/window/fonts.h"
#include "app/window/shell.h"
#include "editors/balance_analyzer.h"

namespace solvarion::ui {

namespace {
constexpr int HelpList = 1518;
// DLGMODAL returns the id of the button that closed the dialog, so this id is also the exit code
// that asks for printing.
constexpr int PrintButton = 30018;
}  // namespace

const std::array<std::string, 20>& BalanceHelpLines() {
  // The array size must match the number of entries: with fewer, the rest would be empty lines at
  // the end; with more, it does not compile. It is built on the first call and lives until the
  // program ends, so the returned reference stays valid.
  static const std::array<std::string, 20> lines = {
      "",
      "Mass balance in Solvarion",
      "",
      "In Solvarion it is allowed to use names like \"product\" or \"DUMMY\" as well as standard chemical notation.",
      "The program recognizes each individual name as an item and does not analyze it for atoms.",
      "",
      "The mass balance is maintained for the whole reaction system but not for each reaction.",
      "",
      std::string(55, '_'),
      "",
      "Stoichiometric balance in Solvarion",
      "",
      "The GUI offers a stoichiometric check of each reaction as well as a check of consistency of possible symbols,",
      "when a standard chemical notation is used in the reaction system.",
      "",
      "Atoms must be represented by either a single uppercase letter (e.g. H) or an uppercase letter followed by",
      "a lowercase letter (e.g. Na).",
      "",
      "Symbols are written as sequences of letters and digits starting with a lowercase letter (e.g. aSymbol3).",
      "In any reaction, the same symbol must occur on one side only.",
  };
  return lines;
}

void BALANCE_HELP(DialogObject& help) {
  // Printing starts after the dialog has closed and takes its text from the dialog's list, not
  // from BalanceHelpLines.
  if (DLGMODAL(help, MainWindow()) == PrintButton) PrintBalanceHelp(help);
}

void BALANCE_HELP_SETUP(DialogObject& dialog, int, int kind) {
  if (kind != dlg_opened) return;
  // Setting the count to 0 empties the list; otherwise a second opening would append the twenty
  // lines again.
  DLGPUTINT(dialog, HelpList, 0, dlg_itemcount);
  for (const std::string& line : BalanceHelpLines()) DLGPUTTEXT(dialog, HelpList, line, dlg_append);
  // The cast gives null when the control has no widget or is no QListWidget; the text is then
  // shown without these settings.
  if (auto* list = qobject_cast<QListWidget*>(dialog.widget(HelpList))) {
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setCurrentItem(nullptr);
    list->setFont(FontHandles.WindowFont);
  }
}

}  // namespace solvarion::ui
