// Editing the case file as text, the choice of editor, and the web site.
#include "app/viewer/external_editor.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/viewer/report_viewer.h"
#include "app/window/arrival.h"
#include "app/window/case_gate.h"
#include "app/window/shell.h"
#include "case/case_files.h"
#include "case/written_text.h"
#include "engine/base/common.h"
#include "engine/base/file_bytes.h"
#include "engine/base/input_file.h"
#include "engine/base/messages.h"
#include "engine/base/user_files.h"

namespace solvarion::ui {

std::vector<std::string> EditorArguments;
std::string WebSiteAddress = "https://www.solvarion.org";

namespace {

// The most characters the internal editor holds, each line end counted as
// two (as the case file holds them with CR LF).
constexpr std::size_t InternalEditorLimit = 30000;
bool SelectEditorAccepted = false;

// The size of an editor text by that count, whether its lines end with LF
// (as it is put into the editor) or CR LF (as the editor gives it back).
std::size_t EditorTextSize(const std::string& text) {
  return text.size() - static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r')) +
         static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// What the internal editor holds as it was last taken, and where its
// cursor stood then: typing that would take the text past its limit is
// given back to it.
struct EditorHeld {
  std::string text;
  int cursor = 0;
};
EditorHeld Held;

bool RunSelectEditorDialog() {
  SelectEditorAccepted = false;
  DLGMODAL(DialogTable[135], MainWindow());
  return SelectEditorAccepted;
}

// The words beside the internal editor's text: its size and its limit, or
// that typing past the limit was refused.
std::string LimitText(std::size_t size, bool refused) {
  const std::string limit = std::to_string(InternalEditorLimit) + " characters (a line end counts two)";
  if (refused) return "At the limit of " + limit + ": what would go past it is not taken";
  return std::to_string(size) + " of at most " + limit;
}

bool RunTextEditorDialog(std::string& text) {
  DialogObject& d = DialogTable[120];
  Held = {text, 0};
  DLGPUTTEXT(d, 1086, text);
  DLGPUTTEXT(d, 1087, LimitText(EditorTextSize(text), false));
  d.exitCode = 2;  // a dialog closed otherwise than by OK counts as Cancel
  const int code = DLGMODAL(d, MainWindow());
  if (code != 1) return false;
  DLGREADTEXT(d, 1086, text);
  return true;
}

SelectEditorRunner SelectRunner = RunSelectEditorDialog;
TextEditorRunner EditRunner = RunTextEditorDialog;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::vector<std::string> SplitList(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, separator))
    if (!part.empty()) parts.push_back(part);
  return parts;
}

// The value of KEY in SECTION of an ini-style file (desktop entries and
// mimeapps.list files); blank when there is none.
std::string IniValue(const std::string& path, const std::string& section, const std::string& key) {
  TextLines in(path, 4096, LargestUserFile);
  std::string line;
  bool inSection = false;
  while (in.readLine(line)) {
    if (!line.empty() && line[0] == '[') {
      inSection = line == "[" + section + "]";
      continue;
    }
    if (inSection && line.rfind(key + "=", 0) == 0) return Trim(line.substr(key.size() + 1));
  }
  return {};
}

// The program file of a command word: a path as it stands, else searched on the PATH.
std::string ProgramFile(const std::string& word) {
  if (word.empty()) return {};
  if (word.find('/') != std::string::npos) {
    // The path's bytes as they stand (a QString would lose a name that is no UTF-8).
    std::error_code ec;
    return std::filesystem::is_regular_file(word, ec) && ::access(word.c_str(), X_OK) == 0 ? word : std::string();
  }
  return QFile::encodeName(QStandardPaths::findExecutable(QFile::decodeName(QByteArray::fromStdString(word)))).toStdString();
}

// Folders of the desktop's configuration and data, in the order of preference.
std::vector<std::string> ConfigFolders() {
  std::vector<std::string> f;
  const std::string home = Env("HOME");
  std::string configHome = Env("XDG_CONFIG_HOME");
  if (configHome.empty() && !home.empty()) configHome = home + "/.config";
  if (!configHome.empty()) f.push_back(configHome);
  std::string dirs = Env("XDG_CONFIG_DIRS");
  for (const std::string& d : SplitList(dirs.empty() ? "/etc/xdg" : dirs, ':')) f.push_back(d);
  return f;
}
std::vector<std::string> ApplicationFolders() {
  std::vector<std::string> f;
  const std::string home = Env("HOME");
  std::string dataHome = Env("XDG_DATA_HOME");
  if (dataHome.empty() && !home.empty()) dataHome = home + "/.local/share";
  if (!dataHome.empty()) f.push_back(dataHome + "/applications");
  std::string dirs = Env("XDG_DATA_DIRS");
  for (const std::string& d : SplitList(dirs.empty() ? "/usr/local/share:/usr/share" : dirs, ':'))
    f.push_back(d + "/applications");
  return f;
}

// The command of desktop entry ID, empty when it cannot be found.
std::vector<std::string> DesktopEntryCommand(const std::string& id) {
  for (const std::string& folder : ApplicationFolders()) {
    const std::string path = folder + "/" + id;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) continue;
    std::vector<std::string> cmd = SplitExecLine(IniValue(path, "Desktop Entry", "Exec"));
    if (!cmd.empty() && !ProgramFile(cmd[0]).empty()) return cmd;
  }
  return {};
}

