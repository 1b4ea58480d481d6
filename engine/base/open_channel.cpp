// OPENCH: the engine's files by channel number.
#include "engine/base/open_channel.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/file_names.h"
#include "engine/base/fortran_format.h"
#include "engine/base/text_routines.h"

namespace solvarion {

void OPENCH(int unit) {
  Channel& channel = CH(unit);
  std::string name;
  bool opened = false;
  errno = 0;
  switch (unit) {
    case INPUT:
      name = "INPUT";
      InputFileName = CaseFilePath(Trim(InputFileName));
      opened = channel.open(InputFileName, true);
      RunParameters.CaseBaseLength = CaseBaseLengthOf(InputFileName);
      break;
    case PLOT_TABLE:
      name = "PLOT TABLE";
      opened = channel.openReplacing(CaseBase(Trim(InputFileName)) + ".tbl");
      break;
    case SAVE_CHANNEL:
      name = "SAVE";
      opened = channel.openReplacing(Trim(SaveFileName));
      break;
    case EXPERIMENTAL:
      name = "EXPERIMENTAL";
      opened = channel.open(Trim(ExperimentalFileName), true);
      break;
    case DLSODA_MESSAGE:
      name = "DLSODA MESSAGE";
      // The message file belongs beside the case, not in whatever folder
      // the program was started from.
      opened = RunParameters.MATHINFO ? channel.openReplacing(CaseFolder(Trim(InputFileName)) + "message.ode")
                                      : channel.openScratch();
      break;
    default:
      name = "UNIT " + std::to_string(unit);
      break;
  }
  if (opened) return;
  const int code = errno;
  ErrorText = Fmt("(A,' FILE COULD NOT BE OPENED (ERROR CODE =',I8,')')", {name, code});
}

}  // namespace solvarion
