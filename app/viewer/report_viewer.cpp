// The Text Output page's viewer: page fills, the search and its Find dialog.
// The shown file is read again from its first line for every page and every
// search; only one page of text (at most 10,000 characters) is ever held.
#include "app/viewer/report_viewer.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/dialogs/shown_text.h"
#include "app/services/registry.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/window/fonts.h"
#include "app/window/metric_fonts.h"
#include "app/window/shell.h"
#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"
#include "engine/base/text_routines.h"
#include "engine/base/input_file.h"

namespace solvarion::ui {

std::string ViewTitle;
int ViewLineCount = 0;
bool ShowLineNumbers = false;
int FirstShownLine = 0;
int VisibleLineCount = 0;
bool FindWholeWords = false;
bool FindMatchCase = false;
bool FindUpward = false;
int FoundLine = 0;
int FoundColumn = 0;
int FoundLength = 0;

namespace {

constexpr int ViewerPage = 107;
constexpr int FindDialog = 152;
// A scratch channel for callers that show a file by its path.
constexpr int ShowChannel = 19;

DialogObject& Page() { return DialogTable[ViewerPage]; }
QPlainTextEdit* TextControl() { return qobject_cast<QPlainTextEdit*>(Page().widget(1015)); }

// Reads the lines of a text file as the viewer numbers them: each line cut
// to 2,000 characters and without trailing blanks; a blank first line is
// passed over.
class ViewerLines {
 public:
  // Read in pieces: a line of any length takes no more memory than the
  // characters shown of it; a file of any size may be shown.
  explicit ViewerLines(const std::string& path) : in_(path, static_cast<std::size_t>(ViewerLineLength), 0) {}
  bool ok() const { return in_.is_open(); }
  bool next(std::string& line) {
    if (!Raw(line)) return false;
    if (first_) {
      first_ = false;
      if (line.empty() && !Raw(line)) return false;
    }
    return true;
  }
  void rewind() {
    in_.rewind();
    first_ = true;
  }

 private:
  bool Raw(std::string& line) {
    if (!in_.readLine(line)) return false;
    line = Trim(line);
    return true;
  }
  TextLines in_;
  bool first_ = true;
};

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !Trim(path).empty() && std::filesystem::is_regular_file(Trim(path), ec);
}

// The log stays open for appending while it is shown: close it for reading
// (which flushes it) and say whether it must be opened again afterwards.
bool CloseLogIfShown(const std::string& path) {
  Channel& log = CH(LogUnit);
  if (!log.isOpen() || Trim(path).empty()) return false;
  std::error_code ec;
  if (!std::filesystem::equivalent(log.path(), Trim(path), ec)) return false;
  log.close();
  return true;
}
void ReopenLog() { CH(LogUnit).openAppend(ModulePaths.LogFile); }

// The report font of the page, created from the settings on first use.
const QFont& ReportFontOfPage() {
  if (!FontHandles.ReportFont) {
    FontSetting& f = Settings.Fonts[ReportFont];
    if (Trim(f.Face).empty()) f.Face = "Courier New";
    int size = 10;
    try {
      size = std::stoi(Trim(f.Size));
    } catch (...) {
    }
    QFont font = FaceFont(Trim(f.Face));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(std::max(1, size));
    FontHandles.ReportFont = font;
  }
  return *FontHandles.ReportFont;
}

int LineNumberWidth() { return ShowLineNumbers ? 5 : 0; }

// The line count of the visible text area (from the control's own size,
// which the layout sets: a page never shown has not laid out its inner view
// yet), in the report font the page draws with.
int CountVisibleLines() {
  if (QPlainTextEdit* e = TextControl()) {
    const int h = QFontMetrics(ReportFontOfPage()).lineSpacing();
    const int client = e->height() - 2 * e->frameWidth() - e->horizontalScrollBar()->sizeHint().height();
    return std::max(1, client / std::max(1, h));
  }
  const ControlRecord* r = Page().control(1015);
  return std::max(1, (r ? r->h : 420) / 16);
}

// The page text as the text control holds it: LF line ends.
std::string ControlText(const std::string& crlf) {
  std::string s;
  s.reserve(crlf.size());
  for (char c : crlf)
    if (c != '\r') s += c;
  return s;
}

// Where byte OFFSET of a CR LF page text lies among the characters of the
// text control, which drops the CRs and shows UTF-8 lines as characters.
int ControlOffset(const std::string& crlf, int offset) {
  offset = std::clamp(offset, 0, static_cast<int>(crlf.size()));
  const int lf = offset - static_cast<int>(std::count(crlf.begin(), crlf.begin() + offset, '\r'));
  return static_cast<int>(ShownOffset(ControlText(crlf), static_cast<std::size_t>(lf)));
}

// The line (from 0) and byte column (from 0) in the page of character
// POSITION of the text control: the bytes the page put into it say where
// the character stands in its line of the file.
struct PagePlace {
  int line = 0;
  int column = 0;
};
PagePlace PlaceInPage(int position) {
  std::string bytes;
  DLGREADTEXT(Page(), 1015, bytes);
  const std::size_t at = ByteOffset(bytes, std::max(0, position));
  const std::size_t lineStart = at == 0 ? 0 : bytes.rfind('\n', at - 1) + 1;  // npos + 1: the first line
  return {static_cast<int>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at), '\n')),
          static_cast<int>(at - lineStart)};
}

