// Weak stand-in for the table store's defragmentation; its owner's
// definition replaces it at link time.
#include "case/case_document.h"
#include "case/case_text.h"
#include "case/pending_graphics.h"
#include "engine/base/messages.h"
#include "engine/base/text_routines.h"

namespace solvarion {

using namespace casetext;

[[gnu::weak]] void DEFRAG_TABLES() {
  Array1<std::string> lines;
  int total = 0;
  for (int k = 1; k <= TableCount; ++k) total += TableStore.TableLineCount(k) + 1;
  lines.allocate(total);
  int at = 0;
  for (int k = 1; k <= TableCount; ++k) {
    const int first = TableStore.TableFirstLine(k);
    TableStore.TableFirstLine(k) = at + 1;
    for (int i = 0; i <= TableStore.TableLineCount(k); ++i) lines(++at) = TableLines(first + i);
  }
  TableLines = std::move(lines);
  RunParameters.TableLineCount = total;
}

}  // namespace solvarion
