// Template reader: a line-based description per dialog (see the header).
#include "app/dialogs/dialog_template.h"

#include <QFile>
#include <QString>

#include <cctype>
#include <map>
#include <memory>
#include <sstream>

#include "engine/base/input_file.h"

namespace solvarion::ui {
namespace {

// Empty until SetTemplateFolder is called, which ReadTemplate takes as "use the compiled-in
// resources". The reference lets the setter write straight into the static.
std::string& TemplateFolder() {
  static std::string folder;
  return folder;
}

// One entry per template id that was read successfully. The map owns the templates, and
// LoadedTemplate hands out plain pointers into it.
std::map<int, std::unique_ptr<DialogTemplate>>& Loaded() {
  static std::map<int, std::unique_ptr<DialogTemplate>> loaded;
  return loaded;
}

// The template files by id: the number and what the dialog is. A template
// not named here (one a test wrote) is read from <id>.dlg.
const std::map<int, std::string_view>& TemplateFiles() {
  // The views point at string literals, which live as long as the program, so nothing is copied.
  // Only the key selects a file; the number inside the name is never parsed.
  static const std::map<int, std::string_view> files = {
      {101, "101-main.dlg"},
      {103, "103-about.dlg"},
      {105, "105-reaction-system-page.dlg"},
      {106, "106-irradiation-page.dlg"},
      {107, "107-text-output-page.dlg"},
      {108, "108-progress.dlg"},
      {109, "109-concentrations-page.dlg"},
      {111, "111-integration-parameters-page.dlg"},
      {112, "112-graphics-output-page.dlg"},
      {113, "113-reactions-editor.dlg"},
      {114, "114-primary-yields-editor.dlg"},
      {115, "115-concentrations-editor.dlg"},
      {116, "116-identification-editor.dlg"},
      {117, "117-output-control-page.dlg"},
      {118, "118-miscellaneous-page.dlg"},
      {119, "119-plot-expression-editor.dlg"},
      {120, "120-text-editor.dlg"},
      {121, "121-reactions-librarian.dlg"},
      {122, "122-concentrations-librarian.dlg"},
      {123, "123-primary-yields-librarian.dlg"},
      {124, "124-splash.dlg"},
      {132, "132-species-list.dlg"},
      {135, "135-select-editor.dlg"},
      {136, "136-page-setup.dlg"},
      {137, "137-isotopes-page.dlg"},
      {138, "138-refreshable-parameters-page.dlg"},
      {140, "140-tabular-data-page.dlg"},
      {141, "141-symbolic-constants-page.dlg"},
      {142, "142-exchange-equations-page.dlg"},
      {143, "143-graphics-setup-page.dlg"},
      {144, "144-graphic-details.dlg"},
      {145, "145-isotopes-librarian.dlg"},
      {146, "146-isotopes-editor.dlg"},
      {147, "147-isotope-yields-librarian.dlg"},
      {148, "148-isotope-yields-editor.dlg"},
      {149, "149-exchange-equation-editor.dlg"},
      {150, "150-symbolic-constants-editor.dlg"},
      {151, "151-refreshable-parameter-editor.dlg"},
      {152, "152-find.dlg"},
      {154, "154-identification-page.dlg"},
      {155, "155-heat-capacity-editor.dlg"},
      {161, "161-datafile-handler.dlg"},
      {163, "163-query.dlg"},
      {164, "164-compare-setup.dlg"},
      {165, "165-comment-editor.dlg"},
      {166, "166-exchange-equations-librarian.dlg"},
      {169, "169-symbolic-constants-librarian.dlg"},
      {170, "170-refreshable-librarian.dlg"},
      {171, "171-change-table-type.dlg"},
      {172, "172-table-extraction-librarian.dlg"},
      {173, "173-table-editor.dlg"},
      {177, "177-table-import.dlg"},
      {178, "178-reaction-warning.dlg"},
      {179, "179-balance-analyzer.dlg"},
      {180, "180-balance-analyzer-help.dlg"},
      {183, "183-curve-setup.dlg"},
  };
  return files;
}

// Gives the bare file name; ReadTemplate puts the resource prefix or the folder in front. An id
// missing from the table, say 900, becomes 900.dlg.
QString TemplateFileName(int id) {
  const auto it = TemplateFiles().find(id);
  if (it == TemplateFiles().end()) return QString::number(id) + ".dlg";
  return QString::fromLatin1(it->second.data(), static_cast<qsizetype>(it->second.size()));
}

// Splits a line into words; a quoted word keeps its blanks ("" inside = ",
// \n = a line break of a caption that runs over several lines).
bool Words(std::string_view line, std::vector<std::string>& words, std::vector<bool>& quoted) {
  // Words and quoted are filled in step, so quoted[n] tells whether words[n] stood in quotes. The
  // line button 1 "OK now" 10 gives button, 1, OK now, 10 with only the third marked. Both vectors
  // are appended to, so the caller passes them empty.
  std::size_t i = 0;
  while (i < line.size()) {
    // The cast is needed because Latin-1 letters above 127 can be negative as char, which isspace
    // must not be given. A carriage return counts as a blank, so files with CR LF line ends read
    // the same.
    if (std::isspace(static_cast<unsigned char>(line[i]))) { ++i; continue; }
    // Starts a comment only where a new word would begin: inside quotes, or in the middle of a
    // word such as a#b, the sign is ordinary text.
    if (line[i] == '#') break;
    std::string w;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        if (line[i] == '"') {
          // Looked for before the closing quote is accepted, else a doubled quote would end the
          // word early. "a ""b""" yields a "b".
          if (i + 1 < line.size() && line[i + 1] == '"') { w += '"'; i += 2; continue; }
          ++i;
          closed = true;
          break;
        }
        // Only the pair \n is translated; a backslash before any other character stays in the text
        // as it is.
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'n') {
          w += '\n';
          i += 2;
          continue;
        }
        w += line[i++];
      }
      if (!closed) return false;
      // Pushed even when empty, so "" holds its place as a control's text and the numbers after it
      // keep their positions.
      words.push_back(w);
      quoted.push_back(true);
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) w += line[i++];
      words.push_back(w);
      quoted.push_back(false);
    }
  }
  return true;
}

