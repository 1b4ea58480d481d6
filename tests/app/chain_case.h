// A first-order chain case A1 -> A2 -> ... -> AN for the window's load tests.
#pragma once
#include <filesystem>
#include <fstream>

namespace apptest {

inline void WriteChain(const std::filesystem::path& path, int n) {
  std::ofstream o(path, std::ios::binary);
  o << "$IDENTIFICATION\n A first-order chain of " << n << " species.\n\n$CHEMICAL REACTIONS\n";
  for (int i = 1; i < n; ++i) o << "RE" << i << ": A" << i << " = A" << i + 1 << "; A=1.0E-3\n";
  o << "\n$CONCENTRATIONS\n";
  for (int i = 1; i <= n; ++i) o << "CON(A" << i << ") = 1.0E-3\n";
  o << "\n$INTEGRATION\nTSTART = 0\nTEND = 1\n\n$OUTPUTCONTROL\nPRINTS = 1\nPRINTONLY()\n\n$ENDDATA\n";
}

}  // namespace apptest
