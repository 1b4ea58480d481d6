// The input echo of the report: what the case reader and the translation
// made of the case, written right after the report header.
#pragma once
#include <string>

namespace solvarion {

// Appends the input-echo block to the report (channel OUTPUT). Sets no error.
void INP_ECHO();
// " ON" for true, "OFF" for false.
std::string ONOFF(bool flag);

}  // namespace solvarion
