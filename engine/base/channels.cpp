// Sequential text channels by unit number. Lines are bytes as they stand
// (no locale, no translation); a line ends with LF, a CR before it is
// dropped on reading. Write failures are remembered until the next open, so
// a report that could not be written completely is not closed as a success.
// Result files are written beside their name and renamed over it on close.
#include "engine/base/channels.h"
#include "engine/base/input_file.h"
#include "engine/base/fork_locks.h"

#include <atomic>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <chrono>
#include <utility>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "engine/base/common.h"

namespace solvarion {

namespace {

namespace fs = std::filesystem;

constexpr long RecordGiveUp = Channel::EndlessRecord;

// The file a chain of links at PATH ends in (PATH itself when it is none).
fs::path LinkTarget(fs::path path) {
  std::error_code ec;
  for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(path, ec)); ++hops) {
    const fs::path next = fs::read_symlink(path, ec);
    if (ec) break;
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return path;
}

// The temporary files of the replacements under way, where a signal handler
// can find them: a fixed table of names, each entry claimed (1) while its
// name is copied in and holding a name (2) until its file is renamed or gone.
// The rename and the handler's removal exclude each other: the channel takes
// the entry (3) for the rename, the handler (4) for the removal, so a file
// is told either kept or written, never both, and told as it is.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the table is read in a signal handler");
struct PendingFile {
  std::atomic<int> state{0};
  char path[4096];
  char target[4096];  // the name it replaces
};
constexpr int PendingCapacity = 64;
PendingFile Pending[PendingCapacity];
std::atomic<bool> Abandoned{false};

// Copies TEXT into a fixed buffer, cut to fit.
template <std::size_t N>
void CopyName(char (&buffer)[N], const std::string& text) {
  const std::size_t n = std::min(text.size(), N - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

// Enters PATH (a temporary file that will replace TARGET) before its file is
// created; -1 when the table is full or the name too long (the file is then
// only removed by its channel).
int EnterPending(const std::string& path, const std::string& target) {
  if (path.size() >= sizeof Pending[0].path) return -1;
  for (int i = 0; i < PendingCapacity; ++i) {
    int expected = 0;
    if (!Pending[i].state.compare_exchange_strong(expected, 1)) continue;
    std::memcpy(Pending[i].path, path.c_str(), path.size() + 1);
    CopyName(Pending[i].target, target);
    Pending[i].state.store(2);
    return i;
  }
  return -1;
}

// The last files replaced completely, where a signal handler can tell them:
// entry K % capacity holds the K-th name (claimed while it is copied in).
struct ReplacedFile {
  std::atomic<int> state{0};  // 0 free, 1 being written, 2 holds a name
  char path[4096];
};
constexpr int ReplacedCapacity = 8;
ReplacedFile Replaced[ReplacedCapacity];
std::atomic<long> ReplacedCount{0};

void NoteReplaced(const std::string& target) {
  const long k = ReplacedCount.fetch_add(1);
  ReplacedFile& entry = Replaced[k % ReplacedCapacity];
  entry.state.store(1);
  CopyName(entry.path, target);
  entry.state.store(2);
}

// Writes TEXT to FD; safe in a signal handler.
void Say(int fd, const char* text) {
  std::size_t n = 0;
  while (text[n] != '\0') ++n;
  [[maybe_unused]] const auto written = ::write(fd, text, n);
}

bool SameText(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  return *a == *b;
}

void SayNumber(int fd, long value) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && n < 23);
  char text[24];
  for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
  text[n] = '\0';
  Say(fd, text);
}

void LeavePending(int& slot) {
  if (slot >= 0) Pending[slot].state.store(0);
  slot = -1;
}

// Takes the entry SLOT for the rename: false when the program is ending and
// the handler has removed the file (or will, for a file it cannot find).
bool TakeForRename(int slot) {
  if (slot < 0) return !Abandoned.load();
  int expected = 2;
  return Pending[slot].state.compare_exchange_strong(expected, 3);
}

// The appends under way that must land whole or not at all (a job's table,
// the report's end line): a signal handler cuts each back to its length at
// the open. Claimed (1) while filled, held (2) until the channel closes.
struct PendingAppend {
  std::atomic<int> state{0};
  int fd = -1;
  off_t start = 0;
};
constexpr int AppendCapacity = 16;
PendingAppend Appends[AppendCapacity];

// Cuts the file FD back to LENGTH; safe in a signal handler.
void CutBack(int fd, off_t length) {
  [[maybe_unused]] const int cut = ::ftruncate(fd, length);
}

int EnterAppend(int fd, off_t start) {
  for (int i = 0; i < AppendCapacity; ++i) {
    int expected = 0;
    if (!Appends[i].state.compare_exchange_strong(expected, 1)) continue;
    Appends[i].fd = fd;
    Appends[i].start = start;
    Appends[i].state.store(2);
    return i;
  }
  return -1;
}

// Creates a new file beside TARGET under a name nobody can have planted
// (exclusive create, never through a link), entered in the pending table
// (SLOT); -1 with errno on failure.
int CreateTemporary(const fs::path& target, std::string& tempPath, int& slot) {
  static std::atomic<unsigned> serial{0};
  // A random part from the kernel (std::random_device costs more than the
  // whole file at every start: it probes the processor first).
  auto entropy = [] {
    unsigned value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value))
      value = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    return value;
  };
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string tail = "." + std::to_string(::getpid()) + "-" + std::to_string(serial++) + "-" +
                             std::to_string(entropy() % 1000000u) + ".tmp";
    // The temporary name is ours: a target whose name is near the limit of
    // one name gets a shorter one, instead of failing with "name too long".
    std::string own = target.filename().string();
    if (own.size() + tail.size() + 1 > FileNameLimit)
      own.resize(FileNameLimit > tail.size() + 1 ? FileNameLimit - tail.size() - 1 : 0);
    const std::string name = "." + own + tail;
    const fs::path candidate = folder / name;
    // Entered before it exists: a handler that ends the program between the
    // create and the entry would leave it behind.
    slot = EnterPending(candidate.string(), target.string());
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 && Abandoned.load()) {
      // The program is ending: nothing more is put in place.
      ::close(fd);
      ::unlink(candidate.c_str());
      LeavePending(slot);
      errno = EINTR;
      return -1;
    }
    if (fd >= 0) {
      tempPath = candidate.string();
      return fd;
    }
    const int code = errno;
    LeavePending(slot);
    errno = code;
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

