// The window side of the case document: what the reader, the loader and the
// writer ask of the pages, installed when the program's library is loaded.
#include <QWidget>

#include <memory>

#include "app/pages/page_parts.h"
#include "app/pages/page_transfer.h"
#include "app/services/registry.h"
#include "app/services/services.h"
#include "app/services/timers.h"
#include "app/viewer/report_viewer.h"
#include "app/window/shell.h"
#include "case/case_document.h"

namespace solvarion::ui {

using namespace pages;

namespace {

// The x-range scroll bar and zoom slider of a graph page at their start.
void ResetGraphRange(int page, int zoomLevels) {
  DialogObject& d = Page(page);
  DLGPUTINT(d, 1262, 0, dlg_minimum);
  DLGPUTINT(d, 1262, 1000, dlg_pagestep);
  DLGPUTINT(d, 1262, 1000, dlg_maximum);
  DLGPUTINT(d, 1262, 0, dlg_position);
  DLGPUTINT(d, 1263, 0, dlg_minimum);
  DLGPUTINT(d, 1263, 1, dlg_linestep);
  DLGPUTINT(d, 1263, 1, dlg_pagestep);
  DLGPUTINT(d, 1263, zoomLevels, dlg_maximum);
  DLGPUTINT(d, 1263, 0, dlg_position);
}

class PageHooks : public CaseWindowHooks {
 public:
  void showParameters() override { SHOW_PARAMETERS(); }
  void getParameters() override { GET_PARAMETERS(); }
  void resetPageControls() override {
    ResetGraphRange(112, 16);
    ResetGraphRange(140, 20);
  }
  void tabularPageReset() override {
    Check(Page(140), 1501, true);
    DLGPUTTEXT(Page(140), 1164, " ");
  }
  void showMainWindow() override {
    if (QWidget* splash = SplashDialog().window()) splash->hide();
    if (QWidget* main = MainWindow()) main->show();
  }
  void clearGraphicsBoxes() override {
    for (int dialog : {143, 144}) {
      Check(Page(dialog), 1151, false);
      Check(Page(dialog), 1150, false);
    }
  }
  void showLog() override { CallHandler("SOLVARIONAPPLY", MainDialog(), 1146, dlg_click); }
  void showErrorListing(const std::string& path, const std::string& title) override {
    ShowResultFile(path, title, false, true);
  }
  void resetCurrentTable() override { CurrentTable = 0; }
  void caseFileWritten(const std::string& path) override { WatchedFileWritten(path); }
};

}  // namespace

void InstallCaseWindowHooks() { SetCaseWindowHooks(std::make_shared<PageHooks>()); }

namespace {
// The document's hooks hold no state, so installing them while the library
// loads is safe and needs no call from the start-up code.
const bool installed = (InstallCaseWindowHooks(), true);
}  // namespace

}  // namespace solvarion::ui