// True only when the whole word is a number: 12 passes, 12px and the empty word do not. stoi
// throws on words that do not start with a number and on values too large for int, hence the
// catch. V may already be changed when the answer is false, as with 12px, which leaves 12 in it.
bool ToInt(const std::string& s, int& v) {
  if (s.empty()) return false;
  std::size_t pos = 0;
  try {
    v = std::stoi(s, &pos);
  } catch (...) {
    return false;
  }
  return pos == s.size();
}

const std::map<std::string, ControlClass>& Classes() {
  static const std::map<std::string, ControlClass> m = {
      {"button", ControlClass::PushButton}, {"default", ControlClass::PushButton},
      {"check", ControlClass::CheckBox},    {"radio", ControlClass::RadioButton},
      {"edit", ControlClass::Edit},         {"static", ControlClass::Static},
      {"group", ControlClass::GroupBox},    {"picture", ControlClass::Picture},
      {"list", ControlClass::ListBox},      {"combo", ControlClass::ComboBox},
      {"dropdown", ControlClass::DropDownList}, {"scroll", ControlClass::ScrollBar},
      {"spin", ControlClass::Spin},         {"slider", ControlClass::Slider},
      {"progress", ControlClass::Progress}, {"tab", ControlClass::Tab},
      {"listview", ControlClass::ListView},
  };
  return m;
}

// The class must already be set in the record, since nodata is accepted for a list box only; the
// other flags are taken for every class. Hidden also clears visible, so that the cached value
// agrees with the style. False means the flag is unknown.
bool ApplyFlag(ControlRecord& c, const std::string& f) {
  if (f == "hidden") { c.hidden = true; c.visible = false; }
  else if (f == "disabled") c.enabled = false;
  else if (f == "multiline") c.multiline = true;
  else if (f == "readonly") c.readOnly = true;
  else if (f == "vertical") c.vertical = true;
  else if (f == "multi") c.multiSelect = true;
  else if (f == "group") c.groupStart = true;
  else if (f == "sorted") c.sorted = true;
  else if (f == "border") c.border = true;
  else if (f == "centred") c.centred = true;
  else if (f == "pushlike") c.pushLike = true;
  else if (f == "nodata" && c.cls == ControlClass::ListBox) c.noData = true;
  else return false;
  return true;
}

}  // namespace

