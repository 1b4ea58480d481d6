// Printouts of the balance analyzer (declared with it in
// editors/balance_analyzer.h): the result list ("Reaction list with balance
// check", a header line on every page, columns at the list's TAB characters)
// and the help ("Balance analysis help", one page).
#include <algorithm>

#include "app/services/settings_file.h"
#include "editors/balance_analyzer.h"
#include "engine/base/messages.h"
#include "graphics/listing.h"
#include "graphics/print_job.h"
#include "graphics/text_placement.h"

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

// Starts the job DOCNAME in the report font; null (after "Nothing printed")
// when no printer was chosen.
Canvas* StartListing(const std::string& docName) {
  Canvas* dc = nullptr;
  float dotsPerCm = 0;
  int width = 0, height = 0, status = -1;
  STARTPRINT_DC(dc, dotsPerCm, width, height, status, docName);
  if (status != 0 || !dc) {
    WARN("Nothing printed");
    return nullptr;
  }
  const FontSetting& font = Settings.Fonts[ReportFont];
  SETDEFAULTFONT(*dc, TrimRight(font.Face).empty() ? std::string("Courier New") : font.Face, font.Size);
  SELECTRELATIVEFONT(*dc, 0.0f, "Normal", 0);
  return dc;
}

int Cm(double x) { return static_cast<int>(x * PrintJobState.DotsPerCm); }

}  // namespace

bool PrintBalanceList(DialogObject& analyzer) {
  const std::vector<std::string> items = ListItems(analyzer, AnalyzerList);
  Canvas* dc = StartListing("Reaction list with balance check");
  if (!dc) return false;
  auto& s = PrintJobState;
  TAB_STOP(*dc, 0.0f, 'L', static_cast<float>(10.5 - Settings.PageMargins[RightMargin]), 'C', 3.5f, 'L', 0.0f, 'R');
  s.LineY = s.PageTop - s.LineHeight;
  int page = 0;
  for (const std::string& item : items) {
    CHECKPAGE(*dc, s.LineY, 0.0f, "N");
    if (s.LineY <= s.PageTop) {
      ++page;
      LINE_OUT(*dc, "Solvarion", "Reaction list with balance check", " ", "page " + std::to_string(page));
      s.LineY += 2 * s.LineHeight;
    }
    const std::string text = item.substr(0, std::min(item.size(), PrintedItemLength));
    if (text.find_first_not_of(' ') != std::string::npos) {
      // Number, left side, "=" with the right side, and a note at the right edge.
      static const double columns[] = {0.0, 1.5, 6.0};
      std::size_t from = 0;
      for (int f = 0; f < 4; ++f) {
        const std::size_t tab = text.find('\t', from);
        const std::string field =
            TrimRight(text.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
        int x = f < 3 ? s.PageLeft + Cm(columns[f]) : s.PageRight;
        if (f < 3)
          PRINT_L(*dc, x, s.LineY, field);
        else
          PRINT_R(*dc, x, s.LineY, field);
        if (tab == std::string::npos) break;
        from = tab + 1;
      }
    }
    if (s.LineY > s.PageBottom) {
      NEWPAGE(dc);
      SELECTRELATIVEFONT(*dc, 0.0f, "Normal", 0);
      s.LineY = s.PageTop;
    }
  }
  ENDDOCUMENT(dc);
  STOPPRINT();
  return true;
}

bool PrintBalanceHelp(DialogObject& help) {
  const std::vector<std::string> items = ListItems(help, HelpList);
  Canvas* dc = StartListing("Balance analysis help");
  if (!dc) return false;
  const auto& s = PrintJobState;
  int y = s.PageTop + 20;
  for (const std::string& item : items) {
    y += s.LineHeight;
    int x = s.PageLeft;
    PRINT_L(*dc, x, y, TrimRight(item));
  }
  ENDDOCUMENT(dc);
  STOPPRINT();
  return true;
}

}  // namespace solvarion::ui
