// Whether a work array of a given size fits the machine: the engine refuses
// a model whose arrays would not fit ("PROBLEM TOO BIG FOR MACHINE SIZE")
// instead of ending in the system's out-of-memory killer.
#pragma once
#include <new>

namespace solvarion {

// Thrown by an array whose size does not fit; the run's entry turns it (and
// any other failed allocation) into "PROBLEM TOO BIG FOR MACHINE SIZE".
struct ProblemTooBig : std::bad_alloc {
  const char* what() const noexcept override { return "PROBLEM TOO BIG FOR MACHINE SIZE"; }
};

// True when BYTES more (a count, possibly huge) may be taken: small requests
// always, larger ones only up to half the memory still available.
bool FitsInMemory(double bytes);

// Throws ProblemTooBig unless FitsInMemory(ELEMENTS * ELEMENTBYTES).
void RequireMemory(double elements, double elementBytes);

}  // namespace solvarion
