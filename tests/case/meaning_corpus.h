// The corpus of the one-meaning tests: every example and fixture case, and
// generated cases that together use every keyword of every section (both
// dose units, CONVERT= given or taken from a parameter, pulses and isotopes,
// tables, a heat balance); with the runner's numbers of a case to compare.
#pragma once
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "case/jobs/job_run.h"
#include "engine/kinetics/integration.h"
#include "engine/run/run_protocol.h"
#include "job_test_support.h"

namespace solvarion::casetest {

namespace fs = std::filesystem;

struct CorpusCase {
  std::string name;
  fs::path source;   // a case file (with the files of its folder), or
  std::string text;  // the text of a generated case
};

inline void PrintTo(const CorpusCase& c, std::ostream* os) { *os << c.name; }

// ---- Generated cases --------------------------------------------------

// The radiation source of a generated case.
enum class Source { Pulses, Isotopes, Both };
// How it gives the conversion factor.
enum class Factor { Default, Value, Parameter };

inline std::string Generated(const std::string& unit, Factor factor, Source source) {
  std::string t =
      "$IDENTIFICATION\n A generated case: OH from radiolysis oxidises P.\n\n"
      "$SYMBOLIC CONSTANTS\n#P0 = 1.0E-4  ! M\n#KP = 1.0E-3\n\n"
      "$REFRESHABLE PARAMETERS\n<CF = 1.0E-7*(1+TIME/1000)\n\n"
      "$CHEMICAL REACTIONS\nRE1: P + OH = Q; A=1.0E9\nRE2: 2*OH = H2O2; A=5.5E9\nRE3: P = R; A=1.0E-3\n\n"
      "$CONCENTRATIONS\nCON(P) = #P0\n\n"
      "$INTEGRATION\nTSTART = 0\nTEND = 100\nEPS = 1.0E-7\n\n"
      "$OUTPUTCONTROL\nPRINTS = 5\n";
  if (source != Source::Isotopes) t += "RADPRS = 2\n";
  t += "PRINTONLY_RP(CF)\n\n";
  if (source != Source::Isotopes)
    t += "$IRRADIATION\nG(OH) = 2.7\nRADTIME = 1\nTTRAIN = 10\nNRR = 3\nTOTALDOSE = 30\n\n";
  if (source != Source::Pulses)
    t += "$ISOTOPES\nNR1: X1 = X2; K=1.0E-3, DA=1.0E-3, DB=1.0E-2, DG=2.0E-3, DN=1.0E-4\n"
         "NR2: X2 = X3; K=5.0E-4, DB=3.0E-3\nACTIVITY(X1) = 1.0E6\nACTIVITY(X2) = 2.0E5\n"
         "GA(OH) = 0.5\nGB(OH) = 2.7\nGG(OH) = 2.6\nGN(OH) = 1.0\n"
         "DOSERATEA(X1)\nDOSERATEB(X1, X2)\nDOSERATEG(X1)\nDOSERATEN(X1)\nDECAYPRINT\n\n";
  t += "$GRAPHICS\nPE1: P*1E6\nPE2: {CONVERT}*1E7\nPLOT(TIME; PE1, PE2)\n\n$MISCELLANEOUS\n";
  if (!unit.empty()) t += "DOSEUNIT = " + unit + "\n";
  if (factor == Factor::Value) t += "CONVERT = 1.0E-7\n";
  if (factor == Factor::Parameter) t += "CONVERT = <CF\n";
  return t + "UNBAL\n\n$ENDDATA\n";
}

// A heat balance: activation energies, a temperature exponent, reaction
// heats and heat capacities, with the output and integration keywords.
inline constexpr const char* kHeatBalance = R"($IDENTIFICATION
 A generated case: an exothermic second-order step heats the solution.

$CHEMICAL REACTIONS
RE1: A + B = C; A=1.0E4, EA=2.0E4, Q=2.0E5
RE2: C = D; A=1.0E-2, B=0.5
RE3: W = W2; A=1.0E-12

$CONCENTRATIONS
CON(A) = 0.1
CON(B) = 0.1
CON(W) = 55.56

$INTEGRATION
TSTART = 0
TEND = 10
EPS = 1.0E-7
FSTSTP = 1.0E-9
HMAX = 1
JT = 2

$OUTPUTCONTROL
PRINTS = 4
DIG = 6
LINELE = 100
PRINTONLY(A, C)
DERIVATIVE(C)
DIFFEQ
MATHINFO
SAVE

$EXCHANGE EQUATIONS
D(Y)/DT = 1.0E-3*C

$GRAPHICS
PE1: TEMP
PE2: C'
MAXPLOTSTEPS = 500
PLOT(TIME; PE1)
PLOT(TIME; PE2)

$MISCELLANEOUS
TEMP = 300
R = 8.314
HCV(W) = 75.3
MAXCON(C)
NEGTEST

$ENDDATA
)";

