/*
 * Checks the font, clipboard and list-view helpers of the application shell by calling them
 * directly and comparing return values, globals and recorded canvas operations. The font helpers
 * keep their result in the globals GraphicsFontState and FontFamilyList, so within a test each
 * call starts from what the previous one left, and reordering calls changes the expected numbers.
 * Tests that touch Qt objects call apptest::App() first, because fonts, widgets and the clipboard
 * need a running application object.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTreeWidget>

#include <fstream>

#include "app/dialogs/list_view.h"
#include "app/services/clipboard_files.h"
#include "app/window/fonts.h"
#include "app/window/shell.h"
#include "app_test_support.h"
#include "graphics/drawing_fonts.h"
#include "graphics/recording_canvas.h"

using namespace solvarion::ui;

TEST(Fonts, SizesStylesAndLineHeights) {
  apptest::App();
  // Points become pixels as size * dpi / 72: 12 * 96 / 72 = 16.
  EXPECT_EQ(CharacterHeight(12, 96), 16);
  EXPECT_EQ(CharacterHeight(10, 96), 13);  // 13.33 to the nearest pixel
  RecordingCanvas dc(50, 50, 96);
  std::optional<FontChoice> handle;
  SETFONT(dc, handle, 12, "Arial", "Italics");
  ASSERT_TRUE(handle);
  EXPECT_EQ(handle->height, 16);
  EXPECT_TRUE(handle->italic);
  EXPECT_FALSE(handle->bold);
  EXPECT_EQ(dc.operations().back(), "font Arial 16 italic");
  SETFONT(dc, handle, 12, "Arial", "bold");  // compared unchanged: bold italic
  EXPECT_TRUE(handle->italic);
  EXPECT_TRUE(handle->bold);

  SETDEFAULTFONT(dc, "Arial  ", "");
  EXPECT_EQ(GraphicsFontState.BaseSize, 10.0f);
  SETDEFAULTFONT(dc, "Arial", "12");
  EXPECT_EQ(GraphicsFontState.BaseSize, 12.0f);
  // A size that is no number leaves the base size at 12, while the zero below brings back 10, as
  // the empty size did above.
  SETDEFAULTFONT(dc, "Arial", "abc");
  EXPECT_EQ(GraphicsFontState.BaseSize, 12.0f);
  SETDEFAULTFONT(dc, "Arial", "0");
  EXPECT_EQ(GraphicsFontState.BaseSize, 10.0f);
  // The first number is added to the base size: 10 + 1 = 11 pt, and 11 * 96 / 72 = 14.67 gives 14
  // here, where rounding would give 15. The base itself must stay 10, or repeated relative
  // selections would add up.
  SELECTRELATIVEFONT(dc, 1.0f, "bold", 0);  // upper-cased: bold
  EXPECT_EQ(GraphicsFontState.Font->height, 14);  // 11 pt at 96 dpi, truncated
  EXPECT_FALSE(GraphicsFontState.Font->italic);
  EXPECT_EQ(GraphicsFontState.BaseSize, 10.0f);
  SELECTRELATIVEFONT(dc, 0.0f, "Normal", 90);
  EXPECT_EQ(GraphicsFontState.Font->height, 13);
  EXPECT_EQ(GraphicsFontAngle(), 90);
  // The canvas records the angle in tenths of a degree, so 90 becomes 900.
  EXPECT_EQ(dc.operations().back(), "font Arial 13 angle 900");  // the canvas turns the text

  RecordingCanvas pdc(50, 50, 600);
  SETDEFAULTFONT(pdc, "Arial", "10");
  EXPECT_EQ(GraphicsFontState.LineHeight[0], 100);
  EXPECT_EQ(GraphicsFontState.LineHeight[1], 100);
}

TEST(Fonts, FamilyListKeepsAtMostOneHundred) {
  // The list is global, so entries from an earlier test would upset the counts below.
  FontFamilyList.clear();
  _ENUMFAMILIESPROC("Bitmap Only", false);
  EXPECT_TRUE(FontFamilyList.empty());
  for (int i = 0; i < 105; ++i) _ENUMFAMILIESPROC("Face" + std::to_string(i), true);
  ASSERT_EQ(FontFamilyList.size(), 100u);
  // Face99 is the hundredth name, yet the last slot ends with Face104: names arriving at a full
  // list still get in, and the size stays at 100.
  EXPECT_EQ(FontFamilyList[99], "Face104");
}

TEST(Fonts, PageSetupListsAndChoices) {
  apptest::App();
  DialogObject setup;
  ASSERT_TRUE(DLGLOAD(136, setup));
  SETUPFONTS(setup, 136, dlg_opened);
  int sizes = 0, faces = 0, faces2 = 0;
  DLGREADINT(setup, 1037, sizes, dlg_itemcount);
  DLGREADINT(setup, 1036, faces, dlg_itemcount);
  DLGREADINT(setup, 1040, faces2, dlg_itemcount);
  EXPECT_EQ(sizes, 12);
  // The number of faces depends on the machine's installed fonts, so it is compared with the list
  // and not with a constant.
  EXPECT_EQ(faces, static_cast<int>(FontFamilyList.size()));
  EXPECT_EQ(faces2, faces);
  std::string first, last;
  DLGREADTEXT(setup, 1041, first, 1);
  DLGREADTEXT(setup, 1041, last, 12);
  // Entries count from 1, and one-digit sizes are padded to two characters.
  EXPECT_EQ(first, " 6");
  EXPECT_EQ(last, "24");
}

TEST(Clipboard, TextIsStoredByteForByteInPieces) {
  apptest::App();
  auto dir = apptest::TempDir("clip");
  std::string text(20000, 'a');
  // Puts in 200 bare line feeds, so any line-end translation would change the file size checked
  // below.
  for (std::size_t i = 0; i < text.size(); i += 100) text[i] = '\n';
  const auto file = (dir / "pasted_table.tmp").string();
  auto port = apptest::Record();
  EXPECT_TRUE(StoreTextInFile(text, file));
  EXPECT_EQ(std::filesystem::file_size(file), 20000u);
  EXPECT_TRUE(port->shown.empty());

  // The parent folder does not exist, so the open fails; the message must name the path without
  // its three trailing blanks.
  EXPECT_FALSE(StoreTextInFile("x", (dir / "no" / "such" / "f.tmp").string() + "   "));
  EXPECT_EQ(port->shown, std::vector<std::string>{"Problem storing text in " + (dir / "no" / "such" / "f.tmp").string() +
                                                  "\rNo such file or directory"});

  // Both unit numbers are refused although the path itself was written to above.
  EXPECT_FALSE(OPEN_WRITE(0, file));
  EXPECT_FALSE(OPEN_WRITE(100, file));
  EXPECT_FALSE(WRITE_BYTES(5, "x", 1));  // never opened
  EXPECT_FALSE(CLOSE_FILE(5));
}

TEST(Clipboard, CopyDropsTrailingBlanksAndPasteWritesTheFile) {
  apptest::App();
  WRITETOCLIPBOARD("time  temp   ");
  QClipboard* clip = QGuiApplication::clipboard();
  if (clip->text().isEmpty()) GTEST_SKIP() << "no clipboard on this platform";
  EXPECT_EQ(clip->text().toStdString(), "time  temp");
  auto dir = apptest::TempDir("clip");
  // The CR LF pairs must reach the file unchanged, hence the binary read below.
  clip->setText("1 2\r\n3 4\r\n");
  CLIPBOARDTOFILE((dir / "p.tmp").string());
  std::ifstream in(dir / "p.tmp", std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(got, "1 2\r\n3 4\r\n");
}

TEST(ListView, ColumnsItemsAndStates) {
  apptest::App();
  QTreeWidget list;
  // The call returns the style that was set before: 0 at first, then 33.
  EXPECT_EQ(LISTVIEW_SETEXTENDEDLISTVIEWSTYLE(&list, 33), 0);
  EXPECT_EQ(LISTVIEW_SETEXTENDEDLISTVIEWSTYLE(&list, 33), 33);
  EXPECT_EQ(LISTVIEW_INSERTCOLUMN(&list, 0, {"time", 80, 0}), 0);
  EXPECT_EQ(LISTVIEW_INSERTCOLUMN(&list, 1, {"temp", 80, 1}), 1);
  LVItem row;
  row.text = "0.0";
  EXPECT_EQ(LISTVIEW_INSERTITEM(&list, row), 0);
  row.item = 1;
  row.text = "1.0";
  EXPECT_EQ(LISTVIEW_INSERTITEM(&list, row), 1);
  EXPECT_EQ(LISTVIEW_SETITEMTEXT(&list, 1, 1, "300"), 1);
  EXPECT_EQ(LISTVIEW_SETITEMTEXT(&list, 5, 1, "x"), 0);
  // Works both ways: item and subItem choose the cell, and the call fills in text and state.
  LVItem get;
  get.item = 1;
  get.subItem = 1;
  EXPECT_EQ(LISTVIEW_GETITEM(&list, get), 1);
  EXPECT_EQ(get.text, "300");
  EXPECT_EQ(LISTVIEW_SETITEMSTATE(&list, 1, LVIS_SELECTED, LVIS_SELECTED), 1);
  get.item = 1;
  LISTVIEW_GETITEM(&list, get);
  EXPECT_TRUE(get.state & LVIS_SELECTED);
  // Index -1 addresses all rows at once; state 0 under the selected mask clears the selection of
  // row 1.
  EXPECT_EQ(LISTVIEW_SETITEMSTATE(&list, -1, 0, LVIS_SELECTED), 1);
  LISTVIEW_GETITEM(&list, get);
  EXPECT_FALSE(get.state & LVIS_SELECTED);
  // Removing column 0 moves the later column down, so "300" is now read at subItem 0.
  EXPECT_EQ(LISTVIEW_DELETECOLUMN(&list, 0), 1);
  get.subItem = 0;
  LISTVIEW_GETITEM(&list, get);
  EXPECT_EQ(get.text, "300");
  EXPECT_EQ(LISTVIEW_DELETEALLITEMS(&list), 1);
  EXPECT_EQ(list.topLevelItemCount(), 0);
}
