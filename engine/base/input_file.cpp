#include "engine/base/input_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/base/channels.h"
#include "engine/base/file_bytes.h"
#include "engine/base/common.h"

namespace solvarion {

int OpenRegular(const std::string& path, int flags) {
  // O_NONBLOCK: the open of a FIFO without a writer (for reading) returns at
  // once; the file's kind is then taken from the open descriptor itself, so
  // nothing can be swapped in between a look and the open.
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int code = S_ISDIR(st.st_mode) ? EISDIR : NotRegularFileCode;
    ::close(fd);
    errno = code;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

int OpenRegularForReading(const std::string& path, std::uintmax_t largest) {
  const int fd = OpenRegular(path, O_RDONLY);
  if (fd < 0 || largest == 0) return fd;
  // Refused before a byte is read: the size is the open file's own.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && static_cast<std::uintmax_t>(st.st_size) > largest) {
    ::close(fd);
    errno = TooLargeFileCode;
    return -1;
  }
  return fd;
}

namespace {

// Appends N characters at P to LINE. Not inlined: with N known to be short
// the compiler would copy with a string instruction that costs more to start
// than the library's copy of a whole line.
[[gnu::noinline]] void KeepChars(std::string& line, const char* p, std::size_t n) { line.append(p, n); }

}  // namespace

std::size_t RecordScan::take(const char* p, std::size_t n) {
  if (done()) return 0;
  const char* newline = static_cast<const char*>(std::memchr(p, '\n', n));
  long count = static_cast<long>((newline ? newline : p + n) - p);
  // Never past the character at which a limit ends the taking.
  count = std::min({count, giveUp_ + 1 - length_, StopCheckInterval - sinceCheck_});
  if (line_.size() < keep_) KeepChars(line_, p, std::min(static_cast<std::size_t>(count), keep_ - line_.size()));
  if (count > 0) last_ = p[count - 1];
  length_ += count;
  sinceCheck_ += count;
  std::size_t taken = static_cast<std::size_t>(count);
  if (length_ > giveUp_) {
    interrupted_ = true;
    return taken;
  }
  if (sinceCheck_ >= StopCheckInterval) {
    sinceCheck_ = 0;
    // A stop request ends a long record (the run must not wait for it).
    if (checkStop_ && RunStopRequested()) {
      interrupted_ = true;
      return taken;
    }
  }
  if (newline && p + count == newline) {
    ended_ = true;
    ++taken;
  }
  return taken;
}

InputFile::InputFile(const std::string& path) : std::istream(nullptr) {
  errno = 0;
  buffer_.fd = OpenRegularForReading(path);
  if (buffer_.fd < 0) {
    // A folder is told as a FIFO or a device is: the one message of a
    // name that is no file to read.
    problem_ = errno == EISDIR ? NotRegularFileCode : errno != 0 ? errno : EACCES;
    setstate(std::ios_base::failbit);
    return;
  }
  rdbuf(&buffer_);
}

InputFile::~InputFile() {
  if (buffer_.fd >= 0) ::close(buffer_.fd);
}

InputFile::Buffer::int_type InputFile::Buffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  ssize_t n;
  do n = ::read(fd, data.data(), data.size());
  while (n < 0 && errno == EINTR);
  if (n <= 0) return traits_type::eof();
  setg(data.data(), data.data(), data.data() + n);
  return traits_type::to_int_type(*gptr());
}

InputFile::Buffer::pos_type InputFile::Buffer::seekoff(off_type off, std::ios_base::seekdir dir,
                                                       std::ios_base::openmode which) {
  if (!(which & std::ios_base::in)) return pos_type(off_type(-1));
  // The file position is past what the buffer still holds.
  const off_type buffered = egptr() - gptr();
  if (dir == std::ios_base::cur) off -= buffered;
  const int whence = dir == std::ios_base::beg ? SEEK_SET : dir == std::ios_base::cur ? SEEK_CUR : SEEK_END;
  const off_t at = ::lseek(fd, static_cast<off_t>(off), whence);
  if (at < 0) return pos_type(off_type(-1));
  setg(data.data(), data.data(), data.data());
  return pos_type(static_cast<off_type>(at));
}

InputFile::Buffer::pos_type InputFile::Buffer::seekpos(pos_type pos, std::ios_base::openmode which) {
  return seekoff(off_type(pos), std::ios_base::beg, which);
}

TextLines::TextLines(const std::string& path, std::size_t keep, std::uintmax_t largest) : keep_(keep) {
  errno = 0;
  fd_ = OpenRegularForReading(path, largest);
  if (fd_ < 0) problem_ = errno == EISDIR ? NotRegularFileCode : errno != 0 ? errno : EACCES;
}

TextLines::~TextLines() {
  if (fd_ >= 0) ::close(fd_);
}

bool TextLines::readLine(std::string& line) {
  line.clear();
  recordLength_ = 0;
  if (fd_ < 0 || finished_ || interrupted_) return false;
  RecordScan scan(line, keep_, Channel::EndlessRecord, false);
  bool any = false;
  while (!scan.done()) {
    if (at_ == end_) {
      ssize_t n;
      do n = ::read(fd_, data_.data(), data_.size());
      while (n < 0 && errno == EINTR);
      if (n <= 0) {
        finished_ = true;
        break;
      }
      at_ = 0;
      end_ = static_cast<std::size_t>(n);
    }
    any = true;
    at_ += scan.take(data_.data() + at_, end_ - at_);
  }
  if (!any) return false;
  ++lines_;
  recordLength_ = static_cast<std::size_t>(scan.length());
  if (scan.interrupted()) {
    interrupted_ = true;
    return false;
  }
  if (first_) {
    first_ = false;
    if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      line.erase(0, 3);
      recordLength_ -= 3;
    }
  }
  // The CR of a CR LF end is no character of the line.
  if (scan.ended() && scan.last() == '\r') {
    if (line.size() == recordLength_) line.pop_back();
    --recordLength_;
  }
  return true;
}

std::string TextLines::tooLongText() const { return TooLongLineText(lines_, recordLength_, interrupted_, keep_); }

void TextLines::rewind() {
  if (fd_ < 0) return;
  ::lseek(fd_, 0, SEEK_SET);
  at_ = end_ = 0;
  first_ = true;
  interrupted_ = finished_ = false;
  recordLength_ = 0;
  lines_ = 0;
}

std::string TooLongLineText(long number, std::size_t length, bool endless, std::size_t most) {
  const std::string count = endless ? "more than " + std::to_string(Channel::EndlessRecord) : std::to_string(length);
  return "Line " + std::to_string(number) + " is too long: " + count + " characters (at most " + std::to_string(most) +
         ")";
}

bool ReadFileBytes(const std::string& path, std::string& bytes) {
  bytes.clear();
  InputFile in(path);
  if (!in) return false;
  std::array<char, 65536> piece;
  while (in.read(piece.data(), piece.size()) || in.gcount() > 0) {
    bytes.append(piece.data(), static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > LargestUserFile) {
      bytes.clear();
      return false;
    }
    if (!in) break;
  }
  return !in.bad();
}

}  // namespace solvarion