// Reads line by line, the first word deciding what the line is. OUT is reset first and filled as
// the lines are read, so after a failure it holds whatever came before the bad line and must not
// be used.
bool ParseTemplate(std::string_view text, DialogTemplate& out, std::string& error) {
  out = DialogTemplate{};
  int lineNo = 0;
  std::size_t start = 0;
  // The <= lets an empty text, or the empty rest after a final line break, pass once as an empty
  // line; substr at exactly size() is allowed and gives an empty view.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    std::vector<std::string> w;
    std::vector<bool> q;
    // Returns false itself, so each check can set the numbered message and leave the parser in one
    // statement.
    auto fail = [&](const char* why) {
      error = "template line " + std::to_string(lineNo) + ": " + why;
      return false;
    };
    if (!Words(line, w, q)) return fail("unclosed quote");
    if (w.empty()) {
      if (end == text.size()) break;
      continue;
    }
    const std::string& k = w[0];
    if (k == "dialog") {
      // The word count is tested first, because || stops there and the indexes after it are then
      // known to exist. The same order guards the other line kinds.
      if (w.size() < 5 || !ToInt(w[1], out.id) || !ToInt(w[3], out.width) || !ToInt(w[4], out.height))
        return fail("dialog <id> \"caption\" <w> <h>");
      out.caption = w[2];
      for (std::size_t i = 5; i < w.size(); ++i) {
        if (w[i] == "resizable") out.resizable = true;
        else if (w[i] == "nocaption") out.noCaption = true;
        else return fail("unknown dialog flag");
      }
    } else if (k == "hidden") {
      // As a first word, hidden makes one invisible push button per number, with no text and no
      // size: hidden 5 6 adds two records. As a flag behind a control it only hides that control.
      for (std::size_t i = 1; i < w.size(); ++i) {
        ControlRecord c;
        c.cls = ControlClass::PushButton;
        if (!ToInt(w[i], c.id)) return fail("hidden: id expected");
        c.hidden = true;
        c.visible = false;
        out.controls.push_back(c);
      }
    } else if (k == "items") {
      int id = 0;
      if (w.size() < 2 || !ToInt(w[1], id)) return fail("items <id> ...");
      ControlRecord* target = nullptr;
      // The control's own line must come before its items line. Should an id occur twice, the last
      // one so far gets the items.
      for (auto& c : out.controls)
        if (c.id == id) target = &c;
      if (!target) return fail("items: unknown control");
      // Appends, so a long list may be spread over several items lines for the same id.
      for (std::size_t i = 2; i < w.size(); ++i) target->items.push_back(w[i]);
    } else if (k == "menu" || k == "popup") {
      if (w.size() != 2) return fail("menu \"title\"");
      // The menu is kept as one flat list in line order, with end entries marking where a menu or
      // popup closes; the nesting is left to whoever reads the list.
      out.menu.push_back({k == "menu" ? MenuEntry::Menu : MenuEntry::Popup, 0, w[1]});
    } else if (k == "item") {
      MenuEntry e{MenuEntry::Item, 0, ""};
      if (w.size() != 3 || !ToInt(w[1], e.id)) return fail("item <id> \"text\"");
      e.text = w[2];
      out.menu.push_back(e);
    } else if (k == "separator") {
      out.menu.push_back({MenuEntry::Separator, 0, ""});
    } else if (k == "end") {
      out.menu.push_back({MenuEntry::End, 0, ""});
    } else if (k == "accel") {
      Accelerator a;
      if (w.size() != 3 || !ToInt(w[2], a.command)) return fail("accel \"keys\" <id>");
      a.keys = w[1];
      out.accelerators.push_back(a);
    } else {
      // Reached only when no keyword above matched, so a control class must not share its name
      // with one of them.
      auto cls = Classes().find(k);
      if (cls == Classes().end()) return fail("unknown control class");
      ControlRecord c;
      c.cls = cls->second;
      // Both button and default map to PushButton; the word itself is the only thing that tells
      // them apart, so it is noted here.
      c.defaultButton = (k == "default");
      // The text must be quoted even when it is a single word: button 1 OK 10 20 50 14 has its
      // seven words but is refused. The count is checked before q[2] is read.
      if (w.size() < 7 || !q[2] || !ToInt(w[1], c.id) || !ToInt(w[3], c.x) || !ToInt(w[4], c.y) ||
          !ToInt(w[5], c.w) || !ToInt(w[6], c.h))
        return fail("<class> <id> \"text\" <x> <y> <w> <h>");
      c.text = w[2];
      for (std::size_t i = 7; i < w.size(); ++i)
        if (!ApplyFlag(c, w[i])) return fail("unknown control flag");
      // Class defaults of the ranges.
      if (c.cls == ControlClass::Slider) { c.maximum = 100; c.pagestep = 10; c.linestep = 1; }
      if (c.cls == ControlClass::Spin) { c.maximum = 100; }
      if (c.cls == ControlClass::ScrollBar) { c.maximum = 100; c.pagestep = 10; }
      if (c.cls == ControlClass::Tab || c.cls == ControlClass::ListBox || c.cls == ControlClass::ComboBox ||
          c.cls == ControlClass::DropDownList)
        c.current = 0;
      out.controls.push_back(c);
    }
    if (end == text.size()) break;
  }
  // Id 0 stands for "none", as in DialogObject::loaded(), so a dialog line that names 0 is refused
  // here as well.
  if (out.id == 0) {
    error = "template without dialog line";
    return false;
  }
  return true;
}

