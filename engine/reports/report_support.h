// Small helpers shared by the report writers.
#pragma once
#include <string>

#include "engine/base/arrays.h"

namespace solvarion::reports {

// Entry I of LIST without trailing blanks; empty when I lies outside what
// the list holds (counts from a pre-scan are only upper bounds).
std::string Entry(const Array1<std::string>& list, int i);
// Last index of LIST that may be read for a count COUNT.
int Filled(const Array1<std::string>& list, int count);

}  // namespace solvarion::reports
