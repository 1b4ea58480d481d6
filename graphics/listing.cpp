// Listings on printer pages and in text files, and printing a text file.
#include "graphics/listing.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "app/services/settings_file.h"
#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "engine/base/messages.h"
#include "engine/base/input_file.h"
#include "engine/base/text_routines.h"
#include "graphics/print_job.h"
#include "graphics/text_placement.h"

namespace solvarion::ui {

namespace {

// Borrowed pointers, all null at start. A bound stream must stay alive until its slot is rebound
// or cleared, since LINE_OUT checks for null and nothing else.
std::array<std::ostream*, 10> ListingFiles{};

// Leading blanks stay. For a blank text the search gives npos, and npos + 1 wraps to 0, so the
// result is empty.
std::string Visible(const std::string& text) { return text.substr(0, text.find_last_not_of(' ') + 1); }
bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }
// A tab kind as the engine capitalises letters (never by the locale).
char Upper(char c) { return CAPS_COPY(std::string_view(&c, 1)).front(); }

void UnknownKind(char kind) { WARN(std::string("Unknown kind of print \"") + kind + "\""); }

// P counts from the left margin for the first field and for any positive P; otherwise the second
// field counts from the middle of the frame and the last two from its right edge. With 100 dots
// per cm and a frame of 200..1900, P = 0 gives 200, 1050, 1900 and 1900, and P = -2 as the third
// field gives 1700.
int PrinterStop(int i, float p) {
  const auto& s = PrintJobState;
  const float at = s.DotsPerCm * p;
  if (i == 0 || p > 0.0f) return static_cast<int>(at + s.PageLeft);
  if (i == 1) return static_cast<int>(at + (s.PageLeft + s.PageRight) / 2);
  return static_cast<int>(at + s.PageRight);
}

int FileStop(int target, int i, float p) {
  if (target == 2) {
    if (i >= 2 && p <= 0.0f) return static_cast<int>(800 - p * 10);
    return static_cast<int>(p * 10);
  }
  // Twelve columns to the inch, and the results are 1-based as PUT_LINE expects: 2.54 cm as the
  // first field is column 13.
  const float columns = p / 2.54f * 12;
  if (i == 0 || p > 0.0f) return static_cast<int>(columns + 1);
  if (i == 1) return static_cast<int>(columns + 40);
  if (i == 2) return static_cast<int>(columns + 80);
  return static_cast<int>(80 - columns);
}

}  // namespace

void SetListingFile(int n, std::ostream* out) {
  if (n >= 0 && n <= 9) ListingFiles[static_cast<std::size_t>(n)] = out;
}

// The stops stay in PrintJobState for every later LINE_OUT. Printer stops are computed from the
// page frame, so STARTPRINT must come first, and a switch between printer and file needs a new
// call because both share the same four stops.
void TAB_STOP(ListingTarget target, float p1, char k1, float p2, char k2, float p3, char k3, float p4, char k4) {
  auto& s = PrintJobState;
  const std::array<float, 4> p{p1, p2, p3, p4};
  s.TabKinds = {Upper(k1), Upper(k2), Upper(k3), Upper(k4)};
  for (int i = 0; i < 4; ++i)
    s.TabStops[static_cast<std::size_t>(i)] =
        target.printer() ? PrinterStop(i, p[static_cast<std::size_t>(i)])
                         : FileStop(target.file, i, p[static_cast<std::size_t>(i)]);
}

void CHECKPAGE(ListingTarget target, int& y, float dsize, const std::string& style) {
  if (!target.printer()) return;
  auto& s = PrintJobState;
  // The step comes before the test, so Y enters as the line last used. With LineHeight 50 and
  // PageBottom 1000, 900 moves to 950 and still fits, while 950 moves to 1000 and breaks the page.
  y += s.LineHeight;
  if (y + s.LineHeight > s.PageBottom) {
    NEWPAGE(target.dc);
    // NEWPAGE has reset the stored font, so it must be selected again before more text is measured
    // or drawn.
    SELECTRELATIVEFONT(*target.dc, dsize, style, 0);
    y = s.PageTop;
  }
}

