// What the case document asks of the window from a thread that reads or
// prepares a case away from the window thread (the case read again after a
// run, a job's next step): kept by that thread and done on the window
// thread once it is over. The pages are refreshed once afterwards, so the
// reader's own refresh is not kept.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "case/case_document.h"

namespace solvarion {

class KeptWindowCalls : public CaseWindowHooks {
 public:
  // KEEPREFRESH: the reader's refresh of the pages is kept too (a read that
  // stands for one on the window thread, whose caller may not refresh).
  explicit KeptWindowCalls(bool keepRefresh = false) : keepRefresh_(keepRefresh) {}
  void showParameters() override {
    if (keepRefresh_) keep([](CaseWindowHooks& h) { h.showParameters(); });
  }
  void getParameters() override { keep([](CaseWindowHooks& h) { h.getParameters(); }); }
  void resetPageControls() override { keep([](CaseWindowHooks& h) { h.resetPageControls(); }); }
  void tabularPageReset() override { keep([](CaseWindowHooks& h) { h.tabularPageReset(); }); }
  void showMainWindow() override { keep([](CaseWindowHooks& h) { h.showMainWindow(); }); }
  void clearGraphicsBoxes() override { keep([](CaseWindowHooks& h) { h.clearGraphicsBoxes(); }); }
  void showLog() override { keep([](CaseWindowHooks& h) { h.showLog(); }); }
  void showErrorListing(const std::string& path, const std::string& title) override {
    keep([path, title](CaseWindowHooks& h) { h.showErrorListing(path, title); });
  }
  void resetCurrentTable() override { keep([](CaseWindowHooks& h) { h.resetCurrentTable(); }); }
  void caseFileWritten(const std::string& path) override {
    keep([path](CaseWindowHooks& h) { h.caseFileWritten(path); });
  }
  // On the window thread, after the keeping thread was joined.
  void doAll(CaseWindowHooks& window) {
    for (const auto& call : calls_) call(window);
    calls_.clear();
  }
  void clear() { calls_.clear(); }

 private:
  void keep(std::function<void(CaseWindowHooks&)> call) { calls_.push_back(std::move(call)); }
  std::vector<std::function<void(CaseWindowHooks&)>> calls_;
  bool keepRefresh_ = false;
};

}  // namespace solvarion
