/*
 * Keeps list reads by index or count within the allocated bounds.
 */
#include "engine/reports/report_support.h"

#include <algorithm>

#include "engine/base/common.h"

namespace solvarion::reports {

std::string Entry(const Array1<std::string>& list, int i) {
  if (!list.allocated() || i < list.lbound() || i > list.ubound()) return {};
  return Trim(list(i));
}

int Filled(const Array1<std::string>& list, int count) {
  if (!list.allocated()) return 0;
  // Count 5 on a list ending at index 3 gives 3.
  return std::min(count, list.ubound());
}

}  // namespace solvarion::reports
