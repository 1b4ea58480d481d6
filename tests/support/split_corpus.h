// The corpus of the split-job property tests (runner and window alike): the
// examples, a heat balance, krad doses, a pulse train, an Arrhenius case at a
// TEMP of three decimals and the isotope chain restarted late (among the
// examples: an isotope chain, a table-driven temperature and exchange
// equations), each with the inner boundaries it is split at, and the step
// cases a split is made of.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

namespace splitcorpus {

inline std::string Squeezed(const std::string& line) {
  std::string s;
  for (char c : line.substr(0, line.find('!')))
    if (c != ' ' && c != '\t' && c != '\r') s += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return s;
}

inline bool Starts(const std::string& s, const std::string& key) { return s.rfind(key, 0) == 0; }

// Read in the "C" convention whatever the locale the window set (the text
// after "=" of a line stripped of blanks).
inline double ReadNumber(const std::string& text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  double value = 0.0;
  if (std::from_chars(begin, end, value).ec != std::errc()) throw std::invalid_argument("not a number: " + text);
  return value;
}

// Written in the "C" convention whatever the locale the window set.
inline std::string Number(double x) {
  char buffer[40];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, 17).ptr;
  return std::string(buffer, end);
}

// The times of a case that its steps must split consistently.
struct Span {
  double tstart = 0.0, tend = 0.0, eps = 1.0e-5;
  double radtime = 0.0, totaldose = 0.0, ttrain = 0.0;
  int pulses = 1;
};

inline Span SpanOf(const std::string& text) {
  Span s;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::string q = Squeezed(line);
    const auto value = [&] { return ReadNumber(q.substr(q.find('=') + 1)); };
    if (Starts(q, "TSTART=")) s.tstart = value();
    else if (Starts(q, "TEND=")) s.tend = value();
    else if (Starts(q, "EPS=")) s.eps = value();
    else if (Starts(q, "RADTIME=")) s.radtime = value();
    else if (Starts(q, "TOTALDOSE=")) s.totaldose = value();
    else if (Starts(q, "TTRAIN=")) s.ttrain = value();
    else if (Starts(q, "NRR=")) s.pulses = static_cast<int>(value());
  }
  return s;
}

// The case TEXT from A to B: its own irradiation where that falls into the
// step (part of the one pulse, or the whole pulses that start in it, a
// boundary of a train lying at a pulse's start), prints of its own, a
// restart file when SAVE, no data files (their times lie outside most
// steps).
inline std::string StepCase(const std::string& text, const Span& s, double a, double b, bool save = false) {
  std::string radiation;
  if (s.radtime > 0.0) {
    if (s.pulses <= 1 && a < s.tstart + s.radtime) {
      const double r = std::min(b, s.tstart + s.radtime) - a;
      radiation = "RADTIME = " + Number(r) + "\nTOTALDOSE = " + Number(s.totaldose * r / s.radtime) + "\n";
    } else if (s.pulses > 1) {
      const double period = (s.ttrain - s.pulses * s.radtime) / (s.pulses - 1) + s.radtime;
      int mine = 0;
      for (int i = 0; i < s.pulses; ++i)
        if (const double start = s.tstart + i * period; start >= a * (1 - 1e-12) && start < b * (1 - 1e-12)) ++mine;
      if (mine > 0) {
        radiation = "RADTIME = " + Number(s.radtime) + "\nTOTALDOSE = " + Number(s.totaldose * mine / s.pulses) + "\n";
        if (mine > 1) radiation += "NRR = " + std::to_string(mine) + "\nTTRAIN = " + Number((mine - 1) * period + s.radtime) + "\n";
      }
    }
  }
  std::string out, section;
  bool outputs = false;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::string q = Squeezed(line);
    if (Starts(q, "$")) section = q.substr(0, 6);
    if (section == "$ENDDA" && !outputs) out += std::string("$OUTPUTCONTROL\nPRINTS = 4\n") + (save ? "SAVE\n" : "");
    if (section == "$INTEG" && Starts(q, "TSTART=")) line = "TSTART = " + Number(a);
    if (section == "$INTEG" && Starts(q, "TEND=")) line = "TEND = " + Number(b);
    if (section == "$OUTPU" && (Starts(q, "PRINTS=") || Starts(q, "RADPRS=") || q == "SAVE")) continue;
    if (section == "$IRRAD" && (Starts(q, "RADTIME=") || Starts(q, "TOTALDOSE=") || Starts(q, "TTRAIN=") || Starts(q, "NRR=")))
      continue;
    if (section == "$GRAPH" && (Starts(q, "DF") || Starts(q, "SSD("))) continue;
    out += line + "\n";
    if (Starts(q, "$OUTPU")) {
      outputs = true;
      out += save ? "PRINTS = 4\nSAVE\n" : "PRINTS = 4\n";
      if (!radiation.empty()) out += "RADPRS = 2\n";
    }
    if (Starts(q, "$IRRAD")) out += radiation;
  }
  return out;
}

