// The one way a file the program reads is opened: only a regular file (also
// through a link), and the open never waits. A FIFO without a writer or a
// device would hold open() or the reads for ever, beyond any stop or quit;
// such a name is refused at once (NotRegularFileCode, a folder EISDIR).
//
// And the one way a text file the user gives the program is read (a case,
// a job, a data file, a table, a library of items, the settings, a text
// shown or printed): line by line through a buffer of its own, so that the
// memory a reading takes stays bounded whatever the file holds. A file
// larger than its reader takes is refused at the open, before a byte of it
// is read; of a line only the characters its reader takes are kept, the
// rest counted, so that the reader can refuse it (or, where it only shows
// it, cut it where it says so).
#pragma once
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <streambuf>
#include <string>

namespace solvarion {

// The most bytes a reader of the user's files takes: more than a case can
// hold (the window keeps every line of its case, the run arrays for each
// of its species and reactions, and a case of 200,000 reactions is a few
// tens of megabytes). A larger file is refused at its open.
inline constexpr std::uintmax_t LargestUserFile = std::uintmax_t{256} << 20;
// errno of an open refused because the file is larger than its reader takes.
inline constexpr int TooLargeFileCode = EOVERFLOW;

// Opens PATH with FLAGS (O_RDONLY, or O_WRONLY with O_CREAT ...) as above:
// the descriptor, kept only when it is a regular file, or -1 with errno
// (the open's, EISDIR for a folder, NotRegularFileCode for a FIFO or device).
int OpenRegular(const std::string& path, int flags);

// Opens PATH for reading as above: the descriptor, or -1 with errno (ENOENT,
// EACCES ..., EISDIR for a folder, NotRegularFileCode for a FIFO or device,
// TooLargeFileCode for a file of more than LARGEST bytes when LARGEST is not
// 0).
int OpenRegularForReading(const std::string& path, std::uintmax_t largest = 0);

// One line (record) taken out of buffered characters, a piece at a time:
// the characters up to the line end (LF) are counted, the first KEEP of
// them kept in LINE. A record longer than GIVEUP characters (a device, a
// file without line ends) ends the taking there, as does a stop request of
// the run when CHECKSTOP: both are told by interrupted().
class RecordScan {
 public:
  static constexpr long StopCheckInterval = 1L << 16;
  RecordScan(std::string& line, std::size_t keep, long giveUp, bool checkStop)
      : line_(line), keep_(keep), giveUp_(giveUp), checkStop_(checkStop) {
    line_.clear();
  }
  // Takes characters from the N at P: how many it took (the line end
  // included). Once done(), nothing more is taken.
  std::size_t take(const char* p, std::size_t n);
  // The line end was taken, or the taking was interrupted.
  bool done() const { return ended_ || interrupted_; }
  bool ended() const { return ended_; }
  bool interrupted() const { return interrupted_; }
  // Characters of the record counted, the line end not included, and the
  // last of them.
  long length() const { return length_; }
  char last() const { return last_; }

 private:
  std::string& line_;
  std::size_t keep_;
  long giveUp_;
  bool checkStop_;
  long length_ = 0, sinceCheck_ = 0;
  char last_ = '\0';
  bool ended_ = false, interrupted_ = false;
};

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

// A text file the user gives the program, read line by line (see above):
// at most KEEP characters of each line kept, a file of more than LARGEST
// bytes refused at the open, a record without an end in EndlessRecord
// characters taken as a line too long. Lines end with LF or CR LF; a UTF-8
// byte-order mark before the first line is dropped.
class TextLines {
 public:
  TextLines(const std::string& path, std::size_t keep, std::uintmax_t largest = LargestUserFile);
  ~TextLines();
  TextLines(const TextLines&) = delete;
  TextLines& operator=(const TextLines&) = delete;
  bool is_open() const { return fd_ >= 0; }
  // 0 when open, else the errno of the refusal (FileErrorText words it):
  // NotRegularFileCode also for a folder, TooLargeFileCode for a file too
  // large.
  int problem() const { return problem_; }
  // The next line, its first KEEP characters; false at the end of the file,
  // on a read error or after a record without end (interrupted()).
  bool readLine(std::string& line);
  // The characters of the last line read, all of them (those past KEEP too),
  // without its line end: longer than KEEP for a line too long. Not
  // complete after interrupted().
  std::size_t recordLength() const { return recordLength_; }
  bool interrupted() const { return interrupted_; }
  // Lines read so far (the one interrupted included).
  long lineNumber() const { return lines_; }
  // Whether the last line read was longer than KEEP, or had no end, and
  // the text that says so (TooLongLineText).
  bool tooLong() const { return interrupted_ || recordLength_ > keep_; }
  std::string tooLongText() const;
  // Back to the first line.
  void rewind();

 private:
  int fd_ = -1;
  int problem_ = 0;
  std::size_t keep_;
  std::array<char, 65536> data_{};
  std::size_t at_ = 0, end_ = 0;
  bool first_ = true, interrupted_ = false, finished_ = false;
  std::size_t recordLength_ = 0;
  long lines_ = 0;
};

// Why line NUMBER of a file is refused: "Line N is too long: LENGTH
// characters (at most MOST)", or "more than" EndlessRecord characters for a
// record without an end (ENDLESS).
std::string TooLongLineText(long number, std::size_t length, bool endless, std::size_t most);

}  // namespace solvarion
