// Start and end times that a run request puts in place of the case file's
// TSTART and TEND: the integration block's reader applies them as if the
// case said them, so every check on the times sees the values the run uses.
#pragma once
#include <optional>

namespace solvarion {

struct TimeOverridesRecord {
  std::optional<double> TStart;
  std::optional<double> TEnd;
};
// Set by the run protocol for the length of one run (engine/run/run_protocol.h).
extern TimeOverridesRecord TimeOverrides;

}  // namespace solvarion
