// The block readers of the case file and the converters that turn their
// lists into per-species arrays once every species is known.
//
// Every reader reads the INPUT channel from its beginning, finds its own
// block through RunParameters.CurrentBlock, fills its settings and lists and
// reports through ErrorText / ErrorLine / RunParameters.ErrorColumn. Lists
// are created with the pre-scan counts (upper bounds); the readers keep the
// count of entries they actually filled (see below).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/arrays.h"
#include "engine/base/common.h"

namespace solvarion {

// ---- Readers, in the reading order of the case reader ----
void DATAIDEN();  // $IDENTIF: identification lines, echoed into the report
void DATASYMB();  // $SYMBOLI: symbolic constants #name=value
void DATATABU();  // $TABULAR: table lines as written, titles checked
void DATAREFR();  // $REFRESH: refreshable parameters <name=expression
void DATACONC();  // $CONCENT: CON(x)=value lines
void DATAINTE();  // $INTEGRA: EPS, FSTSTP, HMAX, JT, TEND, TSTART
void DATAOUTP();  // $OUTPUTC: prints, report layout, print lists, SAVE
void DATAIRRA();  // $IRRADIA: primary yields and the pulse schedule
// The message for prints that all fall into the irradiation of a case that
// runs on after it, with what to change; its lines joined by LINE_BREAK ('&'
// for the report, '\r' for a message box). A case with one pulse never sets
// TTRAIN, so the message says what TTRAIN stands for there.
std::string DarkPeriodMessage(char lineBreak);
// The start of the run's message for pulses that overlap (NRR x RADTIME >
// TTRAIN); the values follow it.
inline constexpr const char* PulsesOverlapText = "RADTIME > TTRAIN / NRR";
// The run's checks of its settings against one another, each with the
// message of the run, blank when the run takes them: the integration
// interval (DATAINTE's end), the irradiation schedule against the interval
// and the print counts (DATAIRRA's end; it settles NRR, TTRAIN and
// DosePerPulse in RP as the run does) and prints in a run of no time (the
// integration's). SettingsRefusal makes all three on a copy, in the run's
// order: what the window lets a case hold is what the run takes.
std::string IntegrationEndCheck(const RunParametersRecord& rp);
std::string IrradiationEndCheck(RunParametersRecord& rp);
std::string PrintTimesCheck(const RunParametersRecord& rp);
std::string SettingsRefusal(RunParametersRecord rp);
void DATAEXCH();  // $EXCHANG: exchange equations D(x)/DT=expression
void DATAMISC();  // $MISCELL: conversion, dose unit, HCV, IONIC, MAXCON ...
void DATAGRAP();  // $GRAPHIC: PE, DF, PLOT(, SSD(, MAXPLOTSTEPS=

// ---- Converters run by the case reader after all blocks ----
void STORECON();  // ConcentrationLines -> StartConcentrations (also used by job runs)
void STOREGVA();  // GValueLines -> GValues, GValueSpecies, GValueNames
void STOREHCV();  // HCVLines -> HeatCapacities
// A line a converter refuses, with the reader's message for it.
struct ConverterRefusal {
  std::string text, line;
};
// After STOREGVA or STORECON refused LINE with TEXT (the case as read still
// in the arrays): the later lines of that list it refuses, in its order,
// each as a read of the case without the refused lines before it would
// refuse it (the species and names they are checked against stay). None
// for a refusal of another reader.
std::vector<ConverterRefusal> LaterConverterRefusals(const std::string& text, const std::string& line);
// Builds the ionic-strength parameters ION, SIGMACi, SIGMAMiCi in the last
// three entries of RPNames / RPCode (called by DATAMISC).
void IONICAUX();

// ---- Derived arrays ----
// One primary-yield record: parameter index (0 = the constant G; k > 0 =
// current value of refreshable parameter k; the isotope tables also use -1
// = no yield given) and the yield.
struct GValueRecord {
  std::int32_t Index = 0;
  double G = 0.0;
};

extern Array1<double> StartConcentrations;   // 1..SpeciesCount
extern Array1<GValueRecord> GValues;         // 1..SpeciesCount
extern Array1<int> GValueSpecies;            // 1..GValueLineCount, species index of G line k
extern Array1<std::string> GValueNames;      // 1..GValueLineCount, species name of G line k
extern Array1<double> HeatCapacities;        // 1..ChemicalSpeciesCount

// ---- Counts of what was stored ----
// The pre-scan counts every line of a kind wherever it stands, so a list can
// have more entries than its block filled. Each reader therefore lowers the
// count of its lists to the entries it stored when it ends (also when its
// block is absent): SymbolCount (DATASYMB), ConcentrationLineCount
// (DATACONC), GValueLineCount (DATAIRRA), ExchangeLineCount (DATAEXCH),
// HCVLineCount and RPCount (DATAMISC: the parameters of $REFRESH, followed
// by the three ionic-strength parameters when IONIC is given), PELineCount,
// DFLineCount, PlotCommandCount, SSDCommandCount (DATAGRAP). A list may thus
// hold more entries than its count; only entries 1..count are case data.

// Read helpers shared by the readers (a line is cut at LineLength
// characters; CR of a CRLF line end is dropped).
namespace blocks {
// Reads the next line of the INPUT channel; false at the end of the file.
bool ReadInputLine(std::string& line);
// Rewinds INPUT and reads up to the title RunParameters.CurrentBlock;
// false when the block is absent (end of file or "$ENDDATA" first).
bool FindBlock();
// What a title search makes of a line of INPUT.
enum class TitleVerdict { Skip, Found, End };
// A title search: rewinds INPUT and reads on to the first line for which
// JUDGE says Found (true) or End (false), positioned after that line, or to
// the end of the file (false); a stop request ends it like the end of the
// file. JUDGE sees each line as the channel reads it (before any cut). With
// DOLLAR_LINES_ONLY, JUDGE says Skip for every line whose first character
// other than blank or tab is not "$": those lines are found in one pass per
// opening of the file, and later searches go straight from one to the next.
bool SeekTitle(const std::function<TitleVerdict(const std::string&)>& judge, bool dollarLinesOnly);
// Reads the next squeezed line of the block without its comment, skipping
// blank and "*" lines; false at the "$" line that ends the block (or at the
// end of the file, which the title pass normally rules out).
bool NextBlockLine(std::string& squeezed);
}  // namespace blocks

}  // namespace solvarion
