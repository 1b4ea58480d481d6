// A user's file read whole, as bytes: for the files the window keeps as they
// were read (a case's text, to write its unchanged lines again) or compares
// with what it read (a case or job file another program may have written).
#pragma once
#include <string>

namespace solvarion {

// The bytes of the file PATH whole, read in pieces: false (BYTES empty) when
// it cannot be read or holds more than any reader of the user's files takes
// (LargestUserFile; the read stops there).
bool ReadFileBytes(const std::string& path, std::string& bytes);

}  // namespace solvarion
