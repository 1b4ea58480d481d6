// The ODE solver's message lines: one text line, then its integer and real
// value lines, on the channel the integration chose.
#include "engine/kinetics/solver_messages.h"

#include <algorithm>
#include <string>

#include "engine/base/channels.h"
#include "engine/base/fortran_format.h"

namespace solvarion {

SolverMessageSettingsRecord SolverMessageSettings;


void XERRWD(std::string_view MSG, int NMES, int LEVEL, int NI, int I1, int I2, int NR, double R1,
            double R2) {
  if (SolverMessageSettings.messageFlag == 0) return;
  Channel& ch = CH(SolverMessageSettings.messageUnit);
  const std::size_t n = std::min<std::size_t>({static_cast<std::size_t>(std::max(NMES, 0)), 60, MSG.size()});
  std::string text(MSG.substr(0, n));
  text.resize(static_cast<std::size_t>(std::clamp(NMES, 0, 60)), ' ');  // the written length
  ch.write("(1X,A)", {text});
  if (NI == 1) ch.write("(6X,'IN ABOVE MESSAGE,  I1 =',I10)", {I1});
  if (NI == 2) ch.write("(6X,'IN ABOVE MESSAGE,  I1 =',I10,3X,'I2 =',I10)", {I1, I2});
  if (NR == 1) ch.write("(6X,'IN ABOVE MESSAGE,  R1 =',D21.13)", {R1});
  if (NR == 2) ch.write("(6X,'IN ABOVE,  R1 =',D21.13,3X,'R2 =',D21.13)", {R1, R2});
  // LEVEL 2 is fatal; the solver returns to its caller after writing it.
  (void)LEVEL;
}

void XSETF(int MFLAG) {
  if (MFLAG == 0 || MFLAG == 1) SolverMessageSettings.messageFlag = MFLAG;
}

void XSETUN(int LUN) {
  if (LUN > 0) SolverMessageSettings.messageUnit = LUN;
}

double DUMACH() { return 2.22044604925031E-16; }

}  // namespace solvarion