// The ending of the external editor (and of the internal one left without
// OK): the case loaded again from its file, taken in and shown.
bool ReloadEditedCase(DialogObject&) {
  const std::string file = Trim(CaseName);
  WindowArrival(ArrivingAs::AsBefore);
  const bool loaded = LOADCASE(true);
  CaseLoaded = loaded;
  if (!loaded) {
    // LOADCASE has told why.
    CaseNotLoaded(file);
    CaseWindow().showParameters();
    return false;
  }
  STATUS("Edited case loaded");
  CaseChanged = false;
  CaseOnDisk = true;
  SETSTATUSTEXT(1, "Ready for Analysis");
  SETSTATUSTEXT(2, "Case file [" + Trim(PathParts.Name) + Trim(PathParts.Extension) + "] loaded");
  DLGPUTTEXT(MainDialog(), 1006, CaseName);
  DLGPUTTEXT(MainDialog(), 1099, "Case file");
  TitleText = LONG_TITLE("Case file: ", CaseName);
  ShowResultFile(CaseName, TitleText, false, true);
  CaseWindow().showParameters();  // the pages, through the case document's window hook
  return true;
}

// The file the internal editor's text is read from: next to the case (the
// case's data files are named from its folder), "NAME-edited.slc", never a
// file of the user's nor the run's own copy (".tmp").
std::string EditFileName(const std::string& casePath) {
  const PathPartsRecord p = SplitPath(casePath);
  std::string name = Trim(p.Name);
  const std::string mark = "-edited";
  if (name.size() > mark.size() && name.compare(name.size() - mark.size(), mark.size(), mark) == 0)
    name.resize(name.size() - mark.size());
  const std::string stem = Trim(p.Drive) + Trim(p.Folder) + name + mark;
  std::string path = stem + ".slc";
  std::error_code ec;
  for (int n = 2; path != casePath && std::filesystem::exists(path, ec); ++n) path = stem + std::to_string(n) + ".slc";
  return path;
}

// The ending of the internal editor's OK: the text in EDITFILE is read as
// the case CASEPATH, changed. Read cleanly, the case keeps its name and is
// marked changed (offered for saving on every way out; Analyze runs it
// through its own copy) and the edit's file goes. Read with errors, the
// edit's file stays and is the case shown, so that nothing typed is lost.
bool ReadEditedText(const std::string& casePath, const std::string& editFile) {
  WindowArrival(ArrivingAs::AsBefore);
  const bool loaded = solvarion::LOADCASE(editFile, true);
  CaseLoaded = loaded;
  if (!loaded) {
    CaseNotLoaded(editFile);
    CaseWindow().showParameters();
    // A case with errors cannot be saved as the user's case: the edit lives
    // in its own file, and the user is told where, and that the case is not.
    TELL("The edited case has errors: the edit is kept in the file " + editFile + "\r" + casePath +
         " is unchanged\rMend the edited file and load it again");
    return false;
  }
  std::error_code ec;
  std::filesystem::remove(editFile, ec);
  CaseName = casePath;
  PathParts = SplitPath(CaseName);
  InputFileName = CaseName;
  CaseChanged = true;
  CaseOnDisk = true;
  STATUS("Edited case loaded");
  SETSTATUSTEXT(1, "Case changed");
  SETSTATUSTEXT(2, "Case file [" + Trim(PathParts.Name) + Trim(PathParts.Extension) + "] loaded");
  DLGPUTTEXT(MainDialog(), 1006, CaseName);
  DLGPUTTEXT(MainDialog(), 1099, "Case file   *");
  CaseWindow().showParameters();
  return true;
}

