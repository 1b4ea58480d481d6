// The engine's file channels: fixed unit numbers for the case file, the
// report, the graphics table, the save file, the solver messages and the
// experimental data files. Each channel is a sequential text file.
#pragma once
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/fortran_format.h"

namespace solvarion {

enum ChannelUnit : int {
  EXPERIMENTAL = 9,
  DLSODA_MESSAGE = 10,
  INPUT = 11,
  PLOT_TABLE = 12,
  OUTPUT = 13,
  SAVE_CHANNEL = 16,
};

class Channel {
 public:
  // Opens FILE for reading (true) or for writing, replacing it (false).
  bool open(const std::string& path, bool forReading);
  // Opens FILE for appending.
  bool openAppend(const std::string& path);
  // Closes; false when a buffered write failed (disk full, removed folder...).
  bool close();
  bool isOpen() const { return fp_ != nullptr; }
  const std::string& path() const { return path_; }

  // Reads one line without its line end (CR LF or LF); false at end of file.
  bool readLine(std::string& line);
  void rewind();
  // Writes one line (a record) and its line end; false when the write failed.
  bool writeLine(std::string_view line);
  // Writes every record of the formatted items.
  bool write(std::string_view format, std::initializer_list<FItem> items = {});
  bool write(std::string_view format, const std::vector<FItem>& items);
  // True when any write since the open failed.
  bool failed() const { return failed_; }
  // Every line reaches the file as it is written (a log that others read
  // while the program runs); kept across reopening.
  void flushEachLine(bool on) { flushEachLine_ = on; }

 private:
  struct Closer { void operator()(std::FILE* f) const { if (f) std::fclose(f); } };
  std::unique_ptr<std::FILE, Closer> holder_;
  std::FILE* fp_ = nullptr;
  std::string path_;
  bool failed_ = false;
  bool flushEachLine_ = false;
};

// The channel with that unit number (created on first use).
Channel& CH(int unit);

}  // namespace solvarion