// The end values of a restart file by key ("CON(A)", "TEMP").
inline std::map<std::string, double> SavedValues(const std::filesystem::path& save) {
  std::map<std::string, double> values;
  std::ifstream in(save, std::ios::binary);
  for (std::string l; std::getline(in, l);) {
    const std::string q = Squeezed(l);
    if (Starts(q, "CON(") || Starts(q, "TEMP=")) values[q.substr(0, q.find('='))] = ReadNumber(q.substr(q.find('=') + 1));
  }
  return values;
}

// Column K (0: the time) of every row of the graphics table TABLE.
inline std::vector<double> TableColumn(const std::filesystem::path& table, std::size_t k) {
  std::vector<double> column;
  std::ifstream in(table, std::ios::binary);
  for (std::string l; std::getline(in, l);) {
    if (l.empty() || l[0] == '#' || l.find_first_not_of(" \r") == std::string::npos) continue;
    std::istringstream row(l);
    std::vector<std::string> fields;
    for (std::string f; row >> f;) fields.push_back(f);
    if (k < fields.size()) column.push_back(ReadNumber(fields[k]));
  }
  return column;
}

// Every value of the one run ONE is found in SPLIT within ten of the
// solver's error weights (EPS relative, ATOL absolute).
inline void ExpectSameEnd(const std::map<std::string, double>& one, const std::map<std::string, double>& split,
                          double eps) {
  EXPECT_EQ(split.size(), one.size());
  for (const auto& [key, value] : one) {
    if (!split.count(key)) continue;  // the job failed
    const double weight = eps * std::max(std::fabs(value), std::fabs(split.at(key))) + 1.0e-15;
    EXPECT_LE(std::fabs(split.at(key) - value), 10.0 * weight) << key << " " << value << " " << split.at(key);
  }
}

