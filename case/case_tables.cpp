// The tables of $TABULAR as the window's reader keeps them: the lines in
// TableLines, indexed by TableStore; a table whose header repeats an earlier
// one is dropped.
#include <algorithm>

#include "case/case_document.h"
#include "case/case_reader.h"
#include "case/case_text.h"
#include "case/tables/table_store.h"
#include "engine/base/messages.h"
#include "engine/base/text_routines.h"

namespace solvarion {

using namespace casetext;

namespace {
bool IsHeader(const std::string& l) { return !l.empty() && (l[0] == 't' || l[0] == 'T'); }

// A header the simulation reads squeezed ("TA BLE TEMP RE1") in the words
// the window's tables know; a header already in them stays as written.
std::string HeaderWords(const std::string& header) {
  const auto bang = header.find('!');
  const std::string code = header.substr(0, bang);
  const std::string upper = Upper(code);
  if (upper.rfind("TABLE TEMP RE", 0) == 0 || upper.rfind("TABLE TIME TEMP", 0) == 0) return header;
  const std::string squeezed = Upper(COMPRESS(code));
  std::string words;
  if (squeezed.rfind("TABLETEMPRE", 0) == 0) words = "TABLE TEMP RE" + squeezed.substr(11);
  else if (squeezed.rfind("TABLETIMETEMP", 0) == 0)
    words = "TABLE TIME TEMP" + (squeezed.size() > 13 ? " " + squeezed.substr(13) : std::string());
  else return header;
  return bang == std::string::npos ? words : words + " " + header.substr(bang);
}
}  // namespace

void PARSE_TABLE(CaseLine& line, int& status) {
  status = 0;
  TableCount = 0;
  std::vector<std::string> lines;
  while (true) {
    // The table ends at a "$" in the first column, or at an end line
    // however indented, as in the simulation's reader; tabs are blanks in
    // its lines.
    if (!line.text.empty() && line.text[0] == '$') break;
    if (Upper(COMPRESS(line.text)).rfind("$ENDDATA", 0) == 0) break;
    std::string shown = Shown(line.text);
    if (!shown.empty()) {
      std::replace(shown.begin(), shown.end(), '\t', ' ');
      if (IsHeader(shown)) shown = HeaderWords(shown);
      lines.push_back(Left(shown, ReaderLineLimit));
      if (IsHeader(lines.back())) ++TableCount;
    }
    if (!ReadCaseRecord(line)) {
      status = 1;
      break;
    }
  }
  const int n = static_cast<int>(lines.size());
  TableLines.allocate(n);
  RunParameters.TableLineCount = n;
  TableStore.TableFirstLine.allocate(TableCount);
  TableStore.TableRowCount.allocate(TableCount);
  int k = 0;
  for (int i = 1; i <= n; ++i) {
    std::string l = std::move(lines[static_cast<std::size_t>(i - 1)]);
    if (IsHeader(l)) {
      CAPS(l);
      auto p = l.find(" RE");
      if (p != std::string::npos) l[p + 2] = 'e';
      ++k;
      TableStore.TableFirstLine(k) = i;
      if (k > 1) TableStore.TableRowCount(k - 1) = i - TableStore.TableFirstLine(k - 1) - 1;
    }
    TableLines(i) = std::move(l);
  }
  if (k > 0) TableStore.TableRowCount(k) = n - TableStore.TableFirstLine(k);
  ++TableStoreVersion;
}

void CHECK_TABLES() {
  bool again = true;
  while (again) {
    again = false;
    for (int i = 1; i <= TableCount && !again; ++i) {
      for (int j = i + 1; j <= TableCount && !again; ++j) {
        const std::string& a = TableLines(TableStore.TableFirstLine(i));
        const std::string& b = TableLines(TableStore.TableFirstLine(j));
        if (Trimmed(a) != Trimmed(b)) continue;
        WARN("Duplicate table: \"" + Trimmed(a) + "\" the last is dropped");
        RemoveTableFromIndex(j);
        CaseChanged = true;
        again = true;
      }
    }
  }
  DEFRAG_TABLES();
}

}  // namespace solvarion
