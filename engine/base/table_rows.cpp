// A table row read whole, and the values a table's rows hold.
#include "engine/base/table_rows.h"

#include <sstream>

#include "engine/base/number_text.h"
#include "engine/base/text_routines.h"

namespace solvarion {

int TableColumns(std::string_view header) {
  const std::string squeezed = COMPRESS(header.substr(0, header.find('!')));
  if (CEQUAL(squeezed, "TABLETIMETEMPTEMP2")) return 3;
  if (CEQUAL(squeezed, "TABLETIMETEMP") || CEQUAL(squeezed, "TABLETEMPRE")) return 2;
  // Other tables (pasted data): a name for each column after "TABLE".
  std::istringstream words{std::string(header.substr(0, header.find('!')))};
  int names = -1;
  for (std::string w; words >> w;) ++names;
  return names >= 3 ? 3 : 2;
}

bool ReadTableRow(std::string_view row, int columns, std::vector<double>& values) {
  values.clear();
  const std::vector<std::string> fields = SplitNumberRow(row);
  if (columns < 1 || fields.size() != static_cast<std::size_t>(columns)) return false;
  for (const std::string& f : fields) {
    double x = 0.0;
    if (!ReadNumberText(f, x)) return false;
    values.push_back(x);
  }
  return true;
}

}  // namespace solvarion