int ScrollPosition() {
  int p = 1;
  DLGREADINT(Page(), 1252, p, dlg_position);
  return p;
}

int CountFileLines(const std::string& path) {
  TextLines in(Trim(path), 0, 0);
  int n = 0;
  std::string line;
  while (in.readLine(line)) ++n;
  return n;
}

// A watched file that changed on disk since it was shown has a new length:
// the page and the scroll range follow it.
void FollowChangedFile() {
  if (Trim(WatchedFileName).empty() || Trim(WatchedFileName) != Trim(ShownFileName)) return;
  std::error_code ec;
  const auto time = std::filesystem::last_write_time(Trim(ShownFileName), ec);
  if (ec || time == WatchedFileTime) return;
  ViewLineCount = CountFileLines(ShownFileName);
  DLGPUTINT(Page(), 1252, std::max(1, ViewLineCount), dlg_maximum);
}

}  // namespace

// ---- Page text ----

std::string BuildViewerPage(const std::string& path, int first, int visible, int lineCount, bool numbers,
                            int& firstShown) {
  firstShown = 0;
  ViewerLines lines(Trim(path));
  std::string text;
  if (!lines.ok()) return text;
  const int last = first + visible;
  std::string line;
  for (int n = 1; n <= lineCount; ++n) {
    if (!lines.next(line)) break;
    if (n >= first && static_cast<int>(Trim(text).size()) < ViewerPageChars) {
      if (firstShown == 0) firstShown = n;
      if (numbers) {
        std::string num = n > 9999 ? "****" : std::to_string(n);
        text += std::string(4 - std::min<std::size_t>(4, num.size()), ' ') + num + ' ';
      }
      text += line;
      text += "\r\n";
      if (text.size() > static_cast<std::size_t>(ViewerPageChars)) text.resize(ViewerPageChars);
    }
    if (n >= last) break;
  }
  return text;
}

void MatchSelection(const std::string& pageText, int firstShown, bool numbers, int& start, int& end) {
  start = end = 0;
  if (FoundLength <= 0 || FoundColumn < 0 || FoundLine <= 0) return;
  if (FoundLine < firstShown) return;  // above the page: nothing selected
  end = FoundLine == firstShown ? FoundLength : 0;
  for (int k = 0; k < FoundLine - firstShown; ++k) {
    std::size_t cr = pageText.find("\r\n", static_cast<std::size_t>(start));
    start = cr == std::string::npos ? start + 1 : static_cast<int>(cr) + 2;
    end = start + FoundLength;
  }
  start += FoundColumn - 1 + (numbers ? 5 : 0);
  end += FoundColumn - 1 + (numbers ? 5 : 0);
}

// ---- SHOW_RESULT ----