inline std::string ReadExample(const std::string& name) {
  std::ifstream in(std::filesystem::path(SOLVARION_EXAMPLES) / name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// TEXT with FROM replaced by TO; MADE turns false when FROM is not there.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to, bool& made) {
  const auto at = text.find(from);
  made = made && at != std::string::npos;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

inline const std::string HeatCase =
    "$CHEMICAL REACTIONS\nRE1: A = B; A=1.0E6, EA=40000, Q=5.0E6\nRE2: H2O = H2O; A=0\n"
    "$CONCENTRATIONS\nCON(A)=1.0E-2\nCON(H2O)=55.56\n$INTEGRATION\nTSTART = 0\nTEND = 20\nEPS = 1.0E-8\n"
    "$OUTPUTCONTROL\nPRINTS = 4\n$MISCELLANEOUS\nHCV(A)=75.3\nHCV(B)=75.3\nHCV(H2O)=75.3\nTEMP=298.15\n"
    "$GRAPHICS\nPE1: A\nPE2: TEMP\nPLOT(TIME; PE1, PE2)\n$ENDDATA\n";

inline const std::string ArrheniusCase =
    "$CHEMICAL REACTIONS\nRE1: A = B; A=1.0E4, EA=10000\n$CONCENTRATIONS\nCON(A)=1.0\n"
    "$INTEGRATION\nTSTART = 0\nTEND = 500\nEPS = 1.0E-9\n$MISCELLANEOUS\nTEMP = 77.355\n"
    "$GRAPHICS\nPE1: A\nPLOT(TIME; PE1)\n$ENDDATA\n";

// Step 1 of a job at a constant 350 K without a heat balance (HeatCase
// without its reaction heat), before HeatCase: the heat balance's step
// starts at its case's TEMP, 298.15 K, the run before having integrated no
// temperature.
inline const std::string IsothermalCase =
    "$CHEMICAL REACTIONS\nRE1: A = B; A=1.0E6, EA=40000\nRE2: H2O = H2O; A=0\n"
    "$CONCENTRATIONS\nCON(A)=1.0E-2\nCON(H2O)=55.56\n$INTEGRATION\nTSTART = 0\nTEND = 0.1\nEPS = 1.0E-8\n"
    "$OUTPUTCONTROL\nPRINTS = 4\n$MISCELLANEOUS\nHCV(A)=75.3\nHCV(B)=75.3\nHCV(H2O)=75.3\nTEMP=350\n"
    "$GRAPHICS\nPE1: A\nPE2: TEMP\nPLOT(TIME; PE1, PE2)\n$ENDDATA\n";

struct Corpus {
  std::string name, text;
  std::vector<std::vector<double>> splits;  // the inner boundaries, as shares of the run's span
  bool made = true;  // false when an example no longer holds the line a case is made from
  // Every step case on its own clock: from TSTART = 0, its time-temperature
  // table's times moved with it (as a user makes a case of each period).
  bool ownClock = false;
};

// The step case TEXT of the span A..B put on its own clock: TSTART = 0,
// TEND = B - A, the rows of its TABLE TIME TEMP moved back by A.
inline std::string OnOwnClock(const std::string& text, double a, double b) {
  std::string out, section;
  bool timeTable = false;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::string q = Squeezed(line);
    if (Starts(q, "$")) section = q.substr(0, 6);
    if (section == "$INTEG" && Starts(q, "TSTART=")) line = "TSTART = 0";
    if (section == "$INTEG" && Starts(q, "TEND=")) line = "TEND = " + Number(b - a);
    if (section != "$TABUL" || Starts(q, "$") || Starts(q, "TABLE")) timeTable = Starts(q, "TABLETIMETEMP");
    else if (timeTable && !q.empty()) {
      std::istringstream row(line);
      std::string time, rest;
      row >> time;
      std::getline(row, rest);
      line = Number(ReadNumber(time) - a) + rest;
    }
    out += line + "\n";
  }
  return out;
}

// The corpus, every case split into two and three steps at early, middle
// and late boundaries. No expectation here: the window test builds it
// before any test runs.
inline std::vector<Corpus> SplitCorpus() {
  const std::vector<std::vector<double>> usual{{0.1}, {0.5}, {0.99}, {0.1, 0.99}, {0.5, 0.9}};
  std::vector<Corpus> corpus;
  std::vector<std::string> examples;
  for (const auto& e : std::filesystem::directory_iterator(SOLVARION_EXAMPLES))
    if (e.path().extension() == ".slc") examples.push_back(e.path().filename().string());
  std::sort(examples.begin(), examples.end());
  for (const auto& name : examples) corpus.push_back({name, ReadExample(name), usual});
  // The isotope chain restarted at 1, 5 and about 7 days.
  corpus.push_back({"isotope late restarts", ReadExample("isotope-decay-chain.slc"), {{0.1}, {0.5}, {6.0 / 8.64}, {0.1, 0.5}}});
  corpus.push_back({"heat balance", HeatCase, usual});
  corpus.push_back({"TEMP of three decimals", ArrheniusCase, usual});
  // A temperature from a table of time (0 to 1 ms), every step a case of its
  // own period from 0: a later step's table is read on its case's clock.
  corpus.push_back({"time-temperature table on each step's clock", ReadExample("rate-table.slc"),
                    {{0.5}, {0.1, 0.99}}, true, true});
  bool krad = true, train = true;
  corpus.push_back({"krad",
                    Replaced(Replaced(ReadExample("water-gamma-steady.slc"), "DOSEUNIT = G", "DOSEUNIT = K", krad),
                             "TOTALDOSE = 300", "TOTALDOSE = 30", krad),
                    usual, krad});
  // Five pulses of 1 us every 10 us; the boundaries lie at pulse starts or
  // after the train.
  corpus.push_back({"pulse train",
                    Replaced(Replaced(ReadExample("first-case.slc"), "RADTIME   = 1.0E-6",
                                      "RADTIME = 1.0E-6\nNRR = 5\nTTRAIN = 4.1E-5", train),
                             "TOTALDOSE = 20", "TOTALDOSE = 100", train),
                    {{0.3}, {0.5}, {0.9}, {0.1, 0.99}, {0.2, 0.4}},
                    train});
  return corpus;
}

// The boundaries of a split at the shares INNER of span S (TSTART and TEND
// included).
inline std::vector<double> Boundaries(const Span& s, const std::vector<double>& inner) {
  std::vector<double> b{s.tstart};
  for (double share : inner) b.push_back(s.tstart + share * (s.tend - s.tstart));
  b.push_back(s.tend);
  return b;
}

// The job file of a split whose step cases are STEPS (beside it).
inline std::string JobText(const std::vector<std::string>& steps) {
  std::string job = "$Solvarion Job\n A case split into steps\n$Job List\n";
  for (std::size_t i = 0; i < steps.size(); ++i) job += "STEP " + std::to_string(i + 1) + "\nCASEFILE ./" + steps[i] + "\n";
  return job + "$Output control\nCYCLES=1\n$End Job\n";
}

// Writes CASE split at BOUNDARIES (TSTART and TEND included) into DIR as the
// step cases NAME_stepK.slc and the job NAME.slj; the job's path.
// With OWNCLOCK every step case is on its own clock (OnOwnClock).
inline std::filesystem::path WriteSplitJob(const std::filesystem::path& dir, const std::string& name,
                                           const std::string& text, const Span& s,
                                           const std::vector<double>& boundaries, bool ownClock = false) {
  std::vector<std::string> steps;
  for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
    steps.push_back(name + "_step" + std::to_string(i + 1) + ".slc");
    const double a = boundaries[i], b = boundaries[i + 1];
    const std::string step = StepCase(text, s, a, b);
    std::ofstream(dir / steps.back(), std::ios::binary) << (ownClock ? OnOwnClock(step, a, b) : step);
  }
  const std::filesystem::path job = dir / (name + ".slj");
  std::ofstream(job, std::ios::binary) << JobText(steps);
  return job;
}

}  // namespace splitcorpus
