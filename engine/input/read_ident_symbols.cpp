// Readers of $IDENTIF, $SYMBOLI, $TABULAR and $REFRESH.
#include <algorithm>
#include <vector>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/text_routines.h"
#include "engine/input/block_reader_internal.h"
#include "engine/input/block_readers.h"
#include "engine/input/line_checks.h"
#include "engine/input/species_names.h"
#include "engine/input/token_records.h"

namespace solvarion {

using namespace blocks;

namespace {
bool IsWhite(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }
}  // namespace

void DATAIDEN() {
  // A case without the block has no identification lines (the count is not
  // left over from an earlier case).
  if (!FindBlock()) {
    RunParameters.IdentificationLineCount = 0;
    return;
  }
  // Every line up to the next "$" line counts, blank and comment lines too.
  std::vector<std::string> lines;
  std::string raw;
  while (ReadInputLine(raw)) {
    const std::string squeezed = Trim(COMPRESS(raw));
    if (!squeezed.empty() && squeezed[0] == '$') break;
    lines.push_back(Trim(raw));
  }
  const int n = static_cast<int>(lines.size());
  RunParameters.IdentificationLineCount = n;
  IdentificationLines.allocate(n);
  for (int i = 1; i <= n; ++i) {
    IdentificationLines(i) = lines[static_cast<std::size_t>(i - 1)];
    CH(OUTPUT).write("(1X,A)", {Trim(IdentificationLines(i))});
  }
}

void DATASYMB() {
  if (!FindBlock()) {
    RunParameters.SymbolCount = 0;  // "#" lines outside the block are no constants
    return;
  }
  const int room = std::max(RunParameters.SymbolCount, 0);
  SymbolNames.allocate(room);
  SymbolValues.allocate(room);
  NameIndex symbols;
  int k = 0;
  std::string line;
  while (NextBlockLine(line)) {
    if (line[0] != '#' || k >= room) {
      SetError(kUndefined, line);
      break;
    }
    ++k;
    SymbolLineParts parts;
    if (const LineVerdict refused = CheckSymbolLine(line, parts)) {
      SetError(refused.text, line);
      break;
    }
    if (symbols.find(parts.name) > 0) {
      SetError(DuplicateCommandText, line);
      break;
    }
    SymbolNames(k) = parts.name;
    symbols.add(parts.name, k);
    SymbolValues(k) = parts.value;
  }
  RunParameters.SymbolCount = k;
}

void DATATABU() {
  if (!FindBlock()) return;
  // Lines as written up to the first one whose first character is "$". The
  // end of the file, or an indented "$ENDDATA", ends the block as well, so
  // the count pass always stops and never reads past the end of the data.
  std::vector<std::string> lines;
  std::string raw;
  while (ReadInputLine(raw)) {
    if (!raw.empty() && raw[0] == '$') break;
    if (Key(Trim(COMPRESS(raw)), "$ENDDATA")) break;
    if (!IsWhite(raw)) lines.push_back(raw);
  }
  const int n = static_cast<int>(lines.size());
  RunParameters.TableLineCount = n;
  TableLines.allocate(n);
  for (int i = 1; i <= n; ++i) TableLines(i) = Trim(lines[static_cast<std::size_t>(i - 1)]);
  for (int i = 1; i <= n; ++i) {
    const std::string squeezed = Trim(COMPRESS(TableLines(i)));
    const bool title = Key(squeezed, "TABLE");
    const bool bad = (i == 1 && !title) ||
                     (title && !Key(squeezed, "TABLETEMPRE") && !Key(squeezed, "TABLETIMETEMP"));
    if (bad) {
      SetError("BAD OR MISPLACED RECORD IN TABULAR DATA BLOCK", TableLines(i));
      return;
    }
  }
}

void DATAREFR() {
  // Created in every run: the ionic-strength parameters and the parameter
  // analysis always find them.
  const int room = std::max(RunParameters.RPCount, 0);
  RPNames.allocate(room);
  RPCode.allocate(room);
  RPValues.allocate(room);
  if (!FindBlock()) return;
  NameIndex parameters;
  int k = 0;
  std::string line;
  while (NextBlockLine(line)) {
    // Only "<" lines were counted, so only they may be stored: another
    // line would define more parameters than there are entries.
    if (line[0] != '<' || k >= room) {
      SetError(kUndefined, line);
      return;
    }
    ++k;
    RefreshableLineParts parts;
    if (const LineVerdict refused = CheckRefreshableLine(line, parts)) {
      SetError(refused.text, line);
      return;
    }
    if (parameters.find(parts.name) > 0) {
      SetError(DuplicateCommandText, line);
      return;
    }
    RPNames(k) = parts.name;
    parameters.add(parts.name, k);
    STOE(parts.expression, RPCode(k));
  }
}

}  // namespace solvarion
