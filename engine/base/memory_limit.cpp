// Memory check before the engine creates a large array.
#include "engine/base/memory_limit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace solvarion {

namespace {

// Below this an allocation is not worth a look at the machine.
constexpr double SmallRequest = 64.0 * 1024 * 1024;

// Bytes the machine can still give: MemAvailable, else the physical memory.
double AvailableBytes() {
  if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
    char line[256];
    double kib = -1.0;
    while (std::fgets(line, sizeof line, f)) {
      if (std::strncmp(line, "MemAvailable:", 13) == 0) {
        kib = std::strtod(line + 13, nullptr);
        break;
      }
    }
    std::fclose(f);
    if (kib > 0.0) return kib * 1024.0;
  }
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long size = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && size > 0 ? static_cast<double>(pages) * static_cast<double>(size) : 1.0e30;
}

}  // namespace

bool FitsInMemory(double bytes) {
  if (!(bytes >= 0.0)) return false;
  if (bytes < SmallRequest) return true;
  return bytes <= 0.5 * AvailableBytes();
}

void RequireMemory(double elements, double elementBytes) {
  if (!FitsInMemory(elements * elementBytes)) throw ProblemTooBig();
}

}  // namespace solvarion