int OpenRegularForWriting(const std::string& path, int flags) {
  const int fd = OpenRegular(path, flags | O_WRONLY);
  // ENXIO: a FIFO without a reader (or a socket) at the name.
  if (fd < 0 && errno == ENXIO) errno = NotRegularFileCode;
  return fd;
}

Channel::~Channel() {
  // A replaced file that was never closed keeps the old file: its temporary
  // file goes.
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  LeavePending(pendingSlot_);
  if (appendSlot_ >= 0) Appends[appendSlot_].state.store(0);
}

bool Channel::adopt(std::FILE* f, const std::string& path) {
  static std::atomic<unsigned long> opened{0};
  serial_ = ++opened;
  path_ = path;
  holder_.reset(f);
  fp_ = holder_.get();
  atStart_ = true;
  interrupted_ = false;
  return fp_ != nullptr;
}

bool Channel::open(const std::string& path, bool forReading, std::uintmax_t largest) {
  close();
  failed_ = false;
  discarded_ = false;
  error_ = 0;
  if (forReading) {
    // Only a regular file is read: a FIFO or a device would block the open
    // or the reads beyond any stop request. The open itself never waits.
    path_ = path;
    const int fd = OpenRegularForReading(path, largest);
    if (fd < 0) return false;
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) ::close(fd);
    // A case is read in several passes: a buffer of 64 KiB makes each pass
    // a few reads of the file, not one per 4 KiB.
    else std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
    return adopt(f, path);
  }
  // Only a regular file is written: a FIFO or a device could hold the open
  // or the writes for ever (O_TRUNC empties only a regular file).
  const int fd = OpenRegularForWriting(path, O_CREAT | O_TRUNC);
  if (fd < 0) return false;
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    const int code = errno;
    ::close(fd);
    errno = code;
    return false;
  }
  return adopt(f, path);
}

