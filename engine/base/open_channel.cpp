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
#include "engine/base/input_file.h"
#include "engine/base/text_routines.h"

namespace solvarion {

namespace {

std::string TableFile() { return CaseBase(Trim(InputFileName)) + ".tbl"; }

// A name the case gave belongs beside the case, not in the current folder.
std::string SaveFile() {
  return RunParameters.SaveNamed ? CaseRelativePath(Trim(SaveFileName), Trim(InputFileName)) : Trim(SaveFileName);
}

}  // namespace

std::string RunOutputFile(int unit) {
  if (unit == PLOT_TABLE) return RunParameters.PELineCount > 0 ? TableFile() : std::string();
  if (unit == SAVE_CHANNEL) return RunParameters.SAVE ? SaveFile() : std::string();
  return {};
}

void OPENCH(int unit) {
  Channel& channel = CH(unit);
  std::string name, file;
  bool output = true;
  errno = 0;
  switch (unit) {
    case INPUT:
      name = "INPUT";
      InputFileName = CaseFilePath(Trim(InputFileName));
      RunParameters.CaseBaseLength = CaseBaseLengthOf(InputFileName);
      file = InputFileName;
      output = false;
      break;
    case PLOT_TABLE:
      name = "PLOT TABLE";
      file = TableFile();
      break;
    case SAVE_CHANNEL:
      name = "SAVE";
      file = SaveFile();
      break;
    case EXPERIMENTAL:
      name = "EXPERIMENTAL";
      file = Trim(ExperimentalFileName);
      output = false;
      break;
    case DLSODA_MESSAGE:
      name = "DLSODA MESSAGE";
      // The message file belongs beside the case, not in whatever folder
      // the program was started from.
      if (RunParameters.MATHINFO) file = CaseFolder(Trim(InputFileName)) + "message.ode";
      break;
    default:
      ErrorText = Fmt("(A,' FILE COULD NOT BE OPENED (ERROR CODE =',I8,')')", {"UNIT " + std::to_string(unit), 0});
      return;
  }
  // An output that is the case file itself would replace the case.
  if (output && IsSameFile(file, InputFileName)) {
    ErrorText = name + " FILE WOULD REPLACE THE CASE FILE&" + file;
    channel.refuse(file, EEXIST);
    return;
  }
  bool opened = false;
  // The case and the data files are the user's: one larger than any case
  // can be is refused before a byte of it is read.
  if (!output) opened = channel.open(file, true, LargestUserFile);
  else if (!file.empty() || unit != DLSODA_MESSAGE) opened = channel.openReplacing(file);
  else opened = channel.openScratch();
  if (opened) return;
  const int code = errno;
  ErrorText = Fmt("(A,' FILE COULD NOT BE OPENED (ERROR CODE =',I8,')')", {name, code});
  // The file tried (a case named without extension is read as NAME.dat).
  if (!file.empty()) {
    ErrorText += "&" + file;
    if (code == NotRegularFileCode || code == EISDIR) ErrorText += " IS NOT A REGULAR FILE";
    if (code == TooLargeFileCode)
      ErrorText += " IS TOO LARGE: MORE THAN " + std::to_string(LargestUserFile) + " BYTES (MORE THAN " +
                   (unit == INPUT ? "A CASE" : "A DATA FILE") + " CAN HOLD)";
    if (code == ENAMETOOLONG)
      ErrorText += "&A NAME IN THE PATH IS LONGER THAN " + std::to_string(FileNameLimit) + " CHARACTERS";
  }
}

}  // namespace solvarion