// Tables: a rate constant against temperature, a temperature (and a
// second one) against time, and a data file summed against an expression.
inline constexpr const char* kTables = R"($IDENTIFICATION
 A generated case: a rate constant from a table, temperatures from a table.

$TABULAR DATA
TABLE TEMP RE1
280  1.0E8
300  2.0E8
320  4.0E8
TABLE TIME TEMP TEMP2
0    290  300
50   300  310
100  310  320

$CHEMICAL REACTIONS
RE1: A + B = C; A=TABLE
RE2: C = A + B; A=1.0E-3

$CONCENTRATIONS
CON(A) = 1.0E-6
CON(B) = 2.0E-6

$INTEGRATION
TSTART = 0
TEND = 100
EPS = 1.0E-8

$OUTPUTCONTROL
PRINTS = 5

$GRAPHICS
PE1: C*1E6
PE2: TEMP2 - TEMP
DF1: "measured.csv"
PLOT(TIME; PE1, DF1)
SSD(DF1, PE1)

$MISCELLANEOUS
TABLETIMETEMP

$ENDDATA
)";

// Rate laws and expressions as written: negative activation energies (k
// falls as TEMP rises), and a sign before a power, which belongs to its
// base (-A^2 is (-A)^2: Y grows) and is warned of once per expression.
inline constexpr const char* kSignsAndEnergies = R"($IDENTIFICATION
 A generated case: negative activation energies and a sign before a power.

$CHEMICAL REACTIONS
RE1: A = B; A=1.0E-3, EA=-5000
RE2: 2*R = P; A=1.0E3, B=0.5, EA=-5000

$CONCENTRATIONS
CON(A) = 1.0E-3
CON(R) = 1.0E-6

$INTEGRATION
TSTART = 0
TEND = 200
EPS = 1.0E-9

$OUTPUTCONTROL
PRINTS = 4

$EXCHANGE EQUATIONS
D(Y)/DT = -A^2*1.0E3

$GRAPHICS
PE1: -2^2
PE2: -(A^2)*1E6
PE3: -A^3*1E9
PLOT(TIME; PE1, PE2, PE3)

$MISCELLANEOUS
TEMP = 310

$ENDDATA
)";

// The ionic strength, with the molar mass of every ion as a constant.
inline constexpr const char* kIonicStrength = R"($IDENTIFICATION
 A generated case: the ionic strength of a solution whose ions react.

$SYMBOLIC CONSTANTS
#MMe[-] = 5.5E-4
#MMNa[+] = 22.99

$CHEMICAL REACTIONS
RE1: e[-] + Na[+] = Na; A=1.0E9

$CONCENTRATIONS
CON(e[-]) = 1.0E-6
CON(Na[+]) = 1.0E-3

$INTEGRATION
TEND = 1.0E-5

$OUTPUTCONTROL
PRINTS = 2
PRINTONLY_RP(ION, SIGMACi, SIGMAMiCi)

$MISCELLANEOUS
IONIC

$ENDDATA
)";

