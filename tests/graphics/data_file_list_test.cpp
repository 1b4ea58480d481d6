// The data files of the Graphics Setup page driven through the dialog layer:
// Find new file with the Datafile Handler's file choice and preview, the
// list's texts, Drop file, editing an entry, and files that cannot serve.
#include <gtest/gtest.h>

#include <QTreeWidget>

#include <filesystem>
#include <fstream>

#include "../editors/editor_test_support.h"
#include "app/commands/file_dialogs.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/case_files.h"
#include "engine/base/common.h"
#include "graphics/setup/data_file_list.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

class DataFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("datafiles", saved_, dir_)); }
  static void TearDownTestSuite() {
    SetFileChooser({});
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void TearDown() override {
    SetFileChooser({});
    CaseChanged = false;
  }
  // A case with the data-file lines LINES in a fresh folder.
  void Load(const std::vector<std::string>& lines) {
    folder_ = apptest::TempDir("dfcase");
    Write("a.csv", 3, 4);
    Write("b.csv", 2, 3);
    const fs::path c = folder_ / "lab.slc";
    std::ofstream out(c);
    out << "$IDENTIFICATION\n test\n$CHEMICAL REACTIONS\nRE1: A = B; A=1\n$CONCENTRATIONS\nCON(A)=1\n"
        << "$INTEGRATION\nTEND=1\n$GRAPHICS\nPE1: A\n";
    for (const auto& l : lines) out << l << "\n";
    out << "$ENDDATA\n";
    out.close();
    CaseName = c.string();
    sv::LOADCASE(CaseName, false);
    SHOW_PARAMETERS();
    CaseChanged = false;
  }
  // A semicolon file NAME with a header and ROWS rows of COLUMNS values.
  fs::path Write(const std::string& name, int columns, int rows, bool header = true) {
    std::ofstream out(folder_ / name);
    if (header) {
      out << "t";
      for (int c = 2; c <= columns; ++c) out << ";c" << c;
      out << "\n";
    }
    for (int r = 1; r <= rows; ++r) {
      out << r;
      for (int c = 2; c <= columns; ++c) out << ";" << r * c;
      out << "\n";
    }
    return folder_ / name;
  }
  // The file dialog answers PATH and records its proposal.
  void Choose(const fs::path& path) {
    SetFileChooser([this, path](bool, QWidget*, const std::string& proposal, const std::string& title,
                                const std::string&) {
      proposals_.push_back(proposal);
      titles_.push_back(title);
      return path.string();
    });
  }
  static std::vector<std::string> PageItems() {
    std::vector<std::string> out;
    int n = 0;
    DLGREADINT(DialogTable[143], 1155, n, dlg_itemcount);
    for (int i = 1; i <= n; ++i) {
      std::string t;
      DLGREADTEXT(DialogTable[143], 1155, t, i);
      out.push_back(t);
    }
    return out;
  }
  static void Click(int id) { DATAFILES(DialogTable[143], id, dlg_click); }
  static std::string Text(DialogObject& d, int id) {
    std::string t;
    DLGREADTEXT(d, id, t);
    return sv::Trim(t);
  }
  // The preview's column titles and first-column texts.
  static std::vector<std::string> Preview(DialogObject& d, bool titles) {
    std::vector<std::string> out;
    auto* view = qobject_cast<QTreeWidget*>(d.widget(1226));
    if (!view) return out;
    if (titles) {
      for (int c = 0; c < view->columnCount(); ++c) out.push_back(view->headerItem()->text(c).toStdString());
    } else {
      for (int i = 0; i < view->topLevelItemCount(); ++i) out.push_back(view->topLevelItem(i)->text(0).toStdString());
    }
    return out;
  }
  fs::path folder_;
  std::vector<std::string> proposals_, titles_;
  static inline fs::path dir_;
  static inline SettingsRecord saved_;
};

}  // namespace