bool Channel::openReplacing(const std::string& path, ReplaceOptions options) {
  close();
  failed_ = false;
  discarded_ = false;
  error_ = 0;
  path_ = path;
  const fs::path target = options.followLink ? LinkTarget(path) : fs::path(path);
  // A name the folder cannot hold is refused now, not at the rename.
  if (target.filename().string().size() > FileNameLimit) {
    return refuse(path, ENAMETOOLONG);
  }
  struct stat old {};
  const bool exists = ::lstat(target.c_str(), &old) == 0;
  // Only a regular file (or a link, which is replaced) is replaced: a
  // folder, a FIFO or a device at the name is refused, never opened (a FIFO
  // would hold the open for ever).
  if (exists && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) {
    return refuse(path, S_ISDIR(old.st_mode) ? EISDIR : NotRegularFileCode);
  }
  // A file we may not write stays as it is, as if it were opened in place.
  if (exists && S_ISREG(old.st_mode) && ::access(target.c_str(), W_OK) != 0) return refuse(path, errno);
  std::string temp;
  int slot = -1;
  const int fd = CreateTemporary(target, temp, slot);
  if (fd < 0) return refuse(path, errno);
  if (options.keepMode && exists && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    const int code = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    LeavePending(slot);
    return refuse(path, code);
  }
  pendingSlot_ = slot;
  tempPath_ = temp;
  replace_ = options;
  adopt(f, target.string());
  path_ = path;
  replaceTarget_ = target.string();
  return true;
}

bool Channel::refuse(const std::string& path, int error) {
  close();
  path_ = path;
  failed_ = true;
  discarded_ = false;
  error_ = error;
  errno = error;
  return false;
}

bool Channel::openScratch() {
  close();
  failed_ = false;
  discarded_ = false;
  error_ = 0;
  return adopt(std::tmpfile(), std::string());
}

bool Channel::openAppend(const std::string& path, Appending mode) {
  close();
  failed_ = false;
  discarded_ = false;
  error_ = 0;
  path_ = path;
  const int fd = OpenRegularForWriting(path, O_APPEND | O_CREAT | O_NOFOLLOW);
  if (fd < 0) return false;
  std::FILE* f = ::fdopen(fd, "ab");
  if (!f) {
    ::close(fd);
    return false;
  }
  struct stat st {};
  if (mode == Appending::WholeOrNothing && ::fstat(fd, &st) == 0) {
    appendStart_ = st.st_size;
    appendSlot_ = EnterAppend(fd, st.st_size);
  }
  return adopt(f, path);
}

void Channel::noteFailure() {
  if (error_ == 0) error_ = errno != 0 ? errno : EIO;
  failed_ = true;
}

bool Channel::finish() {
  if (!fp_) return !failed_;
  errno = 0;
  bool ok = std::fflush(fp_) == 0 && !std::ferror(fp_);
  if (!ok) noteFailure();
  std::FILE* f = holder_.release();
  fp_ = nullptr;
  if (appendStart_ >= 0) {
    // An append that failed (a full disk, a size limit) is taken back: no
    // half line, no part of the lines stays.
    if (!ok) CutBack(::fileno(f), static_cast<off_t>(appendStart_));
    if (appendSlot_ >= 0) Appends[appendSlot_].state.store(0);
    appendSlot_ = -1;
    appendStart_ = -1;
  }
  if (ok && !tempPath_.empty() && replace_.durable && ::fsync(::fileno(f)) != 0) {
    ok = false;
    noteFailure();
  }
  if (std::fclose(f) != 0) {
    ok = false;
    noteFailure();
  }
  // Only a completely written file may replace the old one.
  if (!ok && !tempPath_.empty()) {
    ::unlink(std::exchange(tempPath_, std::string()).c_str());
    LeavePending(pendingSlot_);
  }
  if (!ok) failed_ = true;
  return !failed_;
}