inline std::vector<CorpusCase> Corpus() {
  std::vector<CorpusCase> corpus;
  for (const char* root : {SOLVARION_EXAMPLES, SOLVARION_TEST_DATA "/case"}) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(root))
      if (e.is_regular_file() && e.path().extension() == ".slc") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) corpus.push_back({f.stem().string(), f, {}});
  }
  // Every dose unit with every way of giving C, each with another source.
  const std::pair<const char*, const char*> units[] = {{"", "none"}, {"G", "G"}, {"K", "K"}};
  const std::pair<Factor, const char*> factors[] = {
      {Factor::Default, "default"}, {Factor::Value, "value"}, {Factor::Parameter, "parameter"}};
  const std::pair<Source, const char*> sources[] = {
      {Source::Pulses, "pulses"}, {Source::Isotopes, "isotopes"}, {Source::Both, "both"}};
  int k = 0;
  for (const auto& [unit, unitName] : units)
    for (const auto& [factor, factorName] : factors) {
      const auto& [source, sourceName] = sources[static_cast<std::size_t>(k++ % 3)];
      corpus.push_back({std::string("unit_") + unitName + "_C_" + factorName + "_" + sourceName, {},
                        Generated(unit, factor, source)});
    }
  // The issue's krad cases: isotopes alone, and CONVERT beside a krad pulse.
  corpus.push_back({"krad_isotopes_both_sources", {}, Generated("K", Factor::Default, Source::Both)});
  corpus.push_back({"heat_balance", {}, kHeatBalance});
  corpus.push_back({"tables_and_data_file", {}, kTables});
  corpus.push_back({"signs_and_energies", {}, kSignsAndEnergies});
  corpus.push_back({"ionic_strength", {}, kIonicStrength});
  return corpus;
}

// ---- What is compared -------------------------------------------------

// The report without the lines that name the files, the date or the times.
inline std::vector<std::string> ReportNumbers(const fs::path& report) {
  std::vector<std::string> out;
  for (const auto& l : ReadLines(report)) {
    if (l.find("INPUT DATA FILE") != std::string::npos || l.find(" SAVE FILE:") == 0 ||
        l.find("DATE OF COMPUTATION") != std::string::npos || l.find("CPU TIME") != std::string::npos ||
        l.find("TIME USED") != std::string::npos)
      continue;
    out.push_back(l);
  }
  return out;
}

inline std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return "line " + std::to_string(i + 1) + ":\n  [" + a[i] + "]\n  [" + b[i] + "]";
  if (a.size() != b.size()) return "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  return "";
}

struct RunNumbers {
  bool completed = false;
  std::vector<std::string> errorBlock;
  std::vector<std::string> report;
  std::vector<double> end;             // every species at the run's end
  std::vector<std::string> warnings;  // the run's warnings, as its log gets them
};

// The operand of an expression that begins at AT of the squeezed text S (a
// number, a name with its brackets, a parenthesised group, a function and
// its argument); the position after it, AT when none begins there.
inline std::size_t OperandAfter(const std::string& s, std::size_t at) {
  std::size_t q = at;
  auto group = [&](std::size_t open) {
    int depth = 0;
    for (std::size_t k = open; k < s.size(); ++k) {
      if (s[k] == '(') ++depth;
      if (s[k] == ')' && --depth == 0) return k + 1;
    }
    return at;
  };
  if (q < s.size() && s[q] == '(') return group(q);
  while (q < s.size() && std::string_view("+-*/^()").find(s[q]) == std::string_view::npos) {
    if (s[q] == '[') q = std::min(s.find(']', q), s.size() - 1);
    // an exponent's sign belongs to a number: 2.5E-4
    if ((s[q] == 'E' || s[q] == 'e') && q > at && std::isdigit(static_cast<unsigned char>(s[at])) && q + 1 < s.size() &&
        (s[q + 1] == '-' || s[q + 1] == '+'))
      ++q;
    ++q;
  }
  if (q > at && q < s.size() && s[q] == '(') return group(q);  // a function
  return q;
}

