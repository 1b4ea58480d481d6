// Stand-ins for what the commands use of the viewer, the editor, printing
// and the page transfer; their owners' definitions replace them at link time.
#include "app/pages/page_transfer.h"
#include "app/shell/dialog_layer.h"
#include "app/viewer/external_editor.h"
#include "app/viewer/report_viewer.h"
#include "engine/base/channels.h"
#include "engine/base/messages.h"
#include "graphics/print_results.h"

namespace solvarion::ui {


[[gnu::weak]] void SHOW_RESULT(int unit, const std::string&, const std::string&, bool, bool) { CH(unit).close(); }
[[gnu::weak]] bool ShowResultFile(const std::string& path, const std::string&, bool, bool) {
  Channel& ch = CH(90);
  ch.close();
  const bool ok = ch.open(path, true);
  ch.close();
  return ok;
}
[[gnu::weak]] bool EditTextCommand(DialogObject&) {
  WARN("Not yet programmed");
  return false;
}
[[gnu::weak]] void PrintCommand(DialogObject&) { WARN("Not yet programmed"); }
[[gnu::weak]] void SaveResultCommand(DialogObject&) { WARN("Not yet programmed"); }

}  // namespace solvarion::ui
