// File dialogs behind one chooser, and the copy of a result file.
#include "app/commands/file_dialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>

#include <filesystem>
#include <system_error>

#include "app/services/services.h"
#include "app/window/shell.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"
#include "engine/base/user_files.h"

namespace solvarion::ui {
namespace fs = std::filesystem;

namespace {

std::string PlatformChooser(bool save, QWidget* owner, const std::string& proposal, const std::string& title,
                            const std::string& filter) {
  // Without a screen nobody could answer the dialog: it counts as cancelled.
  if (QGuiApplication::platformName() == "offscreen" || QGuiApplication::platformName() == "minimal") return {};
  QFileDialog dialog(owner, QString::fromLatin1(title.c_str()));
  dialog.setNameFilter(QString());
  dialog.setNameFilters(QString::fromLatin1(DialogFilter(filter).c_str()).split(";;"));
  dialog.setOption(QFileDialog::DontUseNativeDialog, false);
  if (save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const std::string ext = SplitPath(proposal).Extension;
    if (ext.size() > 1) dialog.setDefaultSuffix(QString::fromLatin1(ext.substr(1).c_str()));
    if (!proposal.empty()) dialog.selectFile(DialogPath(proposal));
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);  // a name that does not exist may be typed
    const auto parts = SplitPath(proposal);
    const std::string folder = Trim(parts.Drive) + Trim(parts.Folder);
    if (!folder.empty()) dialog.setDirectory(DialogPath(folder));
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return ChosenPath(dialog.selectedFiles().front(), proposal);
}

FileChooser& Chooser() {
  static FileChooser chooser;
  return chooser;
}

std::string Choose(bool save, QWidget* owner, const std::string& proposal, const std::string& title,
                   const std::string& filter) {
  const FileChooser& c = Chooser();
  std::string chosen = c ? c(save, owner, proposal, title, filter) : PlatformChooser(save, owner, proposal, title, filter);
  // A NUL ends the path; everything behind it is dropped.
  if (auto nul = chosen.find('\0'); nul != std::string::npos) chosen.erase(nul);
  return Trim(chosen);
}

}  // namespace

void SetFileChooser(FileChooser chooser) { Chooser() = std::move(chooser); }

QString DialogPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string ChosenPath(const QString& path, const std::string& given) {
  if (!path.contains(QChar::ReplacementCharacter)) return QFile::encodeName(path).toStdString();
  if (!given.empty()) {
    std::error_code ec;
    const std::string whole = fs::absolute(given, ec).lexically_normal().string();
    for (const std::string& candidate : {given, whole})
      if (path == DialogPath(candidate)) return candidate;
  }
  // Part by part: a part shown with U+FFFD is the one entry of the folder
  // so far that shows as it.
  const QStringList parts = path.split('/');
  std::string bytes;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (i > 0) bytes += '/';
    const QString& part = parts[i];
    std::string chosen = QFile::encodeName(part).toStdString();
    if (part.contains(QChar::ReplacementCharacter)) {
      std::error_code ec;
      int matches = 0;
      std::string match;
      const fs::path folder = bytes.empty() ? fs::path(".") : fs::path(bytes);
      for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (DialogPath(name) == part && ++matches == 1) match = name;
      }
      if (matches == 1) chosen = match;
    }
    bytes += chosen;
  }
  return bytes;
}

std::string DialogFilter(const std::string& filter) {
  std::vector<std::string> items;
  std::string item;
  for (char c : Trim(filter)) {
    if (c == '|') {
      items.push_back(item);
      item.clear();
    } else {
      item += c;
    }
  }
  std::string out;
  for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
    if (items[i].empty() && items[i + 1].empty()) break;
    std::string masks = items[i + 1];
    for (char& c : masks)
      if (c == ';') c = ' ';
    if (!out.empty()) out += ";;";
    // A description that already names its masks ("WMF file (*.emf)",
    // "Data (*.csv;*.txt)") keeps its form, the masks as the dialog reads them.
    const std::string named = "(" + masks + ")";
    const std::string written = "(" + items[i + 1] + ")";
    std::string text = items[i];
    if (text.size() >= written.size() && text.compare(text.size() - written.size(), written.size(), written) == 0)
      text = text.substr(0, text.size() - written.size()) + named;
    const bool hasMasks = text.size() >= named.size() && text.compare(text.size() - named.size(), named.size(), named) == 0;
    out += hasMasks ? text : text + " " + named;
  }
  return out;
}

void FIND_FILEW(QWidget* owner, std::string& file, const std::string& title, const std::string& filter) {
  file = Choose(false, owner, Trim(file), Trim(title), filter);
}

void SAVE_FILEW(QWidget* owner, std::string& file, const std::string& title, const std::string& filter) {
  file = Choose(true, owner, Trim(file), Trim(title), filter);
}

void SAVEFILE(D&, const std::string& file) {
  const std::string source = Trim(file);
  const PathPartsRecord src = SplitPath(source);
  PathParts = src;
  const std::string ext = Trim(src.Extension);
  std::string chosen = Trim(src.Name);
  SAVE_FILEW(MainWindow(), chosen, "Save a copy of " + Trim(src.Name) + ext,
             "File (*" + ext + ")|*" + ext + "|Any file|*.*||");
  if (chosen.empty()) {
    WARN("Nothing is saved");
    return;
  }
  const PathPartsRecord dst = SplitPath(chosen);
  const bool appended = Trim(dst.Extension).empty();
  if (appended) chosen = Trim(dst.Drive) + Trim(dst.Folder) + Trim(dst.Name) + ext;
  // One file, however it is spelt: the canonical paths compared exactly
  // (letter case counts: A.res and a.res are two files here).
  std::error_code ec;
  if (fs::weakly_canonical(source, ec) == fs::weakly_canonical(chosen, ec) ||
      (fs::exists(chosen, ec) && fs::equivalent(source, chosen, ec))) {
    WARN("You can't copy the file to itself");
    return;
  }
  if (appended && fs::exists(chosen, ec)) {
    if (!ASK_NY(chosen + " already exists.\rDo you want to replace it?")) return;
  }
  // Through the one writer of the user's files: only a complete copy
  // replaces the target, which is never emptied beforehand.
  if (!CopyToUserFile(source, chosen)) WARN(WithWriteFailure("Unable to save file " + chosen));
}

}  // namespace solvarion::ui
