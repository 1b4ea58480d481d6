// File names derived from the case file's path. The base of a case is the
// case file's path without the last extension of its own name (folders may
// contain dots); a name without any extension is read as "<name>.dat".
#pragma once
#include <string>

namespace solvarion {

// PATH with ".dat" appended when the file's own name has no extension and
// no file of that very name exists.
std::string CaseFilePath(const std::string& path);
// Number of characters of PATH before the extension of its file name (the
// whole length when the name has none).
int CaseBaseLengthOf(const std::string& path);
// The base: PATH up to the extension of its file name.
std::string CaseBase(const std::string& path);
// The folder of PATH with its trailing separator ("" for a bare name).
std::string CaseFolder(const std::string& path);
// The stem the runner names a case's results by (STEM.res, .tbl, .sav): the
// base of the case file after the ".dat" rule ("run_2.v1" -> "run_2",
// "a.b_2" -> "a"). Every check of whose results a file is goes by this one.
std::string ResultsBase(const std::string& casePath);
// The report of a case: base + ".res" (after the ".dat" rule).
std::string ReportFileName(const std::string& casePath);
// The name part of a case (file name without folder and extension).
std::string CaseName(const std::string& casePath);
// A file named in the case (a data file, the save file): a relative name
// (".\\name", "name", "sub/name"; either separator) belongs to the folder of
// the case CASEPATH, whatever the current folder is.
std::string CaseRelativePath(const std::string& name, const std::string& casePath);
// True when PATH and CASEPATH name the same existing file (also through a
// link or another spelling): an output there would replace the case.
bool IsSameFile(const std::string& path, const std::string& casePath);
// True when A and B name one file: the same existing file, or (for files
// not made yet) the same path once both are made absolute and normal.
bool NamesSameFile(const std::string& a, const std::string& b);
// The file among the run's own outputs of the case CASEPATH (report, plot
// table, solver messages, the case itself, its lock and the hidden
// temporaries of its results) that PATH names, as the word the messages use
// ("REPORT", "PLOT TABLE", "DLSODA MESSAGE", "CASE", "LOCK", "TEMPORARY");
// blank when it names none of them.
std::string RunOutputNamed(const std::string& path, const std::string& casePath);
// The user's case file a run reads a copy of (the desktop program runs a
// changed case from a copy beside it), "" when the run reads the case
// itself: a file named there is "CASE" too, never replaced by an output.
// Set before the run starts, by the thread that starts it.
extern std::string RunCopyOf;

}  // namespace solvarion
