// The stage routines that the run driver and the case reader call and that
// other parts of the engine provide: their owners' headers, plus the report
// writers, declared here until their own header exists (a definition in
// stage_placeholders.cpp keeps the runner linkable until the real one
// replaces it).
#pragma once
#include "engine/input/block_readers.h"
#include "engine/input/isotope_reader.h"
#include "engine/input/isotopes.h"
#include "engine/input/translation.h"
#include "engine/kinetics/expressions.h"
#include "engine/kinetics/integration.h"
#include "engine/kinetics/rhs.h"
#include "engine/kinetics/temp_tables.h"

namespace solvarion {

// ---- Report writers, called in this order by MASTER ----
void INP_ECHO();  // input echo
void PROBSTAT();  // problem statistics
void PRDIFFEQ();  // printed differential equations (DIFFEQ)
void RESULTS();   // output tables
void MAXICONC();  // maximum concentrations (MAXCON)
void ISORESUL();  // isotope tables
void ENDSAV();    // restart save file (SAVE channel open)
void GRAPHTAB();  // graphics table and GraphicsTable
void SSDCALC();   // sums of squared deviations
void CHECK_DATA_FILES();  // every data file read before the integration

}  // namespace solvarion
