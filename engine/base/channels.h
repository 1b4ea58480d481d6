// The engine's file channels: fixed unit numbers for the case file, the
// report, the graphics table, the save file, the solver messages and the
// experimental data files. Each channel is a sequential text file.
#pragma once
#include <cerrno>
#include <cstdint>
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

// How a file is replaced by openReplacing: the new contents go to a fresh
// file in the same folder, which close() renames over the name.
// errno of an open refused because the file is no regular file (a FIFO,
// a device; a folder gives EISDIR).
inline constexpr int NotRegularFileCode = EINVAL;
// The most characters one name in a folder may have.
inline constexpr std::size_t FileNameLimit = 255;

struct ReplaceOptions {
  bool followLink = false;  // a link at the name: replace its target (else the link itself)
  bool keepMode = false;    // the new file takes the permission bits of the old one
  bool durable = false;     // flush to disk before the rename
  // A result the user reads (told among the files written when the program
  // ends at once), not a working copy the program makes to run from.
  bool result = true;
};

class Channel {
 public:
  // Longest record a read keeps: one character more than a case line, so a
  // reader can still tell that a line was too long.
  static constexpr std::size_t RecordLimit = 1024;
  // A record longer than this is no text line (a device, a file without
  // line ends): the read ends there as if the file ended (interrupted()).
  static constexpr long EndlessRecord = 16L << 20;

  Channel() = default;
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;
  ~Channel();

  // Opens FILE for reading (true) or for writing it in place (false). Only a
  // regular file is opened (a folder gives EISDIR, a FIFO or a device
  // NotRegularFileCode), and the open never waits. A file to read of more
  // than LARGEST bytes (when not 0) is refused (TooLargeFileCode).
  bool open(const std::string& path, bool forReading, std::uintmax_t largest = 0);
  // Opens a result file: written to a temporary file beside PATH, which
  // close() renames over PATH, so a link at PATH is never followed (unless
  // asked), a failed write leaves the old file, and a reader never sees a
  // half-written one. An existing file we may not write is refused (EACCES),
  // and so is a name that is a folder, a FIFO or a device.
  bool openReplacing(const std::string& path, ReplaceOptions options = {});
  // An output that could not be opened at PATH (errno ERROR, also set):
  // broken(), so that the outputs put in place together with it stay as
  // they were. openReplacing does so on every failure. Returns false.
  bool refuse(const std::string& path, int error);
  // Opens an unnamed scratch file for reading and writing, gone when closed.
  bool openScratch();
  // Opens FILE for appending; a link at FILE is refused, and so is anything
  // but a regular file. WholeOrNothing: when a write fails (a full disk, a
  // size limit) or the program ends at once, the file is cut back to its
  // length at the open, so no part of the lines stays (a results table is
  // never cut mid-row).
  enum class Appending { AsWritten, WholeOrNothing };
  bool openAppend(const std::string& path, Appending mode = Appending::AsWritten);
  // Closes; false when a buffered write failed (disk full, removed folder...)
  // or a replaced file could not take its name.
  bool close();
  // Closes without putting anything in place: a replaced file keeps its
  // old contents (the temporary file goes, also a held one), a
  // whole-or-nothing append is taken back. For a writer that was stopped
  // half way (ERROR 0), or whose file is given up as broken (ERROR, the
  // errno that says why).
  void discard(int error = 0);
  // Two steps of close() for outputs that are put in place together: finish
  // writes out and closes the file but leaves a replacement held, the old
  // file still in place; commit puts a held file in place. finish is false
  // (and nothing is held) when the file could not be written whole.
  bool finish();
  bool commit();
  // A finished replacement not yet put in place, and its temporary file.
  bool held() const { return fp_ == nullptr && !tempPath_.empty(); }
  const std::string& heldPath() const { return tempPath_; }
  // A write, the flush or the rename failed since the open (not a discard
  // of a stopped writer).
  bool broken() const { return failed_ && !discarded_; }
  // Gives up whatever is open or held and clears the failure: the channel
  // as before its first open (a new run begins).
  void forget();
  bool isOpen() const { return fp_ != nullptr; }
  // The open stream, for a writer that writes its own bytes (a metafile
  // library); close() still flushes, closes and puts the file in place.
  std::FILE* stream() const { return fp_; }
  const std::string& path() const { return path_; }

