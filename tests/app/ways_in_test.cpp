// Every way in and out, found from the code: each place of the window's
// rooms that replaces, reads again or discards the case or the job in
// memory (a call of the document's entry points LOADCASE, LOADJOB, CLEANUP,
// DEFAULT_VALUES, or of the job run's BeginJobRun) stands in a routine that
// passes the gate (OfferCaseSave, OfferJobSave, MayDiscardCaseAndJob) before
// it and the window's arrival (CaseArrives, JobArrives, WindowArrival). A
// routine that has either only through another names it in the table below,
// with the reason; the other is checked to hold it. A new place that has
// neither, and a row of the table that names no place any more, fail.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/source_routines.h"

namespace fs = std::filesystem;

namespace {

using namespace sourcescan;

const std::vector<std::string> EntryPoints{"LOADCASE(", "LOADJOB(", "CLEANUP(", "DEFAULT_VALUES(", "BeginJobRun("};
const std::vector<std::string> Gates{"OfferCaseSave(", "OfferJobSave(", "MayDiscardCaseAndJob("};
const std::vector<std::string> Arrivals{"CaseArrives(", "JobArrives(", "WindowArrival("};

bool Holds(const std::string& body, const std::vector<std::string>& tokens, std::size_t before = std::string::npos) {
  for (const std::string& t : tokens) {
    const auto at = body.find(t);
    if (at != std::string::npos && at < before) return true;
  }
  return false;
}

// The position of a call of an entry point in BODY (not its definition, not
// a service slot); npos when there is none.
std::size_t EntryCall(const std::string& body, std::string* which) {
  std::size_t best = std::string::npos;
  for (const std::string& e : EntryPoints) {
    for (std::size_t at = body.find(e); at != std::string::npos; at = body.find(e, at + 1)) {
      const char before = at > 0 ? body[at - 1] : '\n';
      if (std::isalnum(static_cast<unsigned char>(before)) || before == '_' || before == '.') continue;
      const auto lineStart = body.rfind('\n', at) + 1;
      const std::string head = body.substr(lineStart, at - lineStart);
      // A declaration or definition ("bool LOADJOB(").
      if (std::regex_match(head, std::regex(R"(^[A-Za-z_][\w:<>&*]*\s+$)"))) continue;
      if (at < best) {
        best = at;
        *which = e;
      }
    }
  }
  return best;
}

// Where a routine finds the gate or the arrival it does not hold itself.
struct Elsewhere {
  std::string file;
  std::string routine;  // holds the gate (or the arrival) ...
  std::string gateIn;   // ... "" when the routine holds it itself; "-" none
  std::string arrivalIn;
  std::string why;
};

const std::vector<Elsewhere>& Table() {
  static const std::vector<Elsewhere> rows{
      {"app/window/startup_log.cpp", "LoadStartFile", "app/commands/dispatcher.cpp:StartWithoutSettings",
       "app/window/startup_log.cpp:SOLVARIONINI",
       "the start file read by the start-up (nothing before it) or the start without settings file, whose "
       "command asks first; SOLVARIONINI takes the window in before"},
      {"app/window/startup_log.cpp", "LoadStartCase", "app/commands/dispatcher.cpp:StartWithoutSettings",
       "app/window/startup_log.cpp:SOLVARIONINI", "as LoadStartFile"},
      {"app/window/startup_log.cpp", "LoadStartJob", "app/commands/dispatcher.cpp:StartWithoutSettings", "",
       "as LoadStartFile"},
      {"app/window/startup_log.cpp", "SOLVARIONINI", "app/commands/dispatcher.cpp:StartWithoutSettings", "",
       "as LoadStartFile"},
      {"app/viewer/external_editor.cpp", "ReloadEditedCase", "app/viewer/external_editor.cpp:SaveChangesFirst", "",
       "Edit text asks before the editor starts; the file read is the one the user edited"},
      {"app/viewer/external_editor.cpp", "ReadEditedText", "app/viewer/external_editor.cpp:SaveChangesFirst", "",
       "as ReloadEditedCase"},
      {"runs/job_control.cpp", "ReadStepCase", "runs/job_control.cpp:OfferStepCaseSave", "",
       "every step action asks before it reads the step's case"},
      {"runs/job_start.cpp", "StartSteps", "runs/job_start.cpp:SOLVARIONJOBSTART", "runs/job_start.cpp:EndJob",
       "the job begins on its thread once Run job has asked; the job's runs take the window in at the job's end"},
      {"runs/run_command.cpp", "PreReadThread", "-", "runs/run_command.cpp:SOLVARIONGO",
       "Go reads its own copy of the same case on a thread of its own, after SOLVARIONGO took the window in; "
       "the edits stay, marked changed"},
      {"runs/run_command.cpp", "ReloadThread", "-", "runs/run_command.cpp:EndReload",
       "the read of the run's copy after the run, taken in by EndReload"},
      {"runs/run_command.cpp", "EndReload", "-", "", "as ReloadThread"},
      {"runs/job_file_commands.cpp", "LoadJobFile", "-", "-",
       "the LOADJOB service itself: its callers are the ways in"},
  };
  return rows;
}

std::map<std::string, Routine> AllRoutines() {
  std::map<std::string, Routine> all;
  for (const std::string& room : Rooms) {
    const fs::path dir = SourceRoot() / room;
    if (!fs::exists(dir)) continue;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      if (e.path().extension() != ".cpp") continue;
      const std::string rel = fs::relative(e.path(), SourceRoot()).generic_string();
      for (Routine& r : RoutinesOf(e.path(), rel)) {
        const std::string key = rel + ":" + r.name;
        if (all.count(key)) all[key].body += r.body;  // overloads: one routine here
        else all[key] = std::move(r);
      }
    }
  }
  return all;
}

}  // namespace

