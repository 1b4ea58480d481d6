// Font services of the shell.
#include "app/window/fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "app/services/settings_file.h"
#include "app/window/metric_fonts.h"
#include "app/window/shell.h"
#include "engine/base/common.h"
#include "engine/base/fortran_format.h"

namespace solvarion::ui {

// Builds the window and title fonts, hands them to listed controls of the dialogs, and fills the
// face and size boxes of Page Setup. CreateWindowFonts has to run before SETWINDOWFONTS, which
// only passes on what FontHandles holds at that moment, so a new size needs both calls again.
// SETUPFONTS rebuilds FontFamilyList at each opening through _ENUMFAMILIESPROC and offers a sorted
// copy of it in the three face boxes.
FontHandlesRecord FontHandles;
std::vector<std::string> FontFamilyList;

namespace {


// The controls that get the window font and the title font, per dialog.
struct FontTargets {
  int dialog;
  std::vector<int> window;
  std::vector<int> title;
};
// Built once, at the first call. An id that its dialog has no widget for does no harm, since
// SETWINDOWFONTS passes over it.
const std::vector<FontTargets>& WindowFontTable() {
  static const std::vector<FontTargets> t = {
      {101, {1154, 1038, 1052, 1007, 1039, 1099, 1006, 1152, 1153}, {}},
      {154, {1048, 1045, 1480, 1479, 1046, 1056, 1054, 1049, 1482, 1483, 1055, 1047, 1050, 1484, 1487}, {1321, 1322}},
      {105, {1050, 1012, 1039, 1042, 1071, 1051, 1072, 1070, 1074, 1075, 1073}, {}},
      {109, {1017, 1039, 1042, 1071, 1072, 1070, 1074, 1051, 1016, 1075}, {1135}},
      {111, {1293, 1024, 1294, 1025, 1295, 1026, 1045, 1296, 1035, 1297, 1027, 1298, 1119, 1044, 1055, 1322, 1323,
             1043, 1075}, {1320}},
      {117, {1300, 1067, 1301, 1064, 1302, 1071, 1303, 1085, 1087, 1028, 1090, 1158, 1073, 1159, 1125, 1160, 1126,
             1131, 1133, 1132, 1130, 1135, 1134, 1136, 1138, 1137, 1075}, {1299}},
      {143, {1305, 1217, 1156, 1220, 1219, 1150, 1151, 1239, 1045, 1044, 30023, 1043, 1040, 1041, 1039, 1042, 1072,
             1070, 1272, 1074, 1075, 1306, 1068, 1051, 1155, 1063, 1325, 1326}, {1215}},
      {142, {1120, 1039, 1042, 1071, 1070, 1081, 1074, 1075}, {1136}},
      {138, {1113, 1039, 1042, 1071, 1070, 1081, 1074, 1075}, {1134}},
      {118, {1507, 1309, 1068, 1511, 1509, 1510, 1513, 1514, 1069, 1070, 1113, 1187, 1312, 1066, 1088, 1091, 1089,
             1188, 1095, 1402, 1403, 1144, 1096, 1404, 1406, 1405, 1075, 1517}, {1307}},
      {141, {1121, 1039, 1042, 1071, 1070, 1081, 30025, 1075}, {1143}},
      {140, {1165, 1164, 1499, 1117, 1268, 1261, 1258, 1259, 1260, 1417, 1424, 1419, 1501, 1422, 1423, 1273, 1274,
             1075, 1502, 1506}, {1319}},
      {106, {1315, 1053, 1316, 1054, 1490, 1317, 1034, 1318, 1028, 1019, 1018, 1039, 1042, 1071, 1070, 1075}, {1314}},
      {137, {1139, 1112, 1141, 1108, 1268, 1110, 1171, 1174, 1170, 1172, 1138, 1109, 1040, 1044, 1043, 1173, 1075},
       {1142}},
      {107, {1304, 1208, 1209}, {}},
  };
  return t;
}

}  // namespace

int CharacterHeight(int points, int dpi) {
  // Integer multiply-divide to the nearest pixel.
  long long p = static_cast<long long>(points) * dpi;
  // Half the divisor is added before the division, which truncates toward zero; a negative product
  // therefore needs -36. 8 points at 96 dpi give 768 + 36 = 804, and 804 / 72 is 11 (exactly
  // 10.67).
  return static_cast<int>((p >= 0 ? p + 36 : p - 36) / 72);
}

void UseWindowFamily() {
  // Starts from the application's current font, so its size and weight stay and only the family
  // changes.
  QFont f = QApplication::font();
  f.setFamilies({DrawnFamily(WindowFace)});
  QApplication::setFont(f);
}

void CreateWindowFonts(int windowFontSize, bool boldTitle) {
  QFont w = FaceFont(WindowFace);
  w.setStyleHint(QFont::SansSerif);
  // Pixels, not points, so the height does not follow the screen's dpi: size 8 gives 12 pixels
  // here and 14 for the title.
  w.setPixelSize(windowFontSize + 4);
  w.setWeight(QFont::Normal);
  QFont t = w;
  t.setPixelSize(windowFontSize + 6);
  t.setWeight(boldTitle ? QFont::Bold : QFont::Normal);
  FontHandles.WindowFont = w;
  FontHandles.TitleFont = t;
}

void SETWINDOWFONTS() {
  for (const FontTargets& row : WindowFontTable()) {
    DialogObject* d = DialogTable.find(row.dialog);
    if (!d) continue;
    for (int id : row.window)
      if (QWidget* w = d->widget(id)) w->setFont(FontHandles.WindowFont);
    for (int id : row.title)
      if (QWidget* w = d->widget(id)) w->setFont(FontHandles.TitleFont);
  }
}

int _ENUMFAMILIESPROC(const std::string& face, bool trueType) {
  if (!trueType) return 1;
  std::string name = face.substr(0, std::min<std::size_t>(32, face.size()));
  // The list stops at 100 names; from then on each further family overwrites the last entry.
  if (FontFamilyList.size() < 100) FontFamilyList.push_back(name);
  else FontFamilyList[99] = name;
  return 1;
}

std::string InstalledFamily(const std::string& face, bool fixedPitch) {
  QFont f = FaceFont(Trim(face));
  if (fixedPitch) {
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
  }
  // QFontInfo tells the family Qt really matched, not the one asked for. The Latin-1 conversion is
  // the same as for the enumerated names, so the two can be compared.
  return QFontInfo(f).family().toLatin1().toStdString();
}

void SETUPFONTS(DialogObject& dialog, int, int kind) {
  if (kind != dlg_opened) return;
  // Without this a second opening would append every family again.
  FontFamilyList.clear();
  for (const QString& family : QFontDatabase::families())
    _ENUMFAMILIESPROC(family.toLatin1().toStdString(), QFontDatabase::isScalable(family));
  // A face of the settings that is not installed is shown as the family that
  // stands in for it, and its label says so.
  const struct { int face, label; FontRole role; const char* caption; } faces[] = {
      {1036, 1305, ReportFont, "Report font"}, {1038, 1306, GraphicsFont, "Graphic font"},
      {1040, 1307, FormulaFont, "Formula font"}};
  // Filled in the order report, graphics, formula; the last loop picks from it by row number, so
  // both tables must keep that order.
  std::vector<std::string> shownFaces;
  for (const auto& row : faces) {
    const std::string stored = Trim(Settings.Fonts[row.role].Face);
    const std::string used = InstalledFamily(stored, row.role == ReportFont);
    shownFaces.push_back(used);
    std::string caption = row.caption;
    if (!stored.empty() && used != stored) caption += " (" + stored + " is drawn as " + used + ")";
    DLGPUTTEXT(dialog, row.label, caption);
    if (std::find(FontFamilyList.begin(), FontFamilyList.end(), used) == FontFamilyList.end())
      FontFamilyList.push_back(used);
  }
  for (int id : {1036, 1038, 1040}) DLGPUTINT(dialog, id, 0, dlg_itemcount);
  std::vector<std::string> sorted = FontFamilyList;
  std::sort(sorted.begin(), sorted.end());  // byte order
  // Counts from 1, so a match at index 4 gives 5; it stays 1 when the stored report face is not in
  // the list.
  int reportPosition = 1;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    for (int id : {1036, 1038, 1040}) DLGPUTTEXT(dialog, id, Trim(sorted[i]), dlg_append);
    if (Trim(sorted[i]) == Trim(Settings.Fonts[ReportFont].Face)) reportPosition = static_cast<int>(i) + 1;
  }
  static const char* sizes[] = {" 6", " 7", " 8", " 9", "10", "11", "12", "14", "16", "18", "20", "24"};
  const struct { int face, size; FontRole role; } rows[] = {
      {1036, 1037, ReportFont}, {1038, 1039, GraphicsFont}, {1040, 1041, FormulaFont}};
  for (const auto& row : rows) {
    DLGPUTINT(dialog, row.face, reportPosition, dlg_current);
    DLGPUTINT(dialog, row.size, 0, dlg_itemcount);
    for (const char* s : sizes) DLGPUTTEXT(dialog, row.size, s, dlg_append);
    DLGPUTTEXT(dialog, row.size, Settings.Fonts[row.role].Size);
    // Comes after the position set above, which is the report font's for all three boxes, so that
    // each box ends with its own face.
    DLGPUTTEXT(dialog, row.face, shownFaces[static_cast<std::size_t>(&row - rows)]);
  }
}

}  // namespace solvarion::ui
