// Sequential text channels by unit number. Lines are bytes as they stand
// (no locale, no translation); a line ends with LF, a CR before it is
// dropped on reading. Write failures are remembered until the next open, so
// a report that could not be written completely is not closed as a success.
#include "engine/base/channels.h"

#include <map>
#include <mutex>

namespace solvarion {

bool Channel::open(const std::string& path, bool forReading) {
  close();
  failed_ = false;
  path_ = path;
  holder_.reset(std::fopen(path.c_str(), forReading ? "rb" : "wb"));
  fp_ = holder_.get();
  return fp_ != nullptr;
}

bool Channel::openAppend(const std::string& path) {
  close();
  failed_ = false;
  path_ = path;
  holder_.reset(std::fopen(path.c_str(), "ab"));
  fp_ = holder_.get();
  return fp_ != nullptr;
}

bool Channel::close() {
  if (!fp_) return true;
  bool ok = std::fflush(fp_) == 0 && !std::ferror(fp_);
  std::FILE* f = holder_.release();
  fp_ = nullptr;
  if (std::fclose(f) != 0) ok = false;
  if (!ok) failed_ = true;
  return !failed_;
}

bool Channel::readLine(std::string& line) {
  line.clear();
  if (!fp_) return false;
  int c;
  bool any = false;
  while ((c = std::getc(fp_)) != EOF) {
    any = true;
    if (c == '\n') break;
    line += static_cast<char>(c);
  }
  if (!any) return false;
  if (c == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

void Channel::rewind() {
  if (fp_) std::rewind(fp_);
}

bool Channel::writeLine(std::string_view line) {
  if (!fp_) {
    failed_ = true;
    return false;
  }
  bool ok = std::fwrite(line.data(), 1, line.size(), fp_) == line.size() && std::fputc('\n', fp_) != EOF;
  if (ok && flushEachLine_) ok = std::fflush(fp_) == 0;
  if (!ok) failed_ = true;
  return ok;
}

bool Channel::write(std::string_view format, std::initializer_list<FItem> items) {
  return write(format, std::vector<FItem>(items));
}

bool Channel::write(std::string_view format, const std::vector<FItem>& items) {
  bool ok = true;
  for (const std::string& record : FormatRecords(format, items))
    ok = writeLine(record) && ok;
  return ok;
}

Channel& CH(int unit) {
  // Channels are created on first use and live for the whole program, so a
  // returned reference stays valid.
  static std::mutex lock;
  static std::map<int, std::unique_ptr<Channel>> channels;
  std::lock_guard<std::mutex> guard(lock);
  auto& slot = channels[unit];
  if (!slot) slot = std::make_unique<Channel>();
  return *slot;
}

}  // namespace solvarion