// The case saved into its own file, for the editor that edits that file.
void SaveIntoItsFile(DialogObject&, int, int) {
  CaseWindow().getParameters();
  if (!SAVECASE(Trim(CaseName))) {
    WARN(WithWriteFailure("Error saving the case file " + Trim(CaseName)));
    return;
  }
  CaseChanged = false;
}

// Unsaved changes would be lost by the reading from disk: the gate asks
// first, and Yes saves them into the file edited. False: the user
// cancelled, or the save failed.
bool SaveChangesFirst() {
  if (!CaseLoaded) return true;
  return OfferCaseSave("Do you want to save the case file " + Trim(CaseName) + " before editing it?", SaveIntoItsFile);
}

// Reads the case file for the internal editor with CR LF line ends, in
// pieces: TooLarge when it reaches the editor's limit, LineTooLong (LONG
// says which) when a line is longer than a case line. Nothing is cut.
enum class ReadOutcome { Read, Missing, TooLarge, LineTooLong };
ReadOutcome ReadForEditor(const std::string& path, std::string& text, std::string& longLine) {
  TextLines in(Trim(path), static_cast<std::size_t>(LineLength), 0);
  if (!in.is_open()) return ReadOutcome::Missing;
  text.clear();
  std::string line;
  while (in.readLine(line) || in.interrupted()) {
    if (in.tooLong()) {
      longLine = in.tooLongText();
      return ReadOutcome::LineTooLong;
    }
    line = Trim(line);
    if (text.size() + line.size() >= InternalEditorLimit) return ReadOutcome::TooLarge;
    text += line;
    text += "\r\n";
  }
  return ReadOutcome::Read;
}

std::string WithoutCR(const std::string& crlf) {
  std::string s;
  for (char c : crlf)
    if (c != '\r') s += c;
  return s;
}

// Starts the external editor on PATH and waits until it has ended, keeping
// the windows painted meanwhile. False when it could not be started.
bool RunExternalEditor(const std::string& path) {
  const std::string program = ProgramFile(Trim(EditorPath));
  if (program.empty()) return false;
  QStringList arguments;
  for (const std::string& a : EditorArguments) arguments << QString::fromStdString(a);
  arguments << QString::fromStdString(Trim(path));
  QProcess process;
  process.setProgram(QString::fromStdString(program));
  process.setArguments(arguments);
  process.setStandardInputFile(QProcess::nullDevice());
  // File names are bytes: a name that is no UTF-8 (a Latin-1 "caf\xE9")
  // would reach the editor with U+FFFD in place of its bytes, and the editor
  // would open another file. The child starts the editor with the very bytes
  // (Qt's own start is only the fallback should that fail).
  std::vector<std::string> words{program};
  words.insert(words.end(), EditorArguments.begin(), EditorArguments.end());
  words.push_back(Trim(path));
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  process.setChildProcessModifier([&argv] { ::execv(argv[0], argv.data()); });
  process.start();
  if (!process.waitForStarted(10000)) return false;
  while (!process.waitForFinished(500))
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  return true;
}

}  // namespace

void SetEditorDialogRunners(SelectEditorRunner select, TextEditorRunner edit) {
  SelectRunner = select ? select : RunSelectEditorDialog;
  EditRunner = edit ? edit : RunTextEditorDialog;
}

std::string STRIP0(const std::string& text) { return text.substr(0, text.find('\0')); }