TEST_F(DataFiles, FindNewFileStoresTheFirstAsDF1AndListsIt) {
  Load({});
  auto port = edtest::Script();
  Choose(folder_ / "a.csv");
  edtest::ModalDriver drv({[this](DialogObject& d) {
    EXPECT_EQ(Text(d, 1225), "1");
    EXPECT_FALSE(d.control(1)->enabled);
    DLGSENDEVENT(d, 4, dlg_click);
    EXPECT_TRUE(d.control(1)->enabled);
    EXPECT_EQ(Text(d, 1084), (folder_ / "a.csv").string());
    EXPECT_EQ(Preview(d, true), (std::vector<std::string>{"index", "t", "c2", "c3"}));
    EXPECT_EQ(Preview(d, false), (std::vector<std::string>{"1", "2", "3", "4"}));
    DLGPUTTEXT(d, 1079, "  pulse 3");
    DLGSENDEVENT(d, 1, dlg_click);
  }});
  Click(1040);
  EXPECT_EQ(drv.left(), 0u);
  // The file dialog opened on the case's folder with the files named like the case.
  ASSERT_EQ(proposals_.size(), 1u);
  EXPECT_EQ(proposals_[0], (folder_ / "lab.cs*").string());
  EXPECT_EQ(titles_[0], "Select datafile");
  EXPECT_EQ(sv::DataFileCount, 1);
  EXPECT_EQ(sv::DataFileList.EntryLine(1), "DF1:" + (folder_ / "a.csv").string());
  EXPECT_EQ(sv::DataFileList.ColumnCount(1), 3);
  EXPECT_EQ(sv::DataFileList.RowCount(1), 4);
  EXPECT_EQ(sv::RunParameters.DFLineCount, 1);
  EXPECT_TRUE(CaseChanged);
  // The list names a file in the case's folder as the case file does.
  EXPECT_EQ(PageItems(), std::vector<std::string>{"DF1:\t.\\a.csv\t! pulse 3"});
  EXPECT_TRUE(port->shown.empty());
  // Save as and Load: the entry comes back with its comment.
  ASSERT_TRUE(sv::SAVECASE((folder_ / "copy.slc").string()));
  sv::LOADCASE((folder_ / "copy.slc").string(), false);
  EXPECT_EQ(sv::Trim(sv::DataFileList.Comment(1)), "pulse 3");
  EXPECT_EQ(sv::DataFileList.ColumnCount(1), 3);
}

TEST_F(DataFiles, AFullListDoublesAndADroppedNumberIsOfferedAgain) {
  Load({"DF1: \"a.csv\"", "DF2: \"b.csv\"", "DF3: \"a.csv\"", "DF4: \"b.csv\""});
  ASSERT_EQ(sv::DataFileCount, 4);
  auto port = edtest::Script();
  {
    edtest::ModalDriver drv({[](DialogObject& d) {
      EXPECT_EQ(Text(d, 1225), "5");
      DLGSENDEVENT(d, 2, dlg_click);
    }});
    Click(1040);
  }
  EXPECT_EQ(sv::DataFileCount, 8);
  EXPECT_FALSE(CaseChanged);
  // Drop DF2: asked with its file; the count stays.
  port = edtest::Script({'Y'});
  DLGPUTINT(DialogTable[143], 1155, 2, dlg_current);
  DATAFILES(DialogTable[143], 1155, dlg_selchange);
  EXPECT_TRUE(DialogTable[143].control(1041)->enabled);
  Click(1041);
  ASSERT_EQ(port->asked.size(), 1u);
  EXPECT_EQ(port->asked[0], "Do you really want to remove .\\b.csv from the list");
  EXPECT_TRUE(sv::Trim(sv::DataFileList.EntryLine(2)).empty());
  EXPECT_EQ(sv::DataFileCount, 8);
  EXPECT_TRUE(CaseChanged);
  // The next Find new file offers DF2; the spin steps through the free numbers only.
  {
    edtest::ModalDriver drv({[](DialogObject& d) {
      EXPECT_EQ(Text(d, 1225), "2");
      EXPECT_EQ(d.control(1227)->maximum, 5);  // 2, 5, 6, 7, 8
      DLGPUTINT(d, 1227, 2, dlg_position);
      DATAFILES_HANDLER(d, 1227, dlg_change);
      EXPECT_EQ(Text(d, 1225), "5");
      DLGPUTINT(d, 1227, 99, dlg_position);
      DATAFILES_HANDLER(d, 1227, dlg_change);
      EXPECT_EQ(Text(d, 1225), "8");
      DLGSENDEVENT(d, 2, dlg_click);
    }});
    Click(1040);
  }
  // Nothing selected: Drop removes nothing.
  port = edtest::Script({'Y'});
  DLGPUTINT(DialogTable[143], 1155, 0, dlg_current);
  Click(1041);
  EXPECT_TRUE(port->asked.empty());
}

