// The program's paths and the parts of the present case's path.
#include "app/services/program_paths.h"

namespace solvarion::ui {

ModulePathsRecord ModulePaths;
PathPartsRecord PathParts;

PathPartsRecord SplitPath(const std::string& path) {
  PathPartsRecord p;
  // Either slash counts and the last one wins, staying with the folder: "C:\a\b.slc" gives "C:",
  // "\a\", "b" and ".slc".
  std::size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  p.Folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  // Without a slash Folder is empty, so "C:x.slc" gets no drive and its name is "C:x".
  if (p.Folder.size() >= 2 && p.Folder[1] == ':') {
    p.Drive = p.Folder.substr(0, 2);
    p.Folder = p.Folder.substr(2);
  }
  // Only the name is searched, so a dot in a folder never starts an extension.
  std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) {
    p.Name = name;
  } else {
    p.Name = name.substr(0, dot);
    p.Extension = name.substr(dot);
  }
  return p;
}

}  // namespace solvarion::ui
