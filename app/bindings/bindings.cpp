// The binding table of control ids to handlers, and its binding at start-up.
#include "app/bindings/bindings.h"

#include <sstream>
#include <string>
#include <vector>

#include "app/dialogs/dialog_table.h"
#include "app/services/registry.h"

namespace solvarion::ui {

namespace {

// Handlers bound at start-up: per template, the routine and its ids, each
// "id" (the class's default event), "id/k" with k = c change, s selchange,
// d doubleclick, f focusout, r resized, or "dialog" (the dialog level).
struct Binding {
  // Selects the rows in BindStartupHandlers and doubles as the control id wherever the ids column
  // says "dialog", so one number serves both uses.
  int templateId;
  // A name, not a function pointer: Bind turns it into a handler through HandlerOf, so the table
  // itself can be built and listed before any handler is registered.
  const char* routine;  // registered name (app/services/registry.h)
  // Words separated by white space. One id may appear several times with different kinds, as in
  // "1479/s 1479/d", and each word becomes a binding of its own.
  const char* ids;
};

// Built on the first call and kept until the program ends, so the returned reference stays valid
// for callers that loop over it.
const std::vector<Binding>& Bindings() {
  // One template may have several rows, one per routine, and they need not stand together: 141 has
  // two in the main part and another near the end. Where an ids text runs over several literals,
  // the compiler joins them with nothing between, so each piece but the last must end in a space;
  // without it "30041" and "30042" would become the single word "3004130042", too large for the
  // int that std::stoi returns.
  static const std::vector<Binding> table = {
      {101, "SOLVARIONCASEFILE", "30022 30002 30005 30009 30010 30011 30012 30013 30014 30015 30016"},
      {101, "JOB_CONTROL", "1046"},
      {101, "SOLVARIONJOBFILE", "30045 30046"},
      {101, "SOLVARIONGO", "1013"},
      {101, "SOLVARIONAPPLY",
       "30018 30026 30021 30028 1014 30024 30019 30008 1107 1108 1149 1146 30029 30033 30034 30041 "
       "30042 30043 1039 1152 1153 1073 30001 30027 2"},
      {101, "HELP_SELECT_EDITOR", "30020"},
      {101, "HELP", "1156"},
      {101, "GRAPHIC_DETAILS", "30023 1537"},
      {165, "BLOCK_COMMENT_EDITOR", "dialog 1079/c 1"},
      {154, "IDENTIFICATION_EDITOR", "1045"},
      {154, "JOB_CONTROL", "1046 1479/s 1479/d 1485/c 1056 1054 1047 1049 1050"},
      {154, "SOLVARIONJOBSTART", "1055"},
      {116, "IDENTIFICATION_INIT", "dialog"},
      {116, "SOLVARIONAPPLY", "1048/c"},
      {105, "PLOTREACTIONS", "1018/c"},
      {105, "REACTIONS_EDITOR", "1012/s 1012/d 1042 1072 1071 1039 1070 1073 1075"},
      {105, "SAVEFORMULA", "1074"},
      {113, "REACTION_SETUP", "dialog 1075/c 1076/c 1077/c 1078/c"},
      {113, "REACTION_SPIN", "1246/c 3"},
      {121, "REACTIONS_LIBRARIAN", "4 5 2 1097/s"},
      {106, "G_VALUES_EDITOR", "1018/s 1018/d 1042 1071 1039 1070"},
      {106, "SOLVARIONAPPLY", "1053/c 1053/f 1034/c 1034/f 1028/c 1028/f 1054/c 1054/f"},
      {106, "REACTIONS_EDITOR", "1075"},
      {107, "SCROLL_RESULT", "1252/c 1209"},
      {109, "CONCENTRATIONS_EDITOR", "1017/s 1017/d 1042 1071 1039 1070 1072"},
      {109, "REACTIONS_EDITOR", "1075"},
      {115, "CONCENTRATIONS_EDITOR_CHECK", "1073/c"},
      {122, "CONCENTRATIONS_LIBRARIAN", "4 5 2 1101/s 1101/d"},
      {111, "SOLVARIONAPPLY",
       "1055 1044 1043 1045 1024/c 1024/f 1025/c 1025/f 1026/c 1026/f 1035/c 1035/f 1027/c 1027/f 1119/s"},
      {111, "REACTIONS_EDITOR", "1075"},
      {114, "G_VALUES_SETUP", "dialog"},
      {123, "G_VALUES_LIBRARIAN", "5 2"},
      {137, "ISOTOPES_EDITOR", "1174 1171 1044 1040 1173 1108/s 1108/d 1109/s 1109/d 1112 1172"},
      {137, "ISOTOPES_LIBRARIAN", "1170 1043"},
      {137, "REACTIONS_EDITOR", "1075"},
      {146, "REN_SETUP", "dialog 1176/c 1066/c 1181/c 1182/c 1171/c 1167/c 1168/c 1169/c 1170/c"},
      {145, "ISOTOPES_LIBRARIAN", "1157 2"},
      {148, "GIS_SETUP", "dialog"},
      {147, "ISOTOPES_LIBRARIAN", "4 5 1109/d 2"},
      {147, "REACTIONS_LIBRARIAN", "1109/s"},
      {138, "REFRESHABLE_EDITOR", "1113/s 1113/d 1042 1071 1039 1070 1081"},
      {138, "SAVEFORMULA", "1074"},
      {138, "SCROLL_EXPRESSION", "1211/c"},
      {138, "REACTIONS_EDITOR", "1075"},
      {170, "REFRESHABLE_LIBRARIAN", "4 5 2 1413/s 1413/d"},
      {112, "SOLVARIONAPPLY", "1262/c 1263/c 1410"},
      {143, "PLOTEXPRESSION_EDITOR", "1063/s 1063/d 1042 1039 1072 1070"},
      {143, "SSD_EDITOR", "1272"},
      {143, "SAVEFORMULA", "1074"},
      {143, "SOLVARIONAPPLY", "1218/c 1220 1219 1151 1150 1239"},
      {143, "GRAPHIC_DETAILS", "30023 1043 1325/f 1325/c 1221/c 1045 1044"},
      {143, "DATAFILES", "1155/s 1155/d 1040 1041"},
      {143, "SCROLL_EXPRESSION", "1211/c"},
      {143, "REACTIONS_EDITOR", "1075"},
      {183, "CURVE_SETUP", "dialog 1520 1521 1522 1523 1524 1525 1526 1527"},
      {164, "SSD_SETUP", "dialog 1273/s 1273/d 1277/c 1276/s 1275/s 4 1070 1"},
      {144, "GRAPHIC_DETAILS",
       "dialog 1218/c 1222/c 1196/s 1197/s 1198/s 1199/s 1200/s 1201/s 1202/s 1203/s 1204/s 1220 1219 "
       "1151 1150 1239 1537"},
      {117, "SOLVARIONAPPLY", "1067/c 1067/f 1064/c 1087 1090 1064/f 1071/c 1071/f 1085/c 1085/f 1028"},
      {117, "OUTPUTCONTROL", "1073/s 1131 1133 1132 1125/s 1130 1135 1134 1126/s 1136 1138 1137"},
      {117, "REACTIONS_EDITOR", "1075"},
      {119, "PLOTEXPRESSION_SPIN", "1216/c 3"},
      {161, "DATAFILES_HANDLER", "dialog 1227/c 4"},
      {118, "SOLVARIONAPPLY",
       "1068/c 1068/f 1513/s 1091 1517 1187 1089 1088 1507 1509 1510 1066/c 1066/f 1069/c 1069/f 1070/c 1070/f"},
      {118, "MISC_EDITOR", "1095/s 1096/s 1096/d 1402 1403 1404 1406 1405"},
      {118, "REACTIONS_EDITOR", "1075"},
      {155, "HCV_DATA", "1160/s 1096/c"},
      {141, "SYMBCONST_EDITOR", "1121/s 1121/d 1042 1071 1039 1070 1081"},
      {141, "REACTIONS_EDITOR", "1075"},
      {150, "SYMBCONST_EDITOR", "dialog"},
      {169, "SYMBCONST_LIBRARIAN", "4 5 2 1412/s 1412/d"},
      {135, "INIT_SELECT_EDITOR", "dialog"},
      {135, "FIND_EDITOR", "1"},
      {120, "TEXT_LIMIT", "1086/c"},
      {140, "TABLE_EDITOR", "1499/s 1274 1502 1501 1259 1260 1410 1463 1262/c 1263/c"},
      {140, "TABLE_BUILDER", "1424 1419"},
      {140, "TABLE_ADDER", "1258"},
      {173, "TABLE_BUILDER",
       "1433/s 3 4 5 1468 1448 1449 1460 1458 1455/c 1446/c 1447/c 1455/f 1446/f 1447/f 1441/f 1441/c "
       "1442/f 1442/c 1443/c 1084/f 1084/c 1459 1473 1 1463 1464 1465 1467 2"},
      {172, "TABLE_LIBRARIAN", "4 5 2 1438/s 1438/d"},
      {142, "EXCHANGE_EDITOR", "1120/s 1120/d 1042 1071 1039 1070 1081"},
      {142, "SAVEFORMULA", "1074"},
      {142, "SCROLL_EXPRESSION", "1211/c"},
      {142, "REACTIONS_EDITOR", "1075"},
      {166, "EXCHANGE_LIBRARIAN", "1042 7 1287 1288 2 1285/s 1285/d"},
      {177, "TABLE_EDITOR", "1417 1273 1258"},
      {177, "ADDTABLE", "2"},
      {108, "SOLVARIONAPPLY", "1114 2"},
      {136, "SETUPFONTS", "dialog"},
      {171, "TABLE_CHANGE", "dialog 1433/s 1"},
      {163, "SETUP_YNAC", "dialog"},
      {152, "SEARCH_RESULT", "dialog 30024"},
      {179, "REACTION_ANALYSIS_SETUP", "dialog"},
      {180, "BALANCE_HELP_SETUP", "dialog"},
      {178, "REACTION_WARNING_SETUP", "dialog"},
      // Page buttons and typed box texts that had no handler.
      {141, "SYMBCONST_EDITOR", "30025"},
      {109, "CONCENTRATIONS_EDITOR", "1074"},
      {140, "REACTIONS_EDITOR", "1075"},
      {164, "SSD_SETUP", "1276/c 1275/c"},
      {152, "SEARCH_RESULT", "30030"},
  };
  return table;
}

// The bindings of one table row.
std::vector<BoundControl> Controls(const Binding& b) {
  std::vector<BoundControl> out;
  std::istringstream in(b.ids);
  std::string word;
  // Extraction skips any run of blanks, so extra spaces do no harm and an empty ids text gives no
  // bindings.
  while (in >> word) {
    // Without a slash, find gives npos and substr keeps the whole word: "1046" stays "1046", while
    // "1479/d" is cut to "1479".
    std::string idPart = word.substr(0, word.find('/'));
    // Only the one character after the slash counts. Zero stands for a word without a mark and
    // matches no case below.
    char mark = word.find('/') == std::string::npos ? 0 : word[word.find('/') + 1];
    // Stays 0, the class's default event, for an unmarked word and also for a letter the switch
    // does not know; a mistyped mark therefore raises no error here.
    int kind = 0;
    switch (mark) {
      case 'c': kind = dlg_change; break;
      case 's': kind = dlg_selchange; break;
      case 'd': kind = dlg_doubleclick; break;
      case 'f': kind = dlg_focusout; break;
      case 'r': kind = dlg_resized; break;
      default: break;
    }
    // For template 165 the text "dialog 1079/c 1" gives the ids 165, 1079 and 1, with the kinds 0,
    // dlg_change and 0. Any other word must begin with a number, since std::stoi throws when it
    // finds none and nothing here catches that.
    const int id = idPart == "dialog" ? b.templateId : std::stoi(idPart);
    out.push_back({b.templateId, b.routine, id, kind});
  }
  return out;
}

// Binds one table row; false when a binding does not fit its template.
bool Bind(const Binding& b) {
  // Taken by reference, so the handlers are set on the table's own dialog object and not on a
  // copy.
  DialogObject& d = DialogTable[b.templateId];
  bool ok = true;
  // The call stands left of && on purpose: with ok first, one failed binding would short-circuit
  // and leave the rest of the row unbound.
  for (const BoundControl& c : Controls(b)) ok = DLGSETHANDLER(d, c.id, HandlerOf(b.routine), c.kind) && ok;
  return ok;
}

}  // namespace

// Flattens the table without touching DialogTable or the registry. The row for "SOLVARIONJOBFILE"
// with "30045 30046", for example, becomes two entries that differ only in id.
std::vector<BoundControl> BoundControls() {
  std::vector<BoundControl> all;
  // Controls returns a fresh vector that lives until the inner loop ends, so its entries can be
  // moved out instead of copying their strings.
  for (const Binding& b : Bindings())
    for (BoundControl& c : Controls(b)) all.push_back(std::move(c));
  return all;
}

// A template without rows in the table binds nothing and still gives true.
bool BindStartupHandlers(int templateId) {
  EnsureRegistered();  // every room's handlers before the first binding
  bool ok = true;
  // Runs through the whole table because a template's rows can lie far apart, and goes on after a
  // failed row, so false means at least one binding failed while the others were still tried.
  for (const Binding& b : Bindings())
    if (b.templateId == templateId) ok = Bind(b) && ok;
  return ok;
}

}  // namespace solvarion::ui
