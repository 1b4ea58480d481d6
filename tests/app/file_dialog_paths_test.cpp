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
