// File names derived from the case file's path. The base of a case is the
// case file's path without the last extension of its own name (folders may
// contain dots); a name without any extension is read as "<name>.dat".
#pragma once
#include <string>

namespace solvarion {

// PATH with ".dat" appended when the file's own name has no extension.
std::string CaseFilePath(const std::string& path);
// Number of characters of PATH before the extension of its file name (the
// whole length when the name has none).
int CaseBaseLengthOf(const std::string& path);
// The base: PATH up to the extension of its file name.
std::string CaseBase(const std::string& path);
// The folder of PATH with its trailing separator ("" for a bare name).
std::string CaseFolder(const std::string& path);
// The report of a case: base + ".res" (after the ".dat" rule).
std::string ReportFileName(const std::string& casePath);
// The name part of a case (file name without folder and extension).
std::string CaseName(const std::string& casePath);

}  // namespace solvarion
