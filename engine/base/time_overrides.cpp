// Storage of the run's time overrides.
#include "engine/base/time_overrides.h"

namespace solvarion {

TimeOverridesRecord TimeOverrides;

}  // namespace solvarion