// Affects later reads only; templates already loaded stay as they are. An empty folder returns to
// the compiled-in resources.
void SetTemplateFolder(const std::string& folder) { TemplateFolder() = folder; }

// The template is registered only after opening, parsing and the id check have all succeeded, so a
// failed read leaves an earlier entry for the same id in place.
bool ReadTemplate(int id, DialogTemplate& out, std::string& error) {
  QString name = TemplateFileName(id);
  QString path = TemplateFolder().empty() ? ":/dialogs/" + name
                                          : QString::fromStdString(TemplateFolder()) + "/" + name;
  QByteArray raw;
  if (TemplateFolder().empty()) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
      error = "template " + std::to_string(id) + " not found";
      return false;
    }
    raw = f.readAll();
  } else {
    // A file on disk is opened as every input file is: never waited on.
    InputFile in(TemplateFolder() + "/" + name.toStdString());
    if (!in) {
      error = "template " + std::to_string(id) + " not found";
      return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    raw = QByteArray::fromStdString(all.str());
  }
  // Template files are UTF-8; the program's texts are Latin-1 bytes.
  QByteArray bytes = QString::fromUtf8(raw).toLatin1();
  // The view is valid only while bytes lives; that is enough, since the parser copies each word
  // into a string of its own.
  if (!ParseTemplate(std::string_view(bytes.constData(), bytes.size()), out, error)) return false;
  // Catches a file stored under the wrong name: if 103-about.dlg began with dialog 105, it would
  // otherwise be registered as 103 while calling itself 105.
  if (out.id != id) {
    error = "template " + std::to_string(id) + " names another id";
    return false;
  }
  // Stores a copy, so the caller may change OUT freely. Reading an id again destroys its former
  // entry, and pointers LoadedTemplate gave for that id end with it.
  Loaded()[id] = std::make_unique<DialogTemplate>(out);
  return true;
}

// Looks up only and never reads a file: nullptr until ReadTemplate has succeeded for the id.
const DialogTemplate* LoadedTemplate(int id) {
  auto it = Loaded().find(id);
  return it == Loaded().end() ? nullptr : it->second.get();
}

}  // namespace solvarion::ui
