// Printouts of the balance analyzer: the result list ("Reaction list with
// balance check", a header line on every page, columns at the list's TAB
// characters) and the help ("Balance analysis help", one page).
#include <algorithm>

#include "graphics/print_results.h"
#include "app/shell/settings_file.h"
#include "app/shell/shell.h"
#include "editors/balance_analyzer.h"
#include "engine/base/messages.h"

namespace solvarion::ui {

namespace {

constexpr int AnalyzerList = 1516;
constexpr int HelpList = 1518;
constexpr std::size_t PrintedItemLength = 110;

std::string TrimRight(std::string s) {
  const std::size_t n = s.find_last_not_of(' ');
  s.erase(n == std::string::npos ? 0 : n + 1);
  return s;
}

// A started print job with the report font: page geometry in device units.
struct Sheet {
  Canvas* dc = nullptr;
  double perCm = 0;
  int left = 0, right = 0, top = 0, bottom = 0, lineHeight = 0;

  // Starts the job DOCNAME; false (after "Nothing printed") when cancelled.
  bool start(const std::string& docName) {
    float r = 0;
    int w = 0, h = 0;
    int status = -1;
    STARTPRINT_DC(dc, r, w, h, status, docName);
    if (status != 0 || !dc) {
      WARN("Nothing printed");
      return false;
    }
    perCm = r;
    const auto& m = Settings.PageMargins;
    left = static_cast<int>(r * m[LeftMargin]);
    right = w - static_cast<int>(r * m[RightMargin]);
    top = static_cast<int>(r * m[TopMargin]);
    bottom = h - static_cast<int>(r * m[BottomMargin]);
    int points = 10;
    try {
      points = std::max(1, std::stoi(Settings.Fonts[ReportFont].Size));
    } catch (...) {
    }
    std::string face = TrimRight(Settings.Fonts[ReportFont].Face);
    if (face.empty()) face = "Courier New";
    dc->setFont(face, static_cast<int>(points * r * 2.54 / 72.0), false, false, 0);
    dc->setTextColour(0);
    lineHeight = std::max(1, dc->textExtent("Xg").y);
    font = face;
    fontHeight = static_cast<int>(points * r * 2.54 / 72.0);
    return true;
  }
  void newPage() {
    NEWPAGE(dc);
    dc->setFont(font, fontHeight, false, false, 0);
    dc->setTextColour(0);
  }
  void finish() {
    ENDDOCUMENT(dc);
    STOPPRINT();
  }
  int cm(double x) const { return static_cast<int>(x * perCm); }
  void textLeft(int x, int y, const std::string& t) { dc->text(x, y, t); }
  void textRight(int x, int y, const std::string& t) { dc->text(x - dc->textExtent(t).x, y, t); }
  void textCentred(int x, int y, const std::string& t) { dc->text(x - dc->textExtent(t).x / 2, y, t); }

  std::string font;
  int fontHeight = 0;
};

std::vector<std::string> ListItems(DialogObject& dialog, int list) {
  int n = 0;
  DLGREADINT(dialog, list, n, dlg_itemcount);
  std::vector<std::string> items;
  for (int i = 1; i <= n; ++i) {
    std::string t;
    DLGREADTEXT(dialog, list, t, i);
    items.push_back(t);
  }
  return items;
}

}  // namespace

bool PrintBalanceList(DialogObject& analyzer) {
  const std::vector<std::string> items = ListItems(analyzer, AnalyzerList);
  Sheet s;
  if (!s.start("Reaction list with balance check")) return false;
  const double rightMarginCm = Settings.PageMargins[RightMargin];
  int y = s.top - s.lineHeight;
  int page = 0;
  for (const std::string& item : items) {
    // One line down; a line that would pass the bottom margin starts a page.
    y += s.lineHeight;
    if (y + s.lineHeight > s.bottom) {
      s.newPage();
      y = s.top;
    }
    if (y <= s.top) {
      ++page;
      s.textLeft(s.left, y, "Solvarion");
      s.textCentred(s.left + s.cm(10.5 - rightMarginCm), y, "Reaction list with balance check");
      s.textLeft(s.left + s.cm(3.5), y, " ");
      s.textRight(s.right, y, "page " + std::to_string(page));
      y += 2 * s.lineHeight;
    }
    const std::string text = item.substr(0, std::min(item.size(), PrintedItemLength));
    if (text.find_first_not_of(' ') != std::string::npos) {
      // Number, left side, "=" with the right side, and a note at the right edge.
      static const double columns[] = {0.0, 1.5, 6.0};
      std::size_t from = 0;
      for (int f = 0; f < 4; ++f) {
        const std::size_t tab = text.find('\t', from);
        const std::string field = TrimRight(text.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
        if (f < 3)
          s.textLeft(s.left + s.cm(columns[f]), y, field);
        else
          s.textRight(s.right, y, field);
        if (tab == std::string::npos) break;
        from = tab + 1;
      }
    }
    if (y > s.bottom) {
      s.newPage();
      y = s.top;
    }
  }
  s.finish();
  return true;
}

bool PrintBalanceHelp(DialogObject& help) {
  const std::vector<std::string> items = ListItems(help, HelpList);
  Sheet s;
  if (!s.start("Balance analysis help")) return false;
  int y = s.top + 20;
  for (const std::string& item : items) {
    y += s.lineHeight;
    s.textLeft(s.left, y, TrimRight(item));
  }
  s.finish();
  return true;
}

}  // namespace solvarion::ui