TEST(WaysIn, EveryPlaceThatReplacesTheCasePassesTheGateAndTheArrival) {
  const auto all = AllRoutines();
  ASSERT_GT(all.size(), 500u) << "the sources were not found under " << SourceRoot();
  std::set<std::string> placesFound;
  int places = 0;
  for (const auto& entry : all) {
    // Named, not bound: the lambdas below take them (clang refuses to capture
    // a structured binding).
    const std::string& key = entry.first;
    const Routine& r = entry.second;
    std::string which;
    const std::size_t at = EntryCall(r.body, &which);
    if (at == std::string::npos) continue;
    ++places;
    placesFound.insert(key);
    SCOPED_TRACE(key + " (line " + std::to_string(r.firstLine) + ") calls " + which);
    const auto row = std::find_if(Table().begin(), Table().end(),
                                  [&](const Elsewhere& e) { return e.file + ":" + e.routine == key; });
    const std::string gateIn = row == Table().end() ? "" : row->gateIn;
    const std::string arrivalIn = row == Table().end() ? "" : row->arrivalIn;
    const auto check = [&](const std::string& in, const std::vector<std::string>& tokens, const char* what,
                           std::size_t before) {
      if (in == "-") return;
      if (in.empty()) {
        EXPECT_TRUE(Holds(r.body, tokens, before)) << "no " << what << " in this routine";
        return;
      }
      const auto other = all.find(in);
      ASSERT_NE(other, all.end()) << what << " routine " << in << " not found";
      EXPECT_TRUE(Holds(other->second.body, tokens)) << in << " holds no " << what;
    };
    check(gateIn, Gates, "gate", at);
    check(arrivalIn, Arrivals, "arrival", std::string::npos);
  }
  // Enough places found for the scan to be the scan of the real sources.
  EXPECT_GE(places, 15);
  for (const Elsewhere& e : Table())
    EXPECT_TRUE(placesFound.count(e.file + ":" + e.routine)) << "no way in any more: " << e.file << ":" << e.routine;
}

// The scan itself: a routine that reads a case without asking is found.
TEST(WaysIn, TheScanFindsAWayInThatSkipsTheGate) {
  const fs::path dir = fs::temp_directory_path() / ("waysin-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    std::ofstream f(dir / "sample.cpp");
    f << "namespace x {\n\nvoid Quiet() {\n  CaseArrives();\n  CaseLoaded = LOADCASE(true);\n}\n\n"
         "void Asked() {\n  if (!OfferCaseSave(\"q\")) return;\n  CaseArrives();\n  LOADCASE(true);\n}\n\n"
         "bool LOADJOB(bool atStart) { return true; }\n\n}  // namespace x\n";
  }
  const auto routines = RoutinesOf(dir / "sample.cpp", "sample.cpp");
  std::map<std::string, bool> gated;
  for (const Routine& r : routines) {
    std::string which;
    const std::size_t at = EntryCall(r.body, &which);
    if (at != std::string::npos) gated[r.name] = Holds(r.body, Gates, at);
  }
  fs::remove_all(dir);
  EXPECT_EQ(gated, (std::map<std::string, bool>{{"Asked", true}, {"Quiet", false}}));
}
