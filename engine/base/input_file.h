// The one way a file the program reads is opened: only a regular file (also
// through a link), and the open never waits. A FIFO without a writer or a
// device would hold open() or the reads for ever, beyond any stop or quit;
// such a name is refused at once (NotRegularFileCode, a folder EISDIR).
#pragma once
#include <array>
#include <istream>
#include <streambuf>
#include <string>

namespace solvarion {

// Opens PATH with FLAGS (O_RDONLY, or O_WRONLY with O_CREAT ...) as above:
// the descriptor, kept only when it is a regular file, or -1 with errno
// (the open's, EISDIR for a folder, NotRegularFileCode for a FIFO or device).
int OpenRegular(const std::string& path, int flags);

// Opens PATH for reading as above: the descriptor, or -1 with errno (ENOENT,
// EACCES ..., EISDIR for a folder, NotRegularFileCode for a FIFO or device).
int OpenRegularForReading(const std::string& path);

// A regular file read as a stream (getline, rdbuf, seekg to a position
// tellg gave), opened through OpenRegularForReading. False as a stream when
// the open was refused; problem() says why.
class InputFile : public std::istream {
 public:
  explicit InputFile(const std::string& path);
  ~InputFile() override;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  bool is_open() const { return buffer_.fd >= 0; }
  // 0 when open, else the errno of the refusal (FileErrorText words it);
  // NotRegularFileCode for a folder too.
  int problem() const { return problem_; }

 private:
  struct Buffer : std::streambuf {
    int fd = -1;
    std::array<char, 65536> data{};
    int_type underflow() override;
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;
  };
  Buffer buffer_;
  int problem_ = 0;
};

}  // namespace solvarion
