// The "PROBLEM STATISTICS" block: the size of the translated case.
#pragma once

namespace solvarion {

// Appends the block to the report (channel OUTPUT). Sets no error.
void PROBSTAT();

}  // namespace solvarion
