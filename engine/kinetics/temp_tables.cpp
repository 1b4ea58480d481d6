// The time-temperature table of a case: found among the table lines, checked
// and fitted with cubic splines for the temperature and the second
// temperature.
#include "engine/kinetics/temp_tables.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "engine/base/table_rows.h"
#include "engine/base/text_routines.h"

namespace solvarion {

TimeTempTableSet TimeTempTables;

void ResetTimeTempTables() {
  for (SplineTable& t : TimeTempTables.Records) {
    t.N = 0;
    t.X.release();
    t.Y.release();
    t.B.release();
    t.C.release();
    t.D.release();
  }
}

double TableTemperature(double T) {
  const SplineTable& t = TimeTempTables.Temp();
  if (t.N >= 2) return SEVAL(t, T);
  if (t.N == 1) return t.Y(1);
  return RunParameters.TEMP;
}

namespace {

bool SqueezedStartsWith(const std::string& line, std::string_view key) {
  return CEQUAL(COMPRESS(line), key);
}


}  // namespace

void TABTTEMP() {
  auto& rp = RunParameters;
  if (!rp.TABLETIMETEMP) {
    if (rp.TEMP == 0.0) rp.TEMP = DefaultTemperature;
    return;
  }

  const int lines = TableLines.allocated() ? std::min(rp.TableLineCount, TableLines.size()) : 0;
  int header = 0;
  for (int i = 1; i <= lines && header == 0; ++i)
    if (SqueezedStartsWith(TableLines(i), "TABLETIMETEMP")) header = i;
  if (header == 0) {
    ErrorText = "TABLE ERROR: TABLE TIME TEMP HEADER NOT FOUND";
    return;
  }
  const bool twoTemperatures = TableColumns(TableLines(header)) == 3;

  int last = header;
  while (last < lines && !SqueezedStartsWith(TableLines(last + 1), "TABLE")) ++last;
  const int n = last - header;
  if (n < 2) {
    ErrorText = "TABLE ERROR: THERE MUST BE AT LEAST 2 RECORDS";
    return;
  }

  SplineTable& temp = TimeTempTables.Temp();
  SplineTable& temp2 = TimeTempTables.Temp2();
  temp.resize(n);
  if (twoTemperatures) temp2.resize(n);

  std::vector<double> values;
  for (int i = 1; i <= n; ++i) {
    const std::string& row = TableLines(header + i);
    // A row is its values, whole (table_rows.h).
    if (!ReadTableRow(row, twoTemperatures ? 3 : 2, values)) {
      ErrorText = "TABLE ERROR: BAD RECORD:";
      ErrorLine = row;
      return;
    }
    temp.X(i) = values[0];
    if (i >= 2 && temp.X(i) <= temp.X(i - 1)) {
      ErrorText = "TABLE ERROR: TIME MUST BE INCREASING:";
      ErrorLine = row;
      return;
    }
    temp.Y(i) = values[1];
    // As TEMP= itself: no rate law and no heat balance means anything at or
    // below 0 K.
    if (!(temp.Y(i) > 0.0)) {
      ErrorText = "TABLE ERROR: TEMP MUST BE POSITIVE:";
      ErrorLine = row;
      return;
    }
    if (twoTemperatures) {
      temp2.X(i) = values[0];  // a copy for safety; users take the TEMP record's X
      temp2.Y(i) = values[2];
    }
  }

  if (temp.X(1) > rp.TSTART || temp.X(n) < rp.TEND) {
    ErrorText = "TABLE ERROR: TABLE TIME TEMP HAS INCOMPLETE TIME RANGE";
    return;
  }

  CSPLIN(n, temp.X, temp.Y, 2, temp.B, temp.C, temp.D);
  if (twoTemperatures) CSPLIN(n, temp.X, temp2.Y, 2, temp2.B, temp2.C, temp2.D);

  for (int i = last + 1; i <= lines; ++i) {
    if (SqueezedStartsWith(TableLines(i), "TABLETIMETEMP")) {
      ErrorText = "TABLE ERROR: DUPLICATE TIME TEMP TABLE";
      ErrorLine = TableLines(i);
      return;
    }
  }
}

}  // namespace solvarion
