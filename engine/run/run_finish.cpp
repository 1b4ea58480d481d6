/*
 * Appends closing text to two finished output files, each through its own local channel opened in
 * whole-or-nothing mode. Both functions report failure by returning false.
 */
#include "engine/run/run_finish.h"

#include <filesystem>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "engine/base/table_real.h"
#include "engine/base/messages.h"

namespace solvarion {

bool AppendReportEndLine(const std::string& reportPath) {
  Channel report;
  if (!report.openAppend(reportPath, Channel::Appending::WholeOrNothing)) return false;
  report.writeLine(std::string(17, '-') + " End of Chem " + std::string(24, '-'));
  return report.close();
}

bool AppendSSDLines(const std::string& tablePath) {
  const int count = RunParameters.SSDCommandCount;
  // Too few values or commands counts as nothing to write, so the caller gets true and the 1-based
  // loop below stays within both lists.
  if (count <= 0 || !SSDValues.allocated() || SSDValues.size() < count ||
      SSDCommands.size() < count)
    return true;
  Channel table;
  if (!std::filesystem::exists(tablePath) || !table.openAppend(tablePath, Channel::Appending::WholeOrNothing)) {
    WARN("Error opening SSD file");
    return false;
  }
  // Commands start in column 3, so 44 characters fit before the value at column 47.
  table.write("(A,T50,A)", {"# SSD command", "SSD value"});
  // A command reaching column 47 is overwritten there by its value.
  for (int i = 1; i <= count; ++i)
    table.write("(2X,A,T47,A)", {Trim(SSDCommands(i)), TableReal(SSDValues(i), 14, 7)});
  // The writes are not checked one by one; the close result alone decides success.
  return table.close();
}

}  // namespace solvarion