TEST_F(DataFiles, FilesThatCannotServeAreRefusedAndNeverStored) {
  Load({});
  const fs::path one = Write("one.csv", 1, 5, false);
  const fs::path good = Write("good.csv", 2, 5);
  auto port = edtest::Script();
  // One column: refused, OK stays disabled, nothing stored.
  Choose(one);
  {
    edtest::ModalDriver drv({[](DialogObject& d) {
      DLGSENDEVENT(d, 4, dlg_click);
      EXPECT_FALSE(d.control(1)->enabled);
      EXPECT_EQ(Text(d, 1084), "");
      DLGSENDEVENT(d, 1, dlg_click);
    }});
    Click(1040);
  }
  ASSERT_EQ(port->shown.size(), 1u);
  EXPECT_EQ(port->shown[0],
            "The file \"" + one.string() + "\" does not contain at least two coloumns of data\r - it may not be used as datafile");
  EXPECT_TRUE(sv::Trim(sv::DataFileList.EntryLine(1)).empty());
  // A good file that is gone by the time OK is pressed: said so, not stored.
  port = edtest::Script();
  Choose(good);
  {
    edtest::ModalDriver drv({[&](DialogObject& d) {
      DLGSENDEVENT(d, 4, dlg_click);
      EXPECT_TRUE(d.control(1)->enabled);
      fs::remove(good);
      DLGSENDEVENT(d, 1, dlg_click);
    }});
    Click(1040);
  }
  ASSERT_EQ(port->shown.size(), 1u);
  EXPECT_EQ(port->shown[0].rfind("Unable to open datafile: ", 0), 0u) << port->shown[0];
  EXPECT_TRUE(sv::Trim(sv::DataFileList.EntryLine(1)).empty());
  EXPECT_EQ(sv::RunParameters.DFLineCount, 0);
  EXPECT_FALSE(CaseChanged);
}

TEST_F(DataFiles, PreviewOfLongFilesAndEditingAnEntry) {
  Load({"DF1: \"a.csv\"", "DF2: \"b.csv\" ! first"});
  const fs::path big = Write("big.csv", 3, 120);
  auto port = edtest::Script();
  Choose(big);
  DLGPUTINT(DialogTable[143], 1155, 2, dlg_current);
  edtest::ModalDriver drv({[](DialogObject& d) {
    // Opened on the entry: its number fixed, its file previewed (two columns, no header).
    EXPECT_EQ(Text(d, 1225), "2");
    EXPECT_FALSE(d.control(1227)->enabled);
    EXPECT_EQ(Text(d, 1079), "first");
    EXPECT_EQ(Preview(d, true), (std::vector<std::string>{"index", "t", "c2"}));
    // Another file of 120 rows: rows 1 to 50, the gap, rows 110 to 120.
    DLGSENDEVENT(d, 4, dlg_click);
    std::vector<std::string> rows = Preview(d, false);
    ASSERT_EQ(rows.size(), 62u);
    EXPECT_EQ(rows[49], "50");
    EXPECT_EQ(rows[50], "51");
    EXPECT_EQ(rows[51], "110");
    EXPECT_EQ(rows.back(), "120");
    auto* view = qobject_cast<QTreeWidget*>(d.widget(1226));
    EXPECT_EQ(view->topLevelItem(50)->text(1).toStdString(), "... part of table not shown ...");
    EXPECT_EQ(view->topLevelItem(51)->text(2).toStdString(), "220");
    DLGSENDEVENT(d, 1, dlg_click);
  }});
  DATAFILES(DialogTable[143], 1155, dlg_doubleclick);
  EXPECT_EQ(drv.left(), 0u);
  // The entry now names the new file with its own counts; the count of data-file lines is unchanged.
  EXPECT_EQ(sv::DataFileList.FileName(2), big.string());
  EXPECT_EQ(sv::DataFileList.ColumnCount(2), 3);
  EXPECT_EQ(sv::DataFileList.RowCount(2), 120);
  EXPECT_EQ(sv::Trim(sv::DataFileList.Comment(2)), "first");
  EXPECT_TRUE(CaseChanged);
  EXPECT_TRUE(port->shown.empty());
}

TEST(DataFileButtons, CaptionsOfThePage) {
  apptest::App();
  DialogObject page;
  ASSERT_TRUE(DLGLOAD(143, page));
  EXPECT_EQ(page.control(1040)->text, "Find new file");
  EXPECT_EQ(page.control(1041)->text, "Drop file");
  EXPECT_FALSE(page.control(1041)->enabled);
}