// The expressions of the case TEXT (plot expressions, exchange equations,
// refreshable parameters) that write a minus before a power whose two
// readings differ (the exponent no odd whole number): the warnings a run
// of the case gives, counted from the text alone.
inline int SignedPowerExpressions(const std::string& text) {
  int count = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::string s;
    for (char c : line.substr(0, line.find('!')))
      if (c != ' ' && c != '\t' && c != '\r') s += c;
    const std::string upper = [&] {
      std::string u = s;
      for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return u;
    }();
    std::size_t start;
    if (upper.rfind("PE", 0) == 0 && s.find(':') != std::string::npos) start = s.find(':') + 1;
    else if ((upper.rfind("D(", 0) == 0 || upper.rfind("<", 0) == 0) && s.find('=') != std::string::npos)
      start = s.find('=') + 1;
    else
      continue;
    for (std::size_t i = start; i < s.size(); ++i) {
      if (s[i] != '-' || (i != start && s[i - 1] != '(')) continue;
      const std::size_t base = OperandAfter(s, i + 1);
      if (base == i + 1 || base >= s.size() || s[base] != '^') continue;
      const std::size_t exponent = OperandAfter(s, base + 1);
      const std::string e = s.substr(base + 1, exponent - base - 1);
      const bool odd = !e.empty() && e.find_first_not_of("0123456789") == std::string::npos && (e.back() - '0') % 2 == 1;
      if (exponent > base + 1 && !odd) {
        ++count;
        break;
      }
    }
  }
  return count;
}

inline RunNumbers RunCase(const fs::path& casePath) {
  RunNumbers r;
  BeginRun();  // the flags a run starts from, whatever the test before left
  const RunReport run = ExecuteRun({casePath.string()});
  r.completed = run.end == RunEnd::Completed;
  r.errorBlock = run.errorBlock;
  r.warnings = run.warnings;
  r.report = ReportNumbers(fs::path(casePath).replace_extension(".res"));
  const int prints = RunParameters.PRINTS;
  for (int i = 1; i <= RunParameters.SpeciesCount; ++i) {
    if (prints > 0 && PrintTable.allocated() && i <= PrintTable.ubound1() && prints <= PrintTable.ubound2())
      r.end.push_back(PrintTable(i, prints));
    else if (FinalState.Valid && FinalState.Values.allocated() && i <= FinalState.Values.ubound())
      r.end.push_back(FinalState.Values(i));
  }
  return r;
}

// The fixture of the corpus tests: a case placed in the test's folder, and
// no job or stop left over for the next test.
template <class Param>
class MeaningFixture : public CaseFixture, public ::testing::WithParamInterface<Param> {
 protected:
  void TearDown() override {
    SetJobWindowHooks(nullptr);
    StopRequest = false;
    FreshJob();
    CaseFixture::TearDown();
  }
  // The case in the test's folder (with the files of its own folder).
  fs::path Place(const CorpusCase& c) {
    if (!c.source.empty()) {
      for (const auto& e : fs::directory_iterator(c.source.parent_path()))
        if (e.is_regular_file() && e.path().extension() != ".slj")
          fs::copy_file(e.path(), dir_ / e.path().filename(), fs::copy_options::overwrite_existing);
      return dir_ / c.source.filename();
    }
    WriteText(dir_ / "measured.csv", "TIME;C\n20;0.10\n60;0.20\n90;0.25\n");
    WriteText(dir_ / (c.name + ".slc"), c.text);
    return dir_ / (c.name + ".slc");
  }
  // The case file NAME of the test's folder as a one-step job ends where
  // the case alone ended (END, every species).
  void ExpectOneStepJobEndsAt(const std::string& name, const std::vector<double>& end) {
    FreshJob();
    const fs::path job = dir_ / "one.slj";
    WriteText(job, "$Solvarion Job\n$Job List\nSTEP 1\nCASEFILE ./" + name + "\n$Output control\nCYCLES=1\n$End Job\n");
    ASSERT_EQ(RunJobHeadless(job.string()), JobOutcome::Completed);
    ASSERT_EQ(JobRun.ResultSpecies, static_cast<int>(end.size()));
    ASSERT_GE(JobRun.JobResultTable.ubound2(), 1);
    for (int i = 1; i <= JobRun.ResultSpecies; ++i) {
      const double alone = end[static_cast<std::size_t>(i - 1)], inJob = JobRun.JobResultTable(i, 1);
      EXPECT_NEAR(inJob, alone, 1.0e-6 * std::fabs(alone) + 1.0e-25)
          << "species " << JobRun.ResultNames[static_cast<std::size_t>(i - 1)];
    }
  }
};

}  // namespace solvarion::casetest