void SHOW_RESULT(int unit, const std::string& title, const std::string& /*text*/, bool toEnd, bool switchPage) {
  DialogObject& page = Page();
  ViewLineCount = 10;
  ViewTitle = title.substr(0, 200);
  FoundLine = 0;
  if (QPlainTextEdit* e = TextControl()) {
    e->setFont(ReportFontOfPage());
    // The page holds only the lines shown; the scroll bar 1252 moves through the file.
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  DLGPUTTEXT(page, 1015, " ");

  // Without an open file the name a caller may have set stays.
  std::string path = ShownFileName;
  if (unit > 0) {
    Channel& ch = CH(unit);
    if (ch.isOpen()) {
      path = ch.path();
      ch.rewind();
      int count = 0;
      std::string line;
      while (ch.readLine(line)) ++count;
      ViewLineCount = count;
    } else {
      WARN("Error rewinding");
    }
    ch.close();
  }
  ShownFileName = path;

  DLGPUTINT(page, 1252, 1, dlg_minimum);
  DLGPUTINT(page, 1252, 16, dlg_pagestep);
  DLGPUTINT(page, 1252, std::max(1, ViewLineCount), dlg_maximum);
  int position = 1;
  if (toEnd) {
    // Half a page above the last line, from the lines the page holds at its
    // laid-out height: a page never shown yet has not sized its inner view.
    // A file shorter than half a page starts at its first line.
    position = std::max(1, ViewLineCount - CountVisibleLines() / 2);
  }
  DLGPUTINT(page, 1252, position, dlg_position);
  SCROLL_RESULT(page, 1252, 0);

  const int current = ShownTab();
  const int textTab = TabOf(ViewerPage);
  if (current != textTab && (switchPage || current != TabOf(112))) {
    SelectTab(textTab);
    CallHandler("CHANGETABSUB", MainDialog(), 1011, dlg_click);
  }

  std::error_code ec;
  WatchedFileTime = std::filesystem::last_write_time(Trim(ShownFileName), ec);
  WatchedFileName = ShownFileName;
  StartTimerProc(TimerProc::U, 5000);

  for (QWidget* w : QApplication::topLevelWidgets()) w->update();
}

std::string LONG_TITLE(const std::string& prefix, const std::string& path) {
  const std::string p = Trim(path);
  const int L = static_cast<int>(p.size());
  std::string result;
  if (L >= 80) {
    const auto slash = p.find_last_of('\\') != std::string::npos ? p.find_last_of('\\') : p.find_last_of('/');
    if (slash == std::string::npos) {
      result = prefix + p;
    } else {
      const std::string tail = Trim(p.substr(slash));
      const int n = std::max(0, 76 - static_cast<int>(prefix.size()) - static_cast<int>(tail.size()));
      result = prefix + p.substr(0, static_cast<std::size_t>(n)) + "..." + tail;
    }
  } else if (L + static_cast<int>(prefix.size()) >= 80) {
    result = prefix + "\r\n" + p;
  } else {
    result = prefix + p;
  }
  result.resize(100, ' ');
  return result;
}

bool ShowResultFile(const std::string& path, const std::string& title, bool toEnd, bool switchPage) {
  if (!CH(ShowChannel).open(Trim(path), true)) return false;
  SHOW_RESULT(ShowChannel, title, std::string(), toEnd, switchPage);
  return true;
}

// ---- SCROLL_RESULT ----

void SCROLL_RESULT(DialogObject&, int, int) {
  DialogObject& page = Page();
  DLGREADLOGICAL(page, 1209, ShowLineNumbers);
  FollowChangedFile();
  const int first = std::max(1, ScrollPosition());
  VisibleLineCount = CountVisibleLines();

  const bool logShown = CloseLogIfShown(ShownFileName);
  DLGPUTTEXT(page, 1208, ShownFileName);
  if (!FileExists(ShownFileName)) {
    if (logShown) ReopenLog();
    return;
  }
  const QFont& font = ReportFontOfPage();

  {
    TextLines probe(Trim(ShownFileName), 0, 0);
    if (probe.is_open()) {
      int firstShown = 0;
      std::string text = BuildViewerPage(ShownFileName, first, VisibleLineCount, ViewLineCount, ShowLineNumbers,
                                         firstShown);
      FirstShownLine = firstShown;
      if (ViewLineCount == 0) text = Trim(ViewTitle) + "\r\n\r\n- the file is empty -";
      if (!Trim(text).empty()) {
        QPlainTextEdit* e = TextControl();
        if (e) e->setFont(font);
        DLGPUTTEXT(page, 1015, ControlText(text));
        if (e) e->setFont(font);
        int start = 0, end = 0;
        MatchSelection(text, FirstShownLine, ShowLineNumbers, start, end);
        if (end > start && e) {
          const int length = static_cast<int>(e->document()->characterCount()) - 1;
          QTextCursor c(e->document());
          c.setPosition(std::min(ControlOffset(text, start), length));
          c.setPosition(std::min(ControlOffset(text, end), length), QTextCursor::KeepAnchor);
          e->setFocus();
          e->setTextCursor(c);
        }
      }
    }
  }
  if (logShown) ReopenLog();
  StartTimerProc(TimerProc::O, 100);
}

// ---- Search ----

bool MATCHING(const std::string& pattern, const std::string& line, int& col) {
  if (pattern.size() > line.size()) return false;
  const bool last = FindUpward;
  if (FindWholeWords) {
    std::string p = pattern, l = line;
    if (!FindMatchCase) {
      CAPS(p);
      CAPS(l);
    }
    std::string framed = " " + l + "  ";
    if (framed.find(p) == std::string::npos) return false;
    bool bracket = false;
    const std::size_t end = line.size() + 2;
    for (std::size_t i = 0; i < end && i < framed.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(framed[i]);
      if (c == '[') {
        bracket = true;
      } else if (c == ']' && bracket) {
        bracket = false;
      } else if (!bracket) {
        const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!alnum && !(p.size() == 1 && framed[i] == p[0])) framed[i] = ' ';
      }
    }
    const std::string word = " " + p + " ";
    const std::string head = framed.substr(0, end);
    const std::size_t at = last ? head.rfind(word) : head.find(word);
    if (at == std::string::npos) return false;
    col = static_cast<int>(at) + 1;  // the blank's position = the word's column in LINE
    return true;
  }
  std::string p = pattern, l = line;
  if (!FindMatchCase) {
    CAPS(p);
    CAPS(l);
  }
  const std::size_t at = last ? l.rfind(p) : l.find(p);
  if (at == std::string::npos) return false;
  col = static_cast<int>(at) + 1;
  return true;
}

