// The program's paths: its folder, the log and settings files, the parts of
// the present case's path, and the log file's channel.
#pragma once
#include <string>

namespace solvarion::ui {

// Program folder (ending in '/'), log path and settings path. The folder is
// the program's own when it is writable, else the user's configuration folder.
struct ModulePathsRecord {
  std::string ProgramFolder;
  std::string LogFile;
  std::string SettingsFile;
};
extern ModulePathsRecord ModulePaths;

// The log file's channel number.
constexpr int LogUnit = 8;

// Drive, folder, name and extension of the present case as the label shows it.
struct PathPartsRecord {
  std::string Drive, Folder, Name, Extension;
};
extern PathPartsRecord PathParts;
// Splits PATH ("/a/b/c.slc" -> "", "/a/b/", "c", ".slc").
PathPartsRecord SplitPath(const std::string& path);

}  // namespace solvarion::ui
