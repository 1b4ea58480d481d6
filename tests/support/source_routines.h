// The routines of the window's source files, read as text: the scans that
// check every caller of an entry point (the ways in, the judged changes)
// find them here.
#pragma once

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace sourcescan {

inline std::filesystem::path SourceRoot() { return std::filesystem::path(SOLVARION_EXAMPLES).parent_path(); }

// The window's rooms (the document's own code below them holds the entry
// points).
inline const std::vector<std::string> Rooms{"app", "runs", "editors", "tables", "graphics", "desktop"};

// A routine of a file: its name and its lines (header to closing brace),
// the text without comments.
struct Routine {
  std::string file;  // relative to the source root
  std::string name;
  int firstLine = 0;
  std::string body;
};

inline std::string WithoutComment(const std::string& line) {
  const auto cut = line.find("//");
  return cut == std::string::npos ? line : line.substr(0, cut);
}

inline char Last(const std::string& line) { return line.empty() ? '\0' : line.back(); }

// The routines of a file written in the house style: a header at the left
// margin, its body closed by a "}" at the left margin.
inline std::vector<Routine> RoutinesOf(const std::filesystem::path& path, const std::string& rel) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  static const std::regex header(R"(^[A-Za-z_][\w:<>&*, ]*?\b([A-Za-z_]\w*)\s*\()");
  std::vector<Routine> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    std::smatch m;
    if (l.rfind("namespace", 0) == 0 || l.rfind("struct", 0) == 0 || l.rfind("class", 0) == 0 ||
        l.rfind("using", 0) == 0 || !std::regex_search(l, m, header) || Last(l) == ';')
      continue;
    // A declaration over several lines ends with ";" before any "{".
    std::size_t open = i;
    while (open < lines.size() && lines[open].find('{') == std::string::npos && Last(lines[open]) != ';') ++open;
    if (open >= lines.size() || lines[open].find('{') == std::string::npos) continue;
    std::size_t end = open;
    if (Last(lines[open]) != '}')
      while (end < lines.size() && lines[end] != "}") ++end;
    Routine r{rel, m[1], static_cast<int>(i + 1), {}};
    for (std::size_t k = i; k <= end && k < lines.size(); ++k) r.body += WithoutComment(lines[k]) + "\n";
    out.push_back(std::move(r));
    i = end;
  }
  return out;
}

}  // namespace sourcescan