  // Reads one line without its line end (CR LF or LF); false at end of file.
  // At most RecordLimit characters are kept (the rest of the record is
  // skipped); a UTF-8 byte-order mark before the first line is dropped. A
  // stop request of the run, or a record of more than 16 MiB (a device that
  // never ends a line), ends the read as if the file ended there.
  bool readLine(std::string& line);
  // True when the last read ended early (stop request or endless record).
  bool interrupted() const { return interrupted_; }
  // Characters of the record the last read took, all of them (also those
  // past RecordLimit), without the line end and a byte-order mark.
  std::size_t recordLength() const { return recordLength_; }
  void rewind();
  // Byte position of the next read (0 when closed), and a return to a
  // position tell() gave, for a file opened for reading.
  long tell() const;
  bool seek(long position);
  // Different after every open: what a reader remembered of the last file
  // on this channel no longer holds.
  unsigned long openSerial() const { return serial_; }
  // Writes one line (a record) and its line end; false when the write failed.
  bool writeLine(std::string_view line);
  // Writes every record of the formatted items.
  bool write(std::string_view format, std::initializer_list<FItem> items = {});
  bool write(std::string_view format, const std::vector<FItem>& items);
  // True when any write since the open failed.
  bool failed() const { return failed_; }
  // The system's error number of the first failure since the open (a write,
  // the flush or the rename of close()); 0 when there was none.
  int error() const { return error_; }
  // Every line reaches the file as it is written (a log that others read
  // while the program runs); kept across reopening.
  void flushEachLine(bool on) { flushEachLine_ = on; }

 private:
  struct Closer { void operator()(std::FILE* f) const { if (f) std::fclose(f); } };
  bool adopt(std::FILE* f, const std::string& path);
  std::unique_ptr<std::FILE, Closer> holder_;
  std::FILE* fp_ = nullptr;
  std::string path_;
  std::string tempPath_;       // the temporary file of openReplacing...
  std::string replaceTarget_;  // ...renamed to this name on close
  int pendingSlot_ = -1;       // its entry among the pending temporary files
  long appendStart_ = -1;      // a whole-or-nothing append: the length at the open
  int appendSlot_ = -1;        // ...and its entry among the pending appends
  ReplaceOptions replace_;
  bool atStart_ = false;  // the next read is the file's first (byte-order mark)
  bool interrupted_ = false;
  std::size_t recordLength_ = 0;
  bool failed_ = false;
  bool discarded_ = false;  // the failure is a discard
  int error_ = 0;
  void noteFailure();  // failed_, and error_ from errno unless already known
  bool flushEachLine_ = false;
  unsigned long serial_ = 0;
};

// The channel with that unit number (created on first use).
Channel& CH(int unit);

// The outputs of one run put in place together: every channel still open is
// finished; when each was written whole, every held file is put in place,
// else none is (the old files stay as they were).
struct TogetherOutcome {
  bool whole = true;
  const Channel* broken = nullptr;  // the first that could not be written whole
  std::vector<std::string> kept;    // else the names of all that were not put in place
};
TogetherOutcome CommitTogether(std::initializer_list<Channel*> channels);

// For a program that must end at once (a second Ctrl-C): cuts back every
// whole-or-nothing append under way, removes the temporary file of every
// replacement still under way, so that no stray
// file is left beside the results and every old file stays as it was, and
// makes every later replacement fail. When FD is not -1, tells there which
// files kept their old contents and which were replaced before (the last
// few by name). Safe in a signal handler.
void AbandonReplacements(int fd = -1) noexcept;
// The line AbandonReplacements adds to what it tells (the fate of files
// set aside under hidden names); nullptr for none. LINE stays alive and
// unchanged until replaced. Safe in a signal handler.
void SetEndingNote(const char* line) noexcept;
// True once AbandonReplacements has begun: a file made from then on is
// removed by its maker at once. Safe in a signal handler.
bool EndingAtOnce() noexcept;

// Opens PATH for writing (FLAGS added to O_WRONLY: O_CREAT, O_TRUNC,
// O_APPEND...) without waiting (a FIFO without a reader would hold the open
// for ever), and keeps it only when it is a regular file: the descriptor,
// or -1 with errno (EISDIR, NotRegularFileCode, or the open's).
int OpenRegularForWriting(const std::string& path, int flags);

// Why PATH cannot be read as an input file: 0 for a regular file (also
// through a link), NotRegularFileCode for a folder, a pipe or a device,
// else the errno of its look-up (ENOENT for a missing file). Never opens it.
int RegularInputProblem(const std::string& path);

// The reason of a failed open or write for a message: the system's words,
// with what a refused name is (a FIFO, a device) or the limit it passed,
// named for the file's KIND ("a case", "a data file", "a job file").
std::string FileErrorText(int code, std::string_view kind = "a case");

}  // namespace solvarion
