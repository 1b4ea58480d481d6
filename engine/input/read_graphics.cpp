// Reader of $GRAPHIC: plot expressions, experimental data files, plot and
// SSD commands, plotter steps.
#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/file_names.h"
#include "engine/base/text_routines.h"
#include "engine/input/block_reader_internal.h"
#include "engine/input/block_readers.h"
#include "engine/input/line_checks.h"
#include "engine/input/token_records.h"

namespace solvarion {

using namespace blocks;

namespace {

constexpr const char* kBadId = "BAD ID NUMBER OR NO COLON IN PLOT EXPRESSION:";

// The number of a "DF<n>:" / "PE<n>:" line; 0 when the colon is missing,
// the number is not an integer above 0 or an earlier line has it.
int EntryNumber(const std::string& line, const std::vector<int>& earlier) {
  const auto colon = line.find(':');
  if (colon == std::string::npos) return 0;
  int number = 0;
  if (!ReadInt(line.substr(2, colon - 2), SIGN_POSITIVE, number)) return 0;
  if (std::find(earlier.begin(), earlier.end(), number) != earlier.end()) return 0;
  return number;
}

// Positions 1..n of KEYS in ascending order of their keys (distinct keys).
std::vector<int> AscendingOrder(const std::vector<int>& keys) {
  std::vector<int> index(keys.size());
  std::iota(index.begin(), index.end(), 1);
  std::sort(index.begin(), index.end(),
            [&](int a, int b) { return keys[static_cast<std::size_t>(a - 1)] < keys[static_cast<std::size_t>(b - 1)]; });
  return index;
}

template <class T>
void Rearrange(Array1<T>& list, const std::vector<int>& order) {
  std::vector<T> sorted;
  sorted.reserve(order.size());
  for (int i : order) sorted.push_back(std::move(list(i)));
  for (std::size_t i = 0; i < sorted.size(); ++i) list(static_cast<int>(i) + 1) = std::move(sorted[i]);
}

}  // namespace

void DATAGRAP() {
  RunParametersRecord& rp = RunParameters;
  const int dfRoom = std::max(rp.DFLineCount, 0);
  const int peRoom = std::max(rp.PELineCount, 0);
  const int plotRoom = std::max(rp.PlotCommandCount, 0);
  const int ssdRoom = std::max(rp.SSDCommandCount, 0);
  DFLines.allocate(dfRoom);
  PECode.allocate(peRoom);
  PlotCommandList.allocate(plotRoom);
  SSDCommands.allocate(ssdRoom);
  SSDValues.allocate(ssdRoom);
  // Not a number until SSDCALC computes the sum: a run that stops before it
  // leaves nothing that could be shown as a perfect fit.
  for (int i = 1; i <= ssdRoom; ++i) SSDValues(i) = std::numeric_limits<double>::quiet_NaN();
  std::vector<int> dfNumbers, peNumbers;
  int p = 0, s = 0;

  if (FindBlock()) {
    std::string line, raw;
    while (NextBlockLine(line, raw)) {
      if (Key(line, "DF")) {
        const int number = EntryNumber(line, dfNumbers);
        if (number == 0 || static_cast<int>(dfNumbers.size()) >= dfRoom) {
          SetErrorKeepColumn(kBadId, line);
          RunParameters.ErrorColumn = 3;
          break;
        }
        std::string name;
        if (!DataFileName(raw, name)) {
          SetErrorKeepColumn("ILLEGAL SPECIFICATION OF DATA FILE NAME:", Trim(raw));
          break;
        }
        dfNumbers.push_back(number);
        DFLines(static_cast<int>(dfNumbers.size())) = line.substr(0, line.find(':') + 1) + name;
      } else if (Key(line, "MAXPLOTSTEPS=")) {
        if (const LineVerdict refused = CheckSettingValue("MAXPLOTSTEPS", After(line, "MAXPLOTSTEPS="))) {
          SetErrorKeepColumn(refused.text, line);
          break;
        }
        ReadInt(After(line, "MAXPLOTSTEPS="), SIGN_ANY, rp.MAXPLOTSTEPS);
      } else if (Key(line, "PE")) {
        const int number = EntryNumber(line, peNumbers);
        if (number == 0 || static_cast<int>(peNumbers.size()) >= peRoom) {
          SetErrorKeepColumn(kBadId, line);
          RunParameters.ErrorColumn = 3;
          break;
        }
        peNumbers.push_back(number);
        STOE(line, PECode(static_cast<int>(peNumbers.size())));
      } else if (Key(line, "PLOT(") && p < plotRoom) {
        PlotCommandList(++p) = line;
      } else if (Key(line, "SSD(") && s < ssdRoom) {
        SSDCommands(++s) = line;
      } else {
        SetErrorKeepColumn("ILLEGAL COMMAND OR GUI EXTENSION:", line);
        break;
      }
    }
  }
  // Only the entries stored count; the numbered ones in ascending order.
  Rearrange(PECode, AscendingOrder(peNumbers));
  Rearrange(DFLines, AscendingOrder(dfNumbers));
  rp.PELineCount = static_cast<int>(peNumbers.size());
  rp.DFLineCount = static_cast<int>(dfNumbers.size());
  rp.PlotCommandCount = p;
  rp.SSDCommandCount = s;
  if (ErrorSet()) return;
  // Every output of the run is written over its name: a data file of the
  // case there (the user's measurements) would be lost. The names are known
  // only now ($GRAPHIC is read last): one check of each data file against
  // every output, before any output is put in place.
  const std::string casePath = Trim(InputFileName);
  const std::string save = !rp.SAVE ? std::string()
                           : rp.SaveNamed ? CaseRelativePath(Trim(SaveFileName), casePath)
                                          : Trim(SaveFileName);
  for (int j = 1; j <= rp.DFLineCount; ++j) {
    const std::string& df = DFLines(j);
    const std::string data = CaseRelativePath(Trim(df.substr(df.find(':') + 1)), casePath);
    std::string output = NamesSameFile(data, save) ? "SAVE" : RunOutputNamed(data, casePath);
    if (output.empty() || output == "CASE" || (output == "DLSODA MESSAGE" && !rp.MATHINFO)) continue;
    SetError(output + " FILE WOULD REPLACE THE DATA FILE", df);
    // The report is made over its name at the error exit too: it gives way,
    // the data file stays (the block is told elsewhere).
    if (output == "REPORT") CH(OUTPUT).discard();
    return;
  }
}

}  // namespace solvarion
