// The one way a file the user named is written: a case, a job, a table
// export, a formula or graph metafile, the settings, the
// pasted clipboard text. The new contents go to a fresh file beside the
// name and replace the old one only once they are completely on disk, so a
// failure (a full disk, a removed folder) leaves the old file whole. A name
// that is a link is written through to the link's target, which keeps its
// permission bits; a read-only file and a folder we may not write are
// refused, and so is a name that is a folder, a FIFO or a device. Files the
// program makes for itself (reports, tables, run copies, the balance
// report) are made afresh instead: WriteFreshFile, Channel::openReplacing.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/channels.h"

namespace solvarion {

inline constexpr ReplaceOptions UserFileOptions{.followLink = true, .keepMode = true, .durable = true};

// Opens CHANNEL on the user's file PATH; close() puts it in place (false
// when anything failed: the old file is then kept as it was).
bool OpenUserFile(Channel& channel, const std::string& path);

// Writes LINES (each with its line end) as the user's file PATH.
bool WriteUserFile(const std::string& path, const std::vector<std::string>& lines);

// Writes BYTES as they stand as the user's file PATH.
bool WriteUserFileBytes(const std::string& path, std::string_view bytes);

// Copies the file SOURCE byte for byte as the user's file PATH.
bool CopyToUserFile(const std::string& source, const std::string& path);

// Writes LINES as a file of the program's own (a run copy), made afresh:
// a link at PATH is replaced, never written through.
bool WriteFreshFile(const std::string& path, const std::vector<std::string>& lines);
// WriteFreshFile for a working copy the program runs from (a run's copy of
// its case): not told among the results when the program ends at once.
bool WriteWorkingCopy(const std::string& path, const std::vector<std::string>& lines);

// Appends LINES to the program's own file PATH (a job's report and table):
// all of them or, when a write fails, none.
bool AppendLines(const std::string& path, const std::vector<std::string>& lines);

// Refuses a write before any file is touched: false, and LastWriteFailure
// gives REASON until the next write.
bool RefuseWrite(const std::string& reason);

// Why the last of the writes above on this thread failed, in the system's
// words ("No space left on device", "Permission denied"), or the reason it
// was refused; blank when it succeeded.
std::string LastWriteFailure();

// MESSAGE, a line break (CR) and the reason of the last failed write: what
// a failed save tells the user.
std::string WithWriteFailure(const std::string& message);

}  // namespace solvarion
