// Weak stand-ins for state and routines of the graph, table, tab-switch and
// viewer areas that the page transfer uses; their owners' definitions
// replace them at link time.
#include <string>

#include "app/pages/page_transfer.h"
#include "case/pending_graphics.h"

namespace solvarion::ui {


[[gnu::weak]] bool ShowResultFile(const std::string&, const std::string&, bool, bool) { return false; }

}  // namespace solvarion::ui