void PRINT_TXT(Canvas& dc, int tab, char kind, const std::string& text) {
  if (Blank(text)) return;
  const auto& s = PrintJobState;
  const int y = s.LineY;
  const std::string t = Visible(text);
  switch (kind) {
    case 'L': dc.text(tab, y, t); break;
    case 'R': {
      // Leading blanks move to the end: the visible text ends at the stop.
      const std::string a = text.substr(text.find_first_not_of(' ')) + std::string(text.find_first_not_of(' '), ' ');
      const std::string shown = a.substr(0, t.size());
      // A text too wide for the space before its stop starts at the left margin instead of running
      // out of the frame.
      dc.text(std::max(s.PageLeft, tab - dc.textExtent(shown).x), y, Visible(shown));
      break;
    }
    // Half the width goes left of the stop, but not beyond the first field's stop: a width of 300
    // at stop 1000 starts at 850.
    case 'C': dc.text(std::max(s.TabStops[0], tab - dc.textExtent(t).x / 2), y, t); break;
    // An unknown kind is still printed, left-aligned; PUT_LINE leaves such a field out.
    default:
      UnknownKind(kind);
      dc.text(tab, y, t);
  }
}

void PUT_LINE(std::string& line, int tab, char kind, const std::string& text) {
  if (Blank(text)) return;
  const int n = static_cast<int>(Visible(text).size());
  int start = 1;
  switch (kind) {
    case 'L': start = std::max(1, tab); break;
    // The last character lands on the stop: three characters at stop 80 fill columns 78..80.
    case 'R': start = std::max(1, tab - n + 1); break;
    case 'C': start = std::max(1, tab - n / 2 + 1); break;
    default: UnknownKind(kind); return;
  }
  // The full length makes start - 1 a valid position for the replace below, whatever the caller
  // passed in.
  line.resize(200, ' ');
  if (start > 200) return;
  // The field and everything right of it: later fields are placed after it.
  const std::string field = text.substr(0, static_cast<std::size_t>(200 - start + 1));
  line.replace(static_cast<std::size_t>(start - 1), std::string::npos, field);
  line.resize(200, ' ');
}

void LINE_OUT(ListingTarget target, const std::string& t1, const std::string& t2, const std::string& t3,
              const std::string& t4) {
  auto& s = PrintJobState;
  const std::array<const std::string*, 4> fields{&t1, &t2, &t3, &t4};
  // The fields share one LineY, which is not advanced here: the caller moves it, usually with
  // CHECKPAGE, or the next line prints over this one.
  if (target.printer()) {
    for (std::size_t i = 0; i < 4; ++i) PRINT_TXT(*target.dc, s.TabStops[i], s.TabKinds[i], *fields[i]);
    return;
  }
  std::string line(200, ' ');
  for (std::size_t i = 0; i < 4; ++i) PUT_LINE(line, s.TabStops[i], s.TabKinds[i], *fields[i]);
  if (target.file >= 0 && target.file <= 9) {
    if (std::ostream* out = ListingFiles[static_cast<std::size_t>(target.file)]) *out << Visible(line) << '\n';
  }
  s.LineY += s.LineStep;
}

void LINE_OUT_1(ListingTarget target, const std::string& text) {
  // CHECKPAGE moves before the line is drawn, so LineY has to stand one line above the first line
  // wanted.
  CHECKPAGE(target, PrintJobState.LineY, 0.0f, "N");
  LINE_OUT(target, text);
}

// The characters of a line of a text file printed: more than a line of a
// page holds in the smallest font.
constexpr std::size_t PrintedLineLength = 4096;

