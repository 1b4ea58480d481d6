#include "engine/base/input_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/base/channels.h"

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

int OpenRegularForReading(const std::string& path) { return OpenRegular(path, O_RDONLY); }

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

}  // namespace solvarion