std::vector<std::string> SplitExecLine(const std::string& exec) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (quoted) {
      if (c == '"') quoted = false;
      else if (c == '\\' && i + 1 < exec.size()) word += exec[++i];
      else word += c;
    } else if (c == '"') {
      quoted = any = true;
    } else if (c == ' ' || c == '\t') {
      if (any || !word.empty()) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
    }
  }
  if (any || !word.empty()) words.push_back(word);
  // Field codes (%f, %U, ...) stand for the documents: the file is added later.
  std::vector<std::string> command;
  for (std::string& w : words) {
    if (w.size() == 2 && w[0] == '%' && w[1] != '%') continue;
    std::string plain;
    for (std::size_t i = 0; i < w.size(); ++i) {
      if (w[i] == '%' && i + 1 < w.size() && w[i + 1] == '%') ++i;
      plain += w[i];
    }
    command.push_back(plain);
  }
  return command;
}

std::vector<std::string> DesktopTextEditorCommand() {
  // The text/plain association of the desktop (user's lists first).
  std::vector<std::string> lists;
  for (const std::string& f : ConfigFolders()) lists.push_back(f + "/mimeapps.list");
  for (const std::string& f : ApplicationFolders()) {
    lists.push_back(f + "/mimeapps.list");
    lists.push_back(f + "/defaults.list");
  }
  for (const std::string& list : lists) {
    for (const char* section : {"Default Applications", "Added Associations"}) {
      for (const std::string& id : SplitList(IniValue(list, section, "text/plain"), ';')) {
        std::vector<std::string> cmd = DesktopEntryCommand(Trim(id));
        if (!cmd.empty()) return cmd;
      }
    }
  }
  for (const char* name : {"VISUAL", "EDITOR"}) {
    std::vector<std::string> cmd = SplitExecLine(Env(name));
    if (!cmd.empty() && !ProgramFile(cmd[0]).empty()) return cmd;
  }
  return {};
}

std::vector<std::string> PlainTextEditorCommand() {
  // Graphical editors with the option that makes them wait for their window.
  static const std::vector<std::vector<std::string>> candidates = {
      {"gnome-text-editor", "--standalone"}, {"gedit", "--wait"}, {"kate", "--block"}, {"kwrite"},
      {"mousepad"}, {"xed"}, {"pluma"}, {"featherpad"}, {"leafpad"}, {"l3afpad"}, {"geany", "-i"}, {"xedit"}};
  for (const auto& c : candidates)
    if (!ProgramFile(c[0]).empty()) return c;
  return {};
}

bool WriteEditedText(const std::string& path, const std::string& text, bool crlf) {
  // The user's case: through the one writer of the user's files.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));  // the last line without its end
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  if (crlf)
    for (std::string& line : lines) line += '\r';
  return WriteUserFile(path, lines);
}

// ---- Choosing the editor ----

void SELECT_EDITOR(std::string& editorPath) {
  int& choice = Settings.EditorChoice;
  if (choice <= 0) {
    if (!SelectRunner()) {
      choice = 0;
      return;
    }
  }
  if (choice != DesktopEditor && choice != PlainEditor) {
    editorPath.clear();  // no program for the internal editor or an unknown choice
    EditorArguments.clear();
  } else {
    std::vector<std::string> cmd = choice == DesktopEditor ? DesktopTextEditorCommand() : PlainTextEditorCommand();
    const std::string program = cmd.empty() ? std::string() : ProgramFile(cmd[0]);
    if (!program.empty()) {
      editorPath = program;
      EditorArguments.assign(cmd.begin() + 1, cmd.end());
    } else {
      TELL(choice == DesktopEditor ? "Can't find the desktop's text editor - choose another editor"
                                   : "Can't find a plain text editor - choose another editor");
      choice = 0;
    }
  }
}

void HELP_SELECT_EDITOR(DialogObject&, int, int kind) {
  if (kind == dlg_click) RunSelectEditorDialog();
}

