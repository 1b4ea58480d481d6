// The settings file: our own reader and writer, so that the key names, their
// order and the section line stay exactly as the file has always had them.
#include "app/services/settings_file.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <vector>

#include "app/dialogs/dialog_table.h"
#include "app/dialogs/shown_text.h"
#include "app/services/program_paths.h"
#include "app/services/services.h"
#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "engine/base/input_file.h"
#include "engine/base/messages.h"
#include "engine/base/user_files.h"

namespace solvarion::ui {

SettingsRecord Settings;

namespace {

std::string LeftAdjust(const std::string& s) {
  std::size_t n = s.find_first_not_of(' ');
  return n == std::string::npos ? std::string() : s.substr(n);
}

// A fixed integer field: blanks ignored, optional sign, digits.
bool ReadIntField(const std::string& field, int& value) {
  long long v = 0;
  std::string compact;
  for (char c : field)
    if (c != ' ') compact += c;
  if (compact.empty()) return false;
  if (!ReadFortranInt(compact, v) || v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

bool ReadRealField(const std::string& field, double& value) {
  std::string compact;
  for (char c : field)
    if (c != ' ') compact += c;
  if (compact.empty()) return false;
  return ReadFortranReal(compact, value);
}

// Integers separated by blanks or commas; all N or nothing.
template <std::size_t N>
bool ReadIntList(const std::string& text, std::array<int, N>& out, std::size_t first, std::size_t count,
                 bool& outOfRange, int lowest, int highest) {
  outOfRange = false;
  std::string t = text;
  for (char& c : t)
    if (c == ',') c = ' ';
  std::istringstream in(t);
  std::vector<int> values;
  std::string word;
  while (values.size() < count && in >> word) {
    int v = 0;
    if (!ReadIntField(word, v)) return false;
    values.push_back(v);
  }
  if (values.size() < count) return false;
  for (const int v : values) outOfRange = outOfRange || v < lowest || v > highest;
  if (outOfRange) return false;
  for (std::size_t i = 0; i < count; ++i) out[first + i] = values[i];
  return true;
}

// The six fields of "Window=": each ends at a comma or after 10 columns.
bool ReadWindowFields(const std::string& text, std::array<int, 6>& out) {
  std::array<int, 6> v{};
  std::size_t pos = 0;
  for (int i = 0; i < 6; ++i) {
    if (pos >= text.size()) return false;
    std::size_t comma = text.find(',', pos);
    std::size_t end = std::min(comma == std::string::npos ? text.size() : comma, pos + 10);
    if (!ReadIntField(text.substr(pos, end - pos), v[i])) return false;
    pos = (end < text.size() && text[end] == ',') ? end + 1 : end;
  }
  out = v;
  return true;
}

std::string Head(const std::string& s, std::size_t n) { return s.substr(0, std::min(n, s.size())); }

// The lines of the settings file that were not understood: told in one box
// after the file is read (a damaged file of hundreds of lines would
// otherwise open a box for each), the first few by name with the count.
class WrongLines {
 public:
  void add(const std::string& line) {
    if (lines_.size() < Named) lines_.push_back(Trim(line));
    ++count_;
  }
  void tell(const std::string& path) const {
    if (count_ == 0) return;
    if (count_ == 1) {
      WARN("Wrong ini-parameter: " + lines_.front());
      return;
    }
    std::string text = "Wrong ini-parameters: " + std::to_string(count_) + " lines of " + path;
    for (const std::string& line : lines_) text += "\r" + line;
    if (count_ > lines_.size()) text += "\r... and " + std::to_string(count_ - lines_.size()) + " more";
    WARN(text);
  }

 private:
  static constexpr std::size_t Named = 5;
  std::vector<std::string> lines_;
  std::size_t count_ = 0;
};

}  // namespace

void SetSettingDefaults(SettingsRecord& s) {
  s.Fonts[FormulaFont] = {"12", "Arial"};
  s.Fonts[GraphicsFont] = {"10", "Arial"};
  s.Fonts[ReportFont] = {"10", "Courier New"};
  s.WindowFontSize = 8;
  s.PageMargins = {2.0, 2.0, 2.0, 2.0};
  s.FormulaPaneSizes = {200, 200, 200, 100};
  s.CurveColours = {RGBValue(0, 0, 0),     RGBValue(255, 0, 0),   RGBValue(0, 255, 0),
                    RGBValue(0, 0, 255),   RGBValue(255, 0, 255), RGBValue(128, 128, 0),
                    RGBValue(0, 0, 128),   RGBValue(0, 128, 128), RGBValue(0, 0, 0)};
  s.CurveLineTypes = {0, 1, 1, 1, 1, 1, 1, 1, 1};
  s.EditorChoice = 0;
  s.OwnEditorPath.clear();
  s.ShowButtonTips = true;
  s.StartFile.clear();
  s.WindowRead = false;
}

bool FontSizeAcceptable(const std::string& text) {
  int v = 0;
  return ReadIntField(text, v) && v >= 1 && v <= LargestFontSize;
}

bool WindowFontSizeAcceptable(int size) { return size == 8 || size == 10 || size == 12; }

// The most characters of a line of the settings: a key and the longest path
// the system takes.
constexpr std::size_t SettingsLineLimit = 64 + 4096;

bool ReadSettingsFile(const std::string& path, SettingsRecord& s) {
  // Through the one open of the program's input files: a FIFO or a device
  // at the name would hold the start-up for ever.
  // Line by line in pieces, a file larger than any the program reads
  // refused at once: a settings file that is none holds up nothing.
  TextLines in(path, SettingsLineLimit);
  if (!in.is_open()) {
    // No file is the first start; anything else is said, and the defaults hold.
    if (in.problem() != ENOENT)
      WARN("Unable to read the settings file \"" + path + "\"\r" + FileErrorText(in.problem(), "a settings file") +
           "\rThe default settings are used");
    return false;
  }
  bool anyLine = false;
  WrongLines wrong;
  const auto WarnKey = [&wrong](const std::string& line) { wrong.add(line); };
  std::string line;
  while (in.readLine(line)) {
    anyLine = true;
    if (in.tooLong()) break;
    if (std::size_t nul = line.find('\0'); nul != std::string::npos) line.resize(nul);
    if (line.empty() || line[0] == '[') continue;
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq + 1);
    const std::string value = line.substr(eq + 1);

    if (key == "Project=") continue;
    if (key.size() == 11 && key.compare(0, 8, "Project[") == 0 && key.compare(9, 2, "]=") == 0) {
      const char digit = key[8];
      // Only entries 1..8 exist; anything else is not ours to store.
      if (digit < '1' || digit > '8') continue;
      const int n = digit - '0';
      std::string v = Trim(LeftAdjust(value));
      if (v == "Untitled") v.clear();
      s.RecentCases[n] = v;
      if (n == 1) s.StartFile = v;
      continue;
    }
    if (key == "Font=" || key == "GraphicsFont=") {
      std::string v = Trim(Head(value, 32));
      FontSetting& f = s.Fonts[key == "Font=" ? ReportFont : GraphicsFont];
      f.Face = v.empty() ? (key == "Font=" ? "Courier New" : "Arial") : v;
    } else if (key == "Fontsize=" || key == "GraphicsFontsize=") {
      std::string v = Trim(LeftAdjust(Head(value, 6)));
      FontSetting& f = s.Fonts[key == "Fontsize=" ? ReportFont : GraphicsFont];
      if (v.empty()) {
        f.Size = "10";
      } else if (!FontSizeAcceptable(v)) {
        // A size below 1 (or no number) would make fonts of no height, one
        // above LargestFontSize text the window cannot show.
        WarnKey(line);
        f.Size = "10";
      } else {
        f.Size = v;
      }
    } else if (key == "WindowFontsize=") {
      // Only the sizes of the Options menu: the pages are laid out for them.
      int v = 0;
      const bool blank = Trim(value).empty();
      if (!blank && !(ReadIntField(Head(value, 5), v) && WindowFontSizeAcceptable(v))) WarnKey(line);
      s.WindowFontSize = !blank && WindowFontSizeAcceptable(v) ? v : 8;
    } else if (key == "Left margin=" || key == "Right margin=" || key == "Top margin=" ||
               key == "Bottom margin=") {
      int index = key[0] == 'L' ? LeftMargin : key[0] == 'R' ? RightMargin : key[0] == 'T' ? TopMargin : BottomMargin;
      double v = 0;
      const bool read = ReadRealField(Head(value, 10), v);
      // A margin no page has room for (or below 0) is refused with a word,
      // and never written back as a field of stars.
      const bool fits = read && v >= 0.0 && v <= LargestPageMargin;
      if (read && !fits) WarnKey(line);
      s.PageMargins[index] = fits ? v : 2.0;
    } else if (key == "Graphic Setup formula=" || key == "Refreshables formula=" ||
               key == "Reactions formula=" || key == "Exchange Equation formula=") {
      int index = key[0] == 'G' ? GraphicSetupPane : key[0] == 'R' && key[2] == 'f' ? RefreshablesPane
                  : key[0] == 'R' ? ReactionsPane : ExchangePane;
      int v = 0;
      s.FormulaPaneSizes[index] = ReadIntField(Head(value, 5), v) ? v : (index == GraphicSetupPane ? 100 : 200);
    } else if (key == "My editor=") {
      int v = 0;
      s.EditorChoice = ReadIntField(Head(value, 10), v) ? v : 0;
    } else if (key == "My editor file=") {
      s.OwnEditorPath = Trim(LeftAdjust(value));
    } else if (key == "Graphic Colours=") {
      // Colour values 0x00BBGGRR; line types those of the Curve Setup
      // dialog. Out of range: refused with a word, all keep their values.
      bool outOfRange = false;
      ReadIntList(value, s.CurveColours, 0, 9, outOfRange, 0, 0xFFFFFF);
      if (outOfRange) WarnKey(line);
    } else if (key == "Graphic Linetypes=") {
      bool outOfRange = false;
      ReadIntList(value, s.CurveLineTypes, 1, 8, outOfRange, 1, LargestLineType);
      if (outOfRange) WarnKey(line);
    } else if (key == "Window=") {
      if (ReadWindowFields(value, s.Window)) s.WindowRead = true;
    } else if (key == "Show button tips=") {
      std::string v = LeftAdjust(value);
      s.ShowButtonTips = !v.empty() && v[0] == 'Y';
    } else if (key == "Debug=") {
      std::string v = LeftAdjust(value);
      s.DebugMode = !v.empty() && v[0] == 'Y';
    } else {
      WarnKey(line);
    }
  }
  wrong.tell(path);
  if (in.tooLong())
    WARN("Unable to read the settings file \"" + path + "\" whole\r" + in.tooLongText() +
         "\rThe settings after it keep their defaults");
  return anyLine;
}

std::vector<std::string> SettingsFileLines(const SettingsRecord& s) {
  std::vector<std::string> lines{"[Solvarion]"};
  for (int n = 1; n <= 8; ++n) lines.push_back("Project[" + std::to_string(n) + "]=" + Trim(s.RecentCases[n]));
  lines.push_back("Font=" + Trim(s.Fonts[ReportFont].Face));
  lines.push_back("Fontsize=" + Trim(LeftAdjust(s.Fonts[ReportFont].Size)));
  lines.push_back("GraphicsFont=" + Trim(s.Fonts[GraphicsFont].Face));
  lines.push_back("GraphicsFontsize=" + Trim(LeftAdjust(s.Fonts[GraphicsFont].Size)));
  lines.push_back("WindowFontsize=" + std::to_string(s.WindowFontSize));
  lines.push_back(Fmt("('Left margin=',F6.2)", {s.PageMargins[LeftMargin]}));
  lines.push_back(Fmt("('Right margin=',F6.2)", {s.PageMargins[RightMargin]}));
  lines.push_back(Fmt("('Top margin=',F6.2)", {s.PageMargins[TopMargin]}));
  lines.push_back(Fmt("('Bottom margin=',F6.2)", {s.PageMargins[BottomMargin]}));
  lines.push_back(Fmt("('Graphic Setup formula=',I5)", {s.FormulaPaneSizes[GraphicSetupPane]}));
  lines.push_back(Fmt("('Refreshables formula=',I5)", {s.FormulaPaneSizes[RefreshablesPane]}));
  lines.push_back(Fmt("('Reactions formula=',I5)", {s.FormulaPaneSizes[ReactionsPane]}));
  lines.push_back(Fmt("('Exchange Equation formula=',I5)", {s.FormulaPaneSizes[ExchangePane]}));
  std::string colours = "Graphic Colours=";
  for (int i = 0; i <= 8; ++i) colours += std::to_string(s.CurveColours[i]) + ' ';
  lines.push_back(colours);
  std::string lineTypes = "Graphic Linetypes=";
  for (int i = 1; i <= 8; ++i) lineTypes += std::to_string(s.CurveLineTypes[i]) + ' ';
  lines.push_back(lineTypes);
  lines.push_back("My editor=" + std::to_string(s.EditorChoice >= 0 && s.EditorChoice <= 9 ? s.EditorChoice : 0));
  lines.push_back("My editor file=" + Trim(s.OwnEditorPath));
  lines.push_back(std::string("Show button tips=") + (s.ShowButtonTips ? 'Y' : 'N'));
  lines.push_back(std::string("Debug=") + (s.DebugMode ? 'Y' : 'N'));
  std::string window = "Window=";
  for (int v : s.Window) window += std::to_string(v) + ',';
  lines.push_back(window);
  return lines;
}

bool WriteSettingsFile(const std::string& path, const SettingsRecord& s) {
  // Through the one writer of the user's files: a crash or a full disk
  // while it writes leaves the old settings whole. A file that cannot be
  // made at all (a read-only folder) is passed over without a word, at
  // every exit and load alike; a write that fails later is reported.
  Channel out;
  if (!OpenUserFile(out, path)) return false;
  for (const auto& line : SettingsFileLines(s)) out.writeLine(line);
  if (out.close()) return true;
  WARN("Unable to save the setup\r" + path + "\r" + std::strerror(out.error()));
  return false;
}

void TakeWindowPlacement(SettingsRecord& s) {
  QWidget* w = MainWindow();
  if (!w) return;
  QRect r = w->normalGeometry().isValid() ? w->normalGeometry() : w->geometry();
  s.Window = {r.left(), r.left() + r.width(), r.top(), r.top() + r.height(), 0, w->isMaximized() ? 3 : 1};
}

QRect FittedPlacement(const QRect& wanted, const QRect& available) {
  if (!available.isValid()) return wanted;
  const int width = std::min(wanted.width(), available.width());
  const int height = std::min(wanted.height(), available.height());
  const int x = std::clamp(wanted.x(), available.left(), available.right() + 1 - width);
  const int y = std::clamp(wanted.y(), available.top(), available.bottom() + 1 - height);
  return {x, y, width, height};
}

void ApplyWindowPlacement(const SettingsRecord& s) {
  QWidget* w = MainWindow();
  if (!w || !s.WindowRead) return;
  const auto& v = s.Window;  // left, right, top, bottom, flags, show state
  // A placement stored on a larger screen is fitted to this one.
  const QScreen* screen = QGuiApplication::screenAt(QPoint(v[0], v[2]));
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect();
  // The file's fields are any integers: a corner and a span are kept to a
  // million pixels, so that no sum or difference of them overflows (the
  // placement is fitted to the screen after).
  static constexpr long long Most = 1000000;
  const auto at = [](int a) { return static_cast<int>(std::clamp<long long>(a, -Most, Most)); };
  const auto span = [](int a, int b) { return static_cast<int>(std::clamp(static_cast<long long>(b) - a, 0LL, Most)); };
  if (v[5] == 3) {
    w->setGeometry(FittedPlacement(QRect(at(v[0]), at(v[2]), std::max(span(v[0], v[1]), 1), std::max(span(v[2], v[3]), 1)), available));
    w->showMaximized();
  } else {
    w->setGeometry(FittedPlacement(
        QRect(std::max(at(v[0]), 0), std::max(at(v[2]), 0), std::max(span(v[0], v[1]), 680), std::max(span(v[2], v[3]), 380)),
        available));
    w->update();
  }
}

void SOLVARIONINISAVE(int) {
  TakeWindowPlacement(Settings);
  // Only the files the user opened or saved stand in the list: the present
  // case may be a run copy or a job's step case, which stay out of it.
  ShowRecentList();
  WriteSettingsFile(ModulePaths.SettingsFile, Settings);
}

std::string RecentEntry(std::string text) {
  if (auto nul = text.find('\0'); nul != std::string::npos) text.erase(nul);
  return Trim(text);
}

void PutOnTop(std::array<std::string, 9>& list, const std::string& rawName) {
  std::string name = RecentEntry(rawName);
  if (name == "Untitled") name.clear();
  // Clean: no blank entries, no repeats, order kept.
  std::vector<std::string> kept;
  for (int n = 1; n <= 8; ++n) {
    std::string e = RecentEntry(list[static_cast<std::size_t>(n)]);
    if (e.empty() || std::find(kept.begin(), kept.end(), e) != kept.end()) continue;
    kept.push_back(e);
  }
  if (!name.empty()) {
    if (auto at = std::find(kept.begin(), kept.end(), name); at != kept.end()) kept.erase(at);
    kept.insert(kept.begin(), name);
    if (kept.size() > 8) kept.resize(8);
  }
  for (int n = 1; n <= 8; ++n)
    list[static_cast<std::size_t>(n)] = n <= static_cast<int>(kept.size()) ? kept[static_cast<std::size_t>(n - 1)] : "";
}

void SORT_PROJ(bool isJob) {
  PutOnTop(Settings.RecentCases, isJob ? JobName : CaseName);
  ShowRecentList();
}

void ShowRecentList() {
  auto& r = Settings.RecentCases;
  PutOnTop(r, "");
  for (int n = 1; n <= 8; ++n) {
    QAction* a = DlgMenuAction(MainDialog(), 30008 + n);
    if (!a) continue;  // an item that cannot be read stays as it was
    const QString prefix = a->text().left(3);
    const std::string entry = Trim(r[static_cast<std::size_t>(n)]);
    a->setText(prefix + ShownText(entry));
    // A blank entry holds no file: its item is hidden (the first always shows).
    a->setVisible(!entry.empty() || n == 1);
  }
}

}  // namespace solvarion::ui
