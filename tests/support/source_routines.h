// The routines of the window's source files, read as text: the scans that
// check every caller of an entry point (the ways in, the judged changes)
// find them here.
#pragma once

#include <cctype>
#include <filesystem>
#include <map>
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

// The document's change entry points: a routine of the window that calls
// one changes the case (a list edit, section comments, the isotope section,
// the named lists, the table index).
inline const std::vector<std::string> CaseChangeEntries{
    "EditCaseList(",         "SetSectionComments(",    "StoreNuclearReaction(", "RemoveNuclearReactions(",
    "SetDecayPrint(",        "SetIsotopeYield(",       "RemoveIsotopeYields(",  "ReplaceNuclearReactions(",
    "StoreSymbolEntries(",   "StoreRefreshableEntries(", "RemoveTableFromIndex("};

// Whether BODY calls one of TOKENS (not its definition, not a member of
// another name); WHICH: the token found.
inline bool CallsAny(const std::string& body, const std::vector<std::string>& tokens, std::string* which = nullptr) {
  static const std::regex definition(R"(^[A-Za-z_][\w:<>&*]*\s+$)");
  for (const std::string& e : tokens) {
    for (std::size_t at = body.find(e); at != std::string::npos; at = body.find(e, at + 1)) {
      const char before = at > 0 ? body[at - 1] : '\n';
      if (std::isalnum(static_cast<unsigned char>(before)) || before == '_' || before == '.') continue;
      const auto lineStart = body.rfind('\n', at) + 1;
      if (std::regex_match(body.substr(lineStart, at - lineStart), definition)) continue;
      if (which) *which = e;
      return true;
    }
  }
  return false;
}

// Every routine of the window's rooms under ROOT that changes the case, by
// "file:routine" (overloads as one routine).
inline std::map<std::string, Routine> CaseChangingRoutines(const std::filesystem::path& root) {
  std::map<std::string, Routine> all;
  for (const std::string& room : Rooms) {
    const std::filesystem::path dir = root / room;
    if (!std::filesystem::exists(dir)) continue;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
      if (e.path().extension() != ".cpp") continue;
      const std::string rel = std::filesystem::relative(e.path(), root).generic_string();
      for (Routine& r : RoutinesOf(e.path(), rel)) {
        const std::string key = rel + ":" + r.name;
        if (all.count(key)) all[key].body += r.body;
        else all[key] = std::move(r);
      }
    }
  }
  std::erase_if(all, [](const auto& entry) { return !CallsAny(entry.second.body, CaseChangeEntries); });
  return all;
}

}  // namespace sourcescan