void FIND_NEXT() {
  // 1. The caret in the text control is the starting point.
  if (QPlainTextEdit* e = TextControl(); e && e->hasFocus()) {
    const PagePlace caret = PlaceInPage(e->textCursor().position());
    FoundLine = FirstShownLine + caret.line;
    // A caret inside the line-number columns counts as the line's start.
    FoundColumn = std::max(0, caret.column - LineNumberWidth());
  }
  // 2.
  if (!FileExists(ShownFileName)) return;
  const bool logShown = CloseLogIfShown(ShownFileName);
  // 3.
  bool wrap = true;
  ViewerLines lines(Trim(ShownFileName));
  const std::string p = Trim(SearchText);
  const int k = static_cast<int>(p.size());
  int matchLine = 0, matchColumn = 0;
  if (lines.ok() && k > 0) {
    for (;;) {
      // 4.
      if (FindUpward && FoundLine == 0) FoundLine = ViewLineCount + 1;
      // 5.
      std::string t;
      for (int n = 1; n <= ViewLineCount; ++n) {
        if (!lines.next(t)) break;
        int m = 0;
        if (FindUpward) {
          if (n == FoundLine && FoundColumn > 1) {
            if (MATCHING(p, t.substr(0, FoundColumn - 1), m)) matchLine = n, matchColumn = m;
          } else if (n < FoundLine) {
            if (MATCHING(p, t, m)) matchLine = n, matchColumn = m;
          } else {
            break;
          }
        } else {
          if (n < FoundLine) continue;
          if (n == FoundLine) {
            const std::size_t from = static_cast<std::size_t>(std::max(0, FoundColumn));
            if (from <= t.size() && MATCHING(p, t.substr(from), m)) {
              matchLine = n, matchColumn = m + FoundColumn;
              break;
            }
          } else if (MATCHING(p, t, m)) {
            matchLine = n, matchColumn = m;
            break;
          }
        }
      }
      // 6. Once round from the other end.
      if (matchLine == 0 && wrap) {
        wrap = false;
        lines.rewind();
        FoundLine = 0;
        if (QPlainTextEdit* e = TextControl()) e->moveCursor(QTextCursor::Start);
        continue;
      }
      break;
    }
  }
  // 7.
  if (matchLine > 0) {
    FoundLength = k;
    FoundLine = matchLine;
    FoundColumn = matchColumn;
    int position = ScrollPosition();
    if (FirstShownLine > 1 && matchLine < FirstShownLine + 2) {
      position = std::max(1, matchLine - VisibleLineCount + 2);
    } else if (matchLine > FirstShownLine + VisibleLineCount - 2) {
      position = std::max(1, matchLine - 2);
    }
    DLGPUTINT(Page(), 1252, position, dlg_position);
    if (logShown) ReopenLog();
    SCROLL_RESULT(Page(), 1252, 0);
    return;
  }
  FoundLine = 0;
  if (logShown) ReopenLog();
  WARN("Could not find \"" + p + "\"");
}