void PRINTFILE(DialogObject&, const std::string& docName, const std::string& file) {
  // In pieces: a line is printed to its first PrintedLineLength characters
  // (more do not fit a page), whatever its length in the file.
  TextLines in(Trim(file), PrintedLineLength, 0);
  if (!in.is_open()) {
    WARN("There is nothing to print");
    return;
  }
  Canvas* dc = nullptr;
  if (!STARTPRINT(dc, docName)) {
    // A cancelled dialog stays silent, and STARTPRINT has already reported a setup error itself.
    if (LastPrintStartFailure == PrintStartFailure::NoRoom) WARN("Nothing printed");
    return;
  }
  const FontSetting& font = Settings.Fonts[ReportFont];
  SETDEFAULTFONT(*dc, font.Face.empty() ? std::string("Courier New") : font.Face, font.Size);
  STARTDOCUMENT(dc, docName);
  auto& s = PrintJobState;
  std::string line;
  auto next = [&]() -> bool { return in.readLine(line); };
  bool more = next();
  SELECTRELATIVEFONT(*dc, 1.0f, "Normal", 0);
  SELECTRELATIVEFONT(*dc, 0.0f, "Normal", 0);
  // The fourth stop at 0 is the right edge of the frame, where the page number ends.
  TAB_STOP(*dc, 0.0f, 'L', 3.4f, 'R', 3.5f, 'L', 0.0f, 'R');
  // One line above the frame, so that the first CHECKPAGE lands on PageTop, the sign that a page
  // still needs its header.
  s.LineY = s.PageTop - s.LineHeight;
  int page = 0;
  while (more) {
    CHECKPAGE(*dc, s.LineY, 0.0f, "N");
    if (s.LineY <= s.PageTop) {
      ++page;
      s.LineY = s.PageTop;
      std::string number = Fmt("(I6)", {page});
      number = number.substr(number.find_first_not_of(' '));
      LINE_OUT(*dc, Trim(docName), "", "", "page " + number);
      // Leaves one empty line between the header and the text.
      s.LineY += 2 * s.LineHeight;
    }
    // A line wider than the paper (a report of LINELE 132 on A4) is never
    // cut: it goes on in the next lines, from the same left edge.
    std::string shown = Visible(line);
    const int room = std::max(1, s.PageRight - s.PageLeft);
    // A single remaining character is drawn below even if it is too wide, so the loop ends on any
    // paper width.
    while (shown.size() > 1 && dc->textExtent(shown).x > room) {
      std::size_t fits = 1, wider = shown.size();  // fits fits, wider does not
      // Halves the gap until the two are neighbours. Of 132 characters with room for 100, it tries
      // 66, 99, 115, 107, 103, 101 and 100, prints 100 and leaves 32 for the next line.
      while (wider - fits > 1) {
        const std::size_t mid = (fits + wider) / 2;
        (dc->textExtent(shown.substr(0, mid)).x <= room ? fits : wider) = mid;
      }
      dc->text(s.PageLeft, s.LineY, shown.substr(0, fits));
      shown = shown.substr(fits);
      CHECKPAGE(*dc, s.LineY, 0.0f, "N");
      if (s.LineY <= s.PageTop) {
        ++page;
        s.LineY = s.PageTop;
        std::string number = Fmt("(I6)", {page});
        LINE_OUT(*dc, Trim(docName), "", "", "page " + number.substr(number.find_first_not_of(' ')));
        s.LineY += 2 * s.LineHeight;
      }
    }
    // An empty line draws nothing but has already taken its height in CHECKPAGE.
    if (!shown.empty()) dc->text(s.PageLeft, s.LineY, shown);
    more = next();
    if (more) {
      const auto ff = line.find('\f');
      if (ff != std::string::npos) {
        line = line.substr(ff + 1);
        // Puts the next CHECKPAGE past the frame bottom, so it starts a new page and the text
        // after the form feed follows a fresh header.
        s.LineY = s.PageBottom;
      }
    }
  }
  // This destroys the canvas, so dc must not be used afterwards; STOPPRINT then finds an empty
  // job.
  ENDDOCUMENT(dc);
  STOPPRINT();
}

}  // namespace solvarion::ui
