// Loading a case into the document and saving the document as a case file.
#pragma once
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/common.h"

namespace solvarion {

// The error listing written next to a case that failed to load.
inline constexpr const char* ErrorListingFile = "Solvarion_errors.tmp";

// Reads the case file CASENAME into the document (defaults, first and second
// pass, table check); true for a clean load. SHOWMSG: tell the user about
// errors by messages and the error listing.
bool LOADCASE(const std::string& caseName, bool showmsg);

// Notes in CaseReadCut that the reading of the case stopped before the end
// of its file, and WHY ("line 12 is too long").
void NoteCaseReadCut(const std::string& why);
// Why the document cannot be written as a case file (by a save, a run's
// copy, the present copy): blank when it can; the text when the case was
// read only in part (CaseReadCut).
std::string CaseSaveRefusal();
// Why the case in memory cannot be run, or blank: a case read only in part
// (CaseSaveRefusal), a pasted table of no type (UntypedTableRefusal). The one
// gate of Analyze and of every step of Run job.
std::string CaseRunRefusal();

// The date text of a file time, "Tue 7-mar-2023 14:05".
std::string CaseDateText(const std::tm& local);

// Whose case file is written: the user's own (a link at its name is
// written through, its mode kept), or a copy the program makes for itself (a
// run's .tmp, the present copy .slt: made afresh, a link at its name is
// replaced, never followed).
enum class CaseFileKind { User, ProgramCopy };

// Writes the document as the case file CASENAME, through a temporary file in
// the same folder renamed over the old file. The text read (or last
// written) is written again where the document did not change it. False
// when the file could not be written completely (the old file is then left
// as it was), and when the user's file was changed on disk since the window
// read or wrote it and the user did not want it replaced (asked). A run's
// copy begins with its MARK (run_copy_mark.h), which no reader takes into a
// case.
bool SAVECASE(const std::string& caseName, CaseFileKind kind = CaseFileKind::User, const std::string& mark = {});
// The document's case-file lines, as SAVECASE writes them into FOLDER (blank:
// the case's own folder); a line of a CR LF file ends with its CR.
std::vector<std::string> CaseFileLines(const std::string& folder = {}, CaseFileKind kind = CaseFileKind::User);
// The same lines handed to LINE one by one.
void EachCaseFileLine(const std::string& folder, CaseFileKind kind, const std::function<void(const std::string&)>& line);
// The case file read (BYTES, in FOLDER) is the text the next save starts
// from: kept with what the writer makes of the document just read.
void KeepCaseFileRead(std::string_view bytes, const std::string& folder);
// The pulse width SAVECASE writes for the document's settings P: a single
// pulse lasts its train, unless both stand as the case gave them.
double SavedPulseWidth(const RunParametersRecord& p);
// The settings P as the run reads them back from the case SAVECASE writes,
// judged by the run's checks of settings against one another: blank when
// the run takes them, else its message.
std::string SavedSettingsRefusal(const RunParametersRecord& p);
// The nuclear-reaction line with its letter case normalised.
std::string RENFIX(const std::string& line);

}  // namespace solvarion
