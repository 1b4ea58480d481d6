// Paths to and from the file dialogs are the file system's bytes: a case in
// a folder with non-ASCII letters, shown in a dialog and chosen there, is
// the very file the command line names.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/commands/file_dialogs.h"
#include "app_test_support.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;

TEST(FileDialogPaths, ANonAsciiFolderStaysTheSameFolder) {
  apptest::App();
  // "Études" as the file system writes it (UTF-8).
  const fs::path folder = apptest::TempDir("dialogpaths") / "\xC3\x89tudes";
  fs::create_directories(folder);
  const fs::path file = folder / "a.slc";
  std::ofstream(file) << "$ENDDATA\n";

  // The dialog opens in that folder and shows its name as the user wrote it.
  const QString shown = DialogPath(folder.string());
  EXPECT_TRUE(shown.endsWith(QString(QChar(0xC9)) + "tudes")) << shown.toStdString();
  EXPECT_TRUE(QDir(shown).exists());
  // The file chosen there comes back as the same bytes, and opens.
  const std::string chosen = ChosenPath(QDir(shown).filePath("a.slc"));
  EXPECT_EQ(chosen, file.string());
  EXPECT_TRUE(std::ifstream(chosen).good());
  EXPECT_TRUE(QFileInfo(DialogPath(file.string())).isFile());
  // Plain paths are left as they are.
  EXPECT_EQ(ChosenPath(DialogPath("/tmp/a b/c.slc")), "/tmp/a b/c.slc");
}

// A name that is no UTF-8 (a Latin-1 "é" as one byte) shows with U+FFFD,
// which no conversion brings back: the save dialog once offered "caf? case"
// and wrote a second file beside the case. The name the dialog was given,
// or the one file of its folder that shows as the chosen text, keeps its
// bytes; a name typed afresh is taken as typed.
TEST(FileDialogPaths, ANameThatIsNoUtf8KeepsItsBytes) {
  apptest::App();
  const fs::path folder = apptest::TempDir("dialogbytes") / "caf\xE9 folder";
  fs::create_directories(folder);
  const fs::path file = folder / "caf\xE9 case.slc";
  std::ofstream(file) << "$ENDDATA\n";
  const QString shown = DialogPath(file.string());
  ASSERT_TRUE(shown.contains(QChar::ReplacementCharacter)) << "the platform shows such bytes as U+FFFD";
  const struct {
    QString chosen;
    std::string given;
    std::string expected;
  } rows[] = {
      {shown, file.string(), file.string()},                                        // the proposal, accepted
      {shown, std::string(), file.string()},                                        // picked in the folder's list
      {DialogPath(folder.string()) + "/new.slc", file.string(), (folder / "new.slc").string()},  // a new name there
      {DialogPath((folder / "caf\xE9 new.slc").string()), (folder / "caf\xE9 new.slc").string(),
       (folder / "caf\xE9 new.slc").string()},  // a new file the dialog was given
  };
  for (const auto& row : rows) EXPECT_EQ(ChosenPath(row.chosen, row.given), row.expected) << row.chosen.toStdString();
  // Two files that show alike: none is guessed.
  std::ofstream(folder / "caf\xE8 case.slc") << "$ENDDATA\n";
  EXPECT_NE(ChosenPath(shown), file.string());
}
