// The balance analyzer command and its dialog (179): the analysis of the
// reaction list runs each time the dialog opens, writes "Analysis.log" and
// fills the result list; Print prints the list and shows the dialog again.
#include "editors/balance_analyzer.h"

#include <QAbstractItemView>
#include <QListWidget>

#include "app/pages/page_parts.h"
#include "app/pages/page_transfer.h"
#include "app/services/services.h"
#include "app/window/fonts.h"
#include "app/window/shell.h"
#include "case/balance/result_list.h"
#include "case/case_document.h"

namespace solvarion::ui {

balance::BalanceAnalysis LastBalanceAnalysis;

namespace {
constexpr int Analyzer = 179;
constexpr int ResultList = 1516;
constexpr int PrintButton = 30018;
}  // namespace

void RunBalanceAnalysis() {
  while (DLGMODAL(DialogTable[Analyzer], MainWindow()) == PrintButton) {
    if (!PrintBalanceList(DialogTable[Analyzer])) return;
  }
}

void REACTION_ANALYSIS_SETUP(DialogObject& dialog, int, int kind) {
  // The dialog-level handler also hears the closing: the analysis runs once
  // per showing, when the dialog opens.
  if (kind != dlg_opened) return;
  DLGPUTINT(dialog, ResultList, 0, dlg_itemcount);
  SetListColumnStops(dialog, ResultList,
                     {pages::DialogUnits(dialog, ResultList, 30), pages::DialogUnits(dialog, ResultList, 140),
                      pages::DialogUnits(dialog, ResultList, 300)});
  std::vector<std::string> lines;
  if (ReactionCount > 0 && ReactionList.allocated())
    for (int n = 1; n <= std::min(ReactionCount, ReactionList.ubound()); ++n) lines.push_back(ReactionList(n));
  if (lines.empty()) {
    DLGPUTTEXT(dialog, ResultList, balance::EmptyReactionList, dlg_append);
  } else {
    LastBalanceAnalysis = balance::REACTION_ANALYSIS(lines, CaseName);
    balance::WriteAnalysisLog(LastBalanceAnalysis, AnalysisLogName);
    for (const std::string& line : balance::BalanceResultLines(lines, LastBalanceAnalysis))
      DLGPUTTEXT(dialog, ResultList, line, dlg_append);
  }
  if (QWidget* list = dialog.widget(ResultList)) list->setFont(FontHandles.WindowFont);
  // A long reaction moves the columns after it right.
  WidenListColumnStops(dialog, ResultList, FontHandles.WindowFont);
}

}  // namespace solvarion::ui
