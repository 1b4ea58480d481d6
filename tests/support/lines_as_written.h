// The lines of a case file a save writes back as they were written, and
// whether a saved file holds them (shared by the document's and the
// window's tests).
#pragma once
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/text_routines.h"

namespace solvarion::aswritten {

inline std::vector<std::string> Lines(const std::filesystem::path& p) {
  std::vector<std::string> lines;
  std::ifstream in(p, std::ios::binary);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// A line as the reader classifies it: blanks and tabs around it gone.
inline std::string ShownLine(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

// The lines of SOURCE a save writes back as written, whatever else changed:
// every keyword setting ("KEY = value"), flag and set command, every "*"
// comment line of a section; and the isotope yields and symbolic
// constants, whose value is kept in its spelling (the reader holds item
// lines squeezed).
struct WrittenLine {
  std::string text;
  bool squeezed = false;  // compared blanks squeezed, comment aside
};
inline std::vector<WrittenLine> LinesKeptAsWritten(const std::filesystem::path& source) {
  static const std::vector<std::string> keys = {"TSTART", "TEND", "FSTSTP", "EPS", "HMAX", "JT", "DIG", "LINELE",
                                                "RADPRS", "PRINTS", "RADTIME", "TTRAIN", "TOTALDOSE", "NRR",
                                                "TEMP", "R", "DOSEUNIT", "CONVERT", "MAXPLOTSTEPS"};
  static const std::vector<std::string> flags = {"DIFFEQ", "MATHINFO", "IONIC", "NEGTEST", "UNBAL", "DECAYPRINT",
                                                 "TABLETIMETEMP"};
  static const std::vector<std::string> sets = {"PRINTONLY(", "PRINTONLY_RP(", "DERIVATIVE(", "MAXCON(",
                                                "DOSERATEA(", "DOSERATEB(", "DOSERATEG(", "DOSERATEN("};
  std::vector<WrittenLine> out;
  std::string section;
  for (const std::string& raw : Lines(source)) {
    const std::string line = ShownLine(raw);
    if (line.empty()) continue;
    const std::string squeezed = CAPS_COPY(COMPRESS(line.substr(0, line.find('!'))));
    if (line[0] == '$') {
      section = squeezed.substr(0, 8);
      if (section == "$ENDDATA") break;
      continue;
    }
    // The identification and the tables are kept whole by other rules.
    if (section.empty() || section == "$IDENTIF" || section == "$TABULAR") continue;
    if (line[0] == '*') {
      out.push_back({line});
      continue;
    }
    const std::size_t eq = squeezed.find('=');
    const std::string key = squeezed.substr(0, eq);
    const auto in = [](const std::vector<std::string>& list, const std::string& k) {
      return std::find(list.begin(), list.end(), k) != list.end();
    };
    // EPS in the irradiation block is read and never written.
    if (eq != std::string::npos && in(keys, key) && !(key == "EPS" && section == "$IRRADIA")) out.push_back({line});
    else if (eq == std::string::npos && in(flags, squeezed)) out.push_back({line});
    else if (std::any_of(sets.begin(), sets.end(), [&](const std::string& s) { return squeezed.rfind(s, 0) == 0; }))
      out.push_back({line});
    else if (section == "$ISOTOPE" && squeezed.size() > 3 && squeezed[0] == 'G' && squeezed[2] == '(' && eq != std::string::npos)
      out.push_back({line, true});
    else if (section == "$SYMBOLI" && squeezed[0] == '#' && eq != std::string::npos)
      out.push_back({line, true});
  }
  return out;
}

// Whether SAVED holds LINE as written.
inline bool Holds(const std::vector<std::string>& saved, const WrittenLine& line) {
  const auto body = [](const std::string& l) { return COMPRESS(l.substr(0, l.find('!'))); };
  return std::any_of(saved.begin(), saved.end(), [&](const std::string& s) {
    return line.squeezed ? body(ShownLine(s)) == body(line.text) : ShownLine(s) == line.text;
  });
}

}  // namespace solvarion::aswritten