void TEXT_LIMIT(DialogObject& dialog, int id, int kind) {
  auto* edit = qobject_cast<QPlainTextEdit*>(dialog.widget(1086));
  if (id != 1086 || kind != dlg_change || !edit) return;
  std::string text;
  DLGREADTEXT(dialog, 1086, text);
  const std::size_t size = EditorTextSize(text);
  // Deleting is always taken, typing only within the limit: a text the
  // editor opened near its limit stays whole either way.
  if (size <= InternalEditorLimit || size <= EditorTextSize(Held.text)) {
    Held = {text, edit->textCursor().position()};
    DLGPUTTEXT(dialog, 1087, LimitText(size, false));
    return;
  }
  // Given back as it was, the cursor where it stood: the refusal is said
  // beside the text.
  DLGPUTTEXT(dialog, 1086, Held.text);
  QTextCursor cursor = edit->textCursor();
  cursor.setPosition(std::min(Held.cursor, edit->document()->characterCount() - 1));
  edit->setTextCursor(cursor);
  DLGPUTTEXT(dialog, 1087, LimitText(EditorTextSize(Held.text), true));
  QApplication::beep();
}

void INIT_SELECT_EDITOR(DialogObject& dialog, int, int kind) {
  if (kind != dlg_opened) return;
  // This platform's stand-ins for the two system editors.
  DLGPUTTEXT(dialog, 1192, "Plain text editor");
  DLGPUTTEXT(dialog, 1195, "Desktop text editor");
  const int choice = Settings.EditorChoice;
  const int button = choice == 1 ? 1191 : choice == 2 ? 1192 : choice == 3 ? 1195 : 1193;
  for (int id : {1191, 1192, 1195, 1193}) DLGPUTLOGICAL(dialog, id, id == button);
}

void FIND_EDITOR(DialogObject& dialog, int, int kind) {
  if (kind != dlg_click) return;
  int choice = 0;
  const int ids[3] = {1191, 1192, 1195};
  for (int k = 0; k < 3 && choice == 0; ++k) {
    bool on = false;
    DLGREADLOGICAL(dialog, ids[k], on);
    if (on) choice = k + 1;
  }
  if (choice == 0) DLGPUTLOGICAL(dialog, 1193, true);
  Settings.EditorChoice = choice;
  SelectEditorAccepted = true;
  DLGEXIT(dialog);
}

void HELP(DialogObject&, int, int kind) {
  if (kind == dlg_click) QDesktopServices::openUrl(QUrl(QString::fromStdString(WebSiteAddress)));
}

// ---- Edit text ----

bool EditTextCommand(DialogObject& dialog) {
  bool asked = false;
  for (;;) {
    SELECT_EDITOR(EditorPath);
    if (Settings.EditorChoice <= 0) {
      WARN("You must select which editor, you want to use\rin order to edit the text");
      return false;
    }
    if (!asked) {
      if (!SaveChangesFirst()) return false;
      asked = true;
    }
    if (Settings.EditorChoice == InternalEditor) {
      std::string text, longLine;
      const ReadOutcome read = ReadForEditor(CaseName, text, longLine);
      if (read == ReadOutcome::TooLarge || read == ReadOutcome::LineTooLong) {
        WARN(read == ReadOutcome::TooLarge ? "The file is too large for the internal editor - chose another"
                                           : "The internal editor cannot hold the file: " + longLine + " - chose another");
        Settings.EditorChoice = 0;
        continue;
      }
      if (read == ReadOutcome::Missing) return ReloadEditedCase(dialog);
      const std::string shown = WithoutCR(text);
      std::string edited = shown;
      if (!EditRunner(edited)) {
        WARN("Unable to save the case file: " + Trim(CaseName));
        return ReloadEditedCase(dialog);
      }
      // OK without a change is no change: the case as its file holds it, as
      // after an external editor that changed nothing.
      if (edited == shown) return ReloadEditedCase(dialog);
      // What the editor holds, as it holds it: nothing is cut; the lines end
      // as the case's do, which its save keeps.
      std::string bytes;
      const bool crlf = ReadFileBytes(Trim(CaseName), bytes) && EndsLinesWithCRLF(bytes);
      const std::string editFile = EditFileName(Trim(CaseName));
      if (!WriteEditedText(editFile, edited, crlf)) {
        WARN(WithWriteFailure("Error opening the case file " + editFile));
        return false;
      }
      return ReadEditedText(Trim(CaseName), editFile);
    }
    if (!RunExternalEditor(CaseName)) {
      WARN("Unable to use the editor: " + Trim(EditorPath) + "\rSelect another");
      Settings.OwnEditorPath.clear();
      Settings.EditorChoice = 0;
      continue;
    }
    return ReloadEditedCase(dialog);
  }
}

}  // namespace solvarion::ui