namespace {

void RunFindDialog() {
  DialogObject& find = DialogTable[FindDialog];
  DLGMODAL(find, MainWindow());
  std::string text;
  DLGREADTEXT(find, 1401, text);
  SearchText = text.substr(0, 80);
}

void TakeOverSelection(DialogObject& find);

// The Find dialog opens: options, and the selection of the page as the text.
void OpenFindDialog(DialogObject& find) {
  DLGPUTLOGICAL(find, 1205, FindWholeWords);
  DLGPUTLOGICAL(find, 1038, FindMatchCase);
  DLGPUTLOGICAL(find, 1206, FindUpward);
  DLGPUTLOGICAL(find, 1207, !FindUpward);
  TakeOverSelection(find);
  // The text taken over (or the last one searched) is selected, so that
  // typing replaces it.
  if (auto* field = qobject_cast<QLineEdit*>(find.widget(1401))) {
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
  }
}

// The selection of the page becomes the text to find.
void TakeOverSelection(DialogObject& find) {
  QPlainTextEdit* e = TextControl();
  if (!e || !e->textCursor().hasSelection()) return;
  // The selected bytes of the page, so that the search finds what was
  // selected whichever way its line is shown.
  const QTextCursor c = e->textCursor();
  std::string page;
  DLGREADTEXT(Page(), 1015, page);
  const std::size_t from = ByteOffset(page, c.selectionStart());
  const std::string selected = page.substr(from, ByteOffset(page, c.selectionEnd()) - from);
  DLGPUTTEXT(find, 1401, selected);
  const PagePlace start = PlaceInPage(c.selectionStart());
  FoundLine = FirstShownLine + start.line;
  FoundColumn = std::max(0, start.column + 1 - LineNumberWidth());
  FoundLength = static_cast<int>(Trim(selected).size());
}

}  // namespace

void SEARCH_RESULT(DialogObject& dialog, int id, int kind) {
  DialogObject& find = DialogTable[FindDialog];
  if (kind == dlg_opened && &dialog == &find) {
    OpenFindDialog(find);
    return;
  }
  if (kind != dlg_click) return;
  if (id == 1400) {
    if (!Trim(WatchedFileName).empty()) RunFindDialog();
    return;
  }
  if (id != 30024 && id != 30030) return;
  if (&dialog == &find) {
    DLGREADLOGICAL(find, 1205, FindWholeWords);
    DLGREADLOGICAL(find, 1038, FindMatchCase);
    DLGREADLOGICAL(find, 1206, FindUpward);
    DLGEXIT(find);
  }
  if (Trim(WatchedFileName).empty()) return;
  std::string text;
  DLGREADTEXT(find, 1401, text);
  SearchText = text.substr(0, 80);
  if (Trim(SearchText).empty()) {
    RunFindDialog();
    return;
  }
  bool up = false;
  DLGREADLOGICAL(find, 1206, up);
  FindUpward = id == 30030 ? !up : up;
  FIND_NEXT();
  FindUpward = up;
}

}  // namespace solvarion::ui