bool Channel::commit() {
  if (tempPath_.empty() || fp_) return !failed_;
  const std::string temp = std::exchange(tempPath_, std::string());
  bool ok = true;
  // None once the program is ending at once (the handler removes the file).
  if (!TakeForRename(pendingSlot_)) {
    ok = false;
    errno = EINTR;
    noteFailure();
  }
  if (ok && std::rename(temp.c_str(), replaceTarget_.c_str()) != 0) {
    ok = false;
    noteFailure();
  }
  if (!ok) ::unlink(temp.c_str());
  if (ok && replace_.result) NoteReplaced(replaceTarget_);
  // Only now: a handler that removes it after the rename finds no file.
  LeavePending(pendingSlot_);
  if (ok && replace_.durable) {
    const fs::path folder = fs::path(replaceTarget_).has_parent_path() ? fs::path(replaceTarget_).parent_path() : ".";
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  if (!ok) failed_ = true;
  return !failed_;
}

bool Channel::close() {
  if (!fp_ && tempPath_.empty()) return true;
  if (!finish()) return false;
  return commit();
}

void Channel::discard(int error) {
  if (!fp_ && tempPath_.empty()) return;
  failed_ = true;
  discarded_ = error == 0;
  if (error_ == 0) error_ = error != 0 ? error : EINTR;
  if (fp_) {
    std::FILE* f = holder_.release();
    fp_ = nullptr;
    if (appendStart_ >= 0) {
      // What the stream holds goes out first, then all of it is taken back.
      std::fflush(f);
      CutBack(::fileno(f), static_cast<off_t>(appendStart_));
      if (appendSlot_ >= 0) Appends[appendSlot_].state.store(0);
      appendSlot_ = -1;
      appendStart_ = -1;
    }
    std::fclose(f);
  }
  if (!tempPath_.empty()) {
    ::unlink(std::exchange(tempPath_, std::string()).c_str());
    LeavePending(pendingSlot_);
  }
}

void Channel::forget() {
  discard();
  failed_ = false;
  discarded_ = false;
  error_ = 0;
}

TogetherOutcome CommitTogether(std::initializer_list<Channel*> channels) {
  TogetherOutcome outcome;
  for (Channel* c : channels) {
    if (c->isOpen()) c->finish();
    if (c->broken()) {
      outcome.whole = false;
      if (!outcome.broken) outcome.broken = c;
    }
  }
  // Only a file that is there is told as kept (a first run has none, a
  // folder in the way is no old file).
  const auto tellKept = [&outcome](const Channel* c) {
    struct stat st {};
    if (!c->path().empty() && ::lstat(c->path().c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
      outcome.kept.push_back(c->path());
  };
  for (Channel* c : channels) {
    // (An output refused because it would replace an input, EEXIST, names
    // that input: no old output.)
    if (!outcome.whole && c->broken() && c->error() != EEXIST) tellKept(c);
    if (!c->held()) continue;
    if (outcome.whole) {
      c->commit();
    } else {
      tellKept(c);
      c->discard();
    }
  }
  return outcome;
}

bool Channel::readLine(std::string& line) {
  interrupted_ = false;
  recordLength_ = 0;
  // The one scan of a record every reading of a text file shares: at most
  // RecordLimit characters kept, an endless record (a device, a huge line)
  // or a stop request of the run ending it.
  RecordScan scan(line, RecordLimit, RecordGiveUp, true);
  if (!fp_) return false;
  bool any = false;
  // One thread reads a channel at a time: no stream lock per character.
  while (!scan.done()) {
#ifdef __GLIBC__
    // The characters the stream has buffered are taken up to the line end
    // at once (the buffer pointers getc_unlocked itself advances).
    const char* p = fp_->_IO_read_ptr;
    const char* end = fp_->_IO_read_end;
    if (p < end) {
      any = true;
      fp_->_IO_read_ptr += scan.take(p, static_cast<std::size_t>(end - p));
      continue;
    }
#endif
    const int c = ::getc_unlocked(fp_);
    if (c == EOF) break;
    any = true;
    const char one = static_cast<char>(c);
    scan.take(&one, 1);
  }
  if (!any) return false;
  if (scan.interrupted()) {
    interrupted_ = true;
    return false;
  }
  recordLength_ = static_cast<std::size_t>(scan.length());
  if (atStart_) {
    atStart_ = false;
    if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      line.erase(0, 3);
      recordLength_ -= 3;
    }
  }
  // The CR of a CR LF end is no character of the line.
  if (scan.ended() && scan.last() == '\r' && recordLength_ > 0) {
    if (line.size() == recordLength_) line.pop_back();
    --recordLength_;
  }
  return true;
}

void Channel::rewind() {
  if (fp_) std::rewind(fp_);
  atStart_ = true;
}

long Channel::tell() const { return fp_ ? std::ftell(fp_) : 0; }

bool Channel::seek(long position) {
  if (!fp_ || std::fseek(fp_, position, SEEK_SET) != 0) return false;
  atStart_ = position == 0;
  interrupted_ = false;
  return true;
}

bool Channel::writeLine(std::string_view line) {
  if (!fp_) {
    errno = EBADF;
    noteFailure();
    return false;
  }
  errno = 0;
  bool ok = std::fwrite(line.data(), 1, line.size(), fp_) == line.size() && std::fputc('\n', fp_) != EOF;
  if (ok && flushEachLine_) ok = std::fflush(fp_) == 0;
  if (!ok) noteFailure();
  return ok;
}

bool Channel::write(std::string_view format, std::initializer_list<FItem> items) {
  return write(format, std::vector<FItem>(items));
}

bool Channel::write(std::string_view format, const std::vector<FItem>& items) {
  bool ok = true;
  for (const std::string& record : FormatRecords(format, items, ExponentLetter::Kept))
    ok = writeLine(record) && ok;
  return ok;
}

bool EndingAtOnce() noexcept { return Abandoned.load(); }

namespace {

// The line a program ending at once adds to what it tells (nullptr: none).
std::atomic<const char*> EndingNote{nullptr};

void AbandonAndTell(int fd) noexcept {
  Abandoned.store(true);
  // A file another thread is making just now sees the mark and removes
  // itself; a short pause lets it, before the names are gone through.
  const timespec settle{0, 20'000'000};
  ::nanosleep(&settle, nullptr);
  // The appends under way are cut back to where they began.
  for (auto& entry : Appends)
    if (entry.state.load() == 2) CutBack(entry.fd, entry.start);
  bool anyKept = false;
  for (auto& entry : Pending) {
    int expected = 2;
    if (!entry.state.compare_exchange_strong(expected, 4)) {
      // Being renamed on another thread: told among the written once done
      // (a bounded wait: on the renaming thread itself it would never end).
      for (int wait = 0; wait < 200 && entry.state.load() == 3; ++wait) {
        const timespec pause{0, 5'000'000};
        ::nanosleep(&pause, nullptr);
      }
      continue;
    }
    ::unlink(entry.path);
    if (fd < 0) continue;
    Say(fd, anyKept ? ", " : "Not written, left as they were: ");
    Say(fd, entry.target);
    anyKept = true;
  }
  if (fd < 0) return;
  if (anyKept) Say(fd, "\n");
  const long replaced = ReplacedCount.load();
  if (replaced == 0) {
    Say(fd, anyKept ? "No other file was written\n" : "No file was written\n");
    return;
  }
  Say(fd, "Written before the end: ");
  const long first = std::max(0L, replaced - ReplacedCapacity);
  const char* last = nullptr;
  for (long k = first; k < replaced; ++k) {
    const ReplacedFile& entry = Replaced[k % ReplacedCapacity];
    if (entry.state.load() != 2 || (last && SameText(last, entry.path))) continue;
    Say(fd, last ? ", " : "");
    Say(fd, entry.path);
    last = entry.path;
  }
  if (first > 0) {
    Say(fd, " and ");
    SayNumber(fd, first);
    Say(fd, " files before them");
  }
  Say(fd, "\n");
}

}  // namespace

void SetEndingNote(const char* line) noexcept { EndingNote.store(line); }

void AbandonReplacements(int fd) noexcept {
  AbandonAndTell(fd);
  const char* note = EndingNote.load();
  if (fd < 0 || note == nullptr) return;
  Say(fd, note);
  Say(fd, "\n");
}

int RegularInputProblem(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno != 0 ? errno : ENOENT;
  return S_ISREG(st.st_mode) ? 0 : NotRegularFileCode;
}

std::string FileErrorText(int code, std::string_view kind) {
  if (code == NotRegularFileCode) return "Not a regular file (a folder, a pipe or a device)";
  if (code == TooLargeFileCode)
    return "File too large: more than " + std::to_string(LargestUserFile) + " bytes, more than " + std::string(kind) +
           " can hold";
  if (code == ENAMETOOLONG)
    return std::string(std::strerror(code)) + " (at most " + std::to_string(FileNameLimit) + " characters in one name)";
  return std::strerror(code);
}

std::mutex& ChannelLockForFork() {
  static std::mutex lock;
  return lock;
}

Channel& CH(int unit) {
  // Channels are created on first use and live for the whole program, so a
  // returned reference stays valid. The readers and writers ask for their
  // channel at every line: the usual units are found without the lock.
  constexpr int Quick = 64;
  static std::array<std::atomic<Channel*>, Quick> quick{};
  const bool small = unit >= 0 && unit < Quick;
  if (small)
    if (Channel* c = quick[static_cast<std::size_t>(unit)].load(std::memory_order_acquire)) return *c;
  static std::map<int, std::unique_ptr<Channel>> channels;
  std::lock_guard<std::mutex> guard(ChannelLockForFork());
  auto& slot = channels[unit];
  if (!slot) slot = std::make_unique<Channel>();
  if (small) quick[static_cast<std::size_t>(unit)].store(slot.get(), std::memory_order_release);
  return *slot;
}

}  // namespace solvarion
