// Sequential text channels by unit number. Lines are bytes as they stand
// (no locale, no translation); a line ends with LF, a CR before it is
// dropped on reading. Write failures are remembered until the next open, so
// a report that could not be written completely is not closed as a success.
// Result files are written beside their name and renamed over it on close.
#include "engine/base/channels.h"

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
#include <unistd.h>

#include "engine/base/common.h"

namespace solvarion {

namespace {

namespace fs = std::filesystem;

// How many bytes a read skips between two looks at the stop request.
constexpr long StopCheckInterval = 1L << 16;
// A record longer than this is no text line (a device such as /dev/zero):
// the read ends there as if the file ended.
constexpr long RecordGiveUp = 16L << 20;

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
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the table is read in a signal handler");
struct PendingFile {
  std::atomic<int> state{0};
  char path[4096];
};
constexpr int PendingCapacity = 64;
PendingFile Pending[PendingCapacity];
std::atomic<bool> Abandoned{false};

// Enters PATH before its file is created; -1 when the table is full or the
// name too long (the file is then only removed by its channel).
int EnterPending(const std::string& path) {
  if (path.size() >= sizeof Pending[0].path) return -1;
  for (int i = 0; i < PendingCapacity; ++i) {
    int expected = 0;
    if (!Pending[i].state.compare_exchange_strong(expected, 1)) continue;
    std::memcpy(Pending[i].path, path.c_str(), path.size() + 1);
    Pending[i].state.store(2);
    return i;
  }
  return -1;
}

void LeavePending(int& slot) {
  if (slot >= 0) Pending[slot].state.store(0);
  slot = -1;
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
    const std::string name = "." + target.filename().string() + "." + std::to_string(::getpid()) + "-" +
                             std::to_string(serial++) + "-" + std::to_string(entropy() % 1000000u) + ".tmp";
    const fs::path candidate = folder / name;
    // Entered before it exists: a handler that ends the program between the
    // create and the entry would leave it behind.
    slot = EnterPending(candidate.string());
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

// Appends N characters at P to LINE. Not inlined: with N known to be short
// the compiler would copy with a string instruction that costs more to start
// than the library's copy of a whole line.
[[gnu::noinline]] void KeepChars(std::string& line, const char* p, std::size_t n) { line.append(p, n); }

}  // namespace

Channel::~Channel() {
  // A replaced file that was never closed keeps the old file: its temporary
  // file goes.
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  LeavePending(pendingSlot_);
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

bool Channel::open(const std::string& path, bool forReading) {
  close();
  failed_ = false;
  error_ = 0;
  if (forReading) {
    // Only a regular file is read: a FIFO or a device would block the open
    // or the reads beyond any stop request. The open itself never waits.
    path_ = path;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      const int code = S_ISDIR(st.st_mode) ? EISDIR : NotRegularFileCode;
      ::close(fd);
      errno = code;
      return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) ::close(fd);
    return adopt(f, path);
  }
  return adopt(std::fopen(path.c_str(), "wb"), path);
}

bool Channel::openReplacing(const std::string& path, ReplaceOptions options) {
  close();
  failed_ = false;
  error_ = 0;
  path_ = path;
  const fs::path target = options.followLink ? LinkTarget(path) : fs::path(path);
  struct stat old {};
  const bool exists = ::lstat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) {
    errno = EISDIR;
    return false;
  }
  // A device named as the file (a save file on /dev/null, say) is written
  // in place: it cannot be replaced. A link to one is replaced like any link.
  if (exists && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode))
    return adopt(std::fopen(target.c_str(), "wb"), path);
  // A file we may not write stays as it is, as if it were opened in place.
  if (exists && S_ISREG(old.st_mode) && ::access(target.c_str(), W_OK) != 0) return false;
  std::string temp;
  int slot = -1;
  const int fd = CreateTemporary(target, temp, slot);
  if (fd < 0) return false;
  if (options.keepMode && exists && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    const int code = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    LeavePending(slot);
    errno = code;
    return false;
  }
  pendingSlot_ = slot;
  tempPath_ = temp;
  replace_ = options;
  adopt(f, target.string());
  path_ = path;
  replaceTarget_ = target.string();
  return true;
}

bool Channel::openScratch() {
  close();
  failed_ = false;
  error_ = 0;
  return adopt(std::tmpfile(), std::string());
}

bool Channel::openAppend(const std::string& path) {
  close();
  failed_ = false;
  error_ = 0;
  path_ = path;
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  std::FILE* f = ::fdopen(fd, "ab");
  if (!f) {
    ::close(fd);
    return false;
  }
  return adopt(f, path);
}

void Channel::noteFailure() {
  if (error_ == 0) error_ = errno != 0 ? errno : EIO;
  failed_ = true;
}

bool Channel::close() {
  if (!fp_) return true;
  errno = 0;
  bool ok = std::fflush(fp_) == 0 && !std::ferror(fp_);
  if (!ok) noteFailure();
  std::FILE* f = holder_.release();
  fp_ = nullptr;
  if (ok && !tempPath_.empty() && replace_.durable && ::fsync(::fileno(f)) != 0) {
    ok = false;
    noteFailure();
  }
  if (std::fclose(f) != 0) {
    ok = false;
    noteFailure();
  }
  if (!tempPath_.empty()) {
    const std::string temp = std::exchange(tempPath_, std::string());
    // Only a completely written file replaces the old one.
    if (ok && std::rename(temp.c_str(), replaceTarget_.c_str()) != 0) {
      ok = false;
      noteFailure();
    }
    if (!ok) ::unlink(temp.c_str());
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
  }
  if (!ok) failed_ = true;
  return !failed_;
}

bool Channel::readLine(std::string& line) {
  line.clear();
  interrupted_ = false;
  recordLength_ = 0;
  if (!fp_) return false;
  int c = EOF;
  bool any = false;
  long sinceCheck = 0, length = 0;
  // Counts N more characters of the record (N >= 1; the last of them the
  // only one that may cross a limit): false when the read must end there.
  auto count = [&](long n) {
    length += n;
    sinceCheck += n;
    // An endless record (a device, a huge line) must not keep the run from
    // stopping, nor go on for ever.
    if (length > RecordGiveUp) {
      interrupted_ = true;
      return false;
    }
    if (sinceCheck >= StopCheckInterval) {
      sinceCheck = 0;
      if (RunStopRequested()) {
        interrupted_ = true;
        return false;
      }
    }
    return true;
  };
  // One thread reads a channel at a time: no stream lock per character.
  while (true) {
#ifdef __GLIBC__
    // The characters the stream has buffered are taken up to the line end
    // at once (the buffer pointers getc_unlocked itself advances).
    const char* p = fp_->_IO_read_ptr;
    const char* end = fp_->_IO_read_end;
    if (p < end) {
      any = true;
      const char* newline = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      long n = (newline ? newline : end) - p;
      // Never past the character at which a limit ends the read.
      n = std::min({n, RecordGiveUp + 1 - length, StopCheckInterval - sinceCheck});
      if (line.size() < RecordLimit) KeepChars(line, p, std::min(static_cast<std::size_t>(n), RecordLimit - line.size()));
      fp_->_IO_read_ptr += n;
      if (n > 0 && !count(n)) return false;
      if (newline && p + n == newline) {
        ++fp_->_IO_read_ptr;
        c = '\n';
        break;
      }
      continue;
    }
#endif
    if ((c = ::getc_unlocked(fp_)) == EOF) break;
    any = true;
    if (c == '\n') break;
    if (line.size() < RecordLimit) line += static_cast<char>(c);
    if (!count(1)) return false;
  }
  if (!any) return false;
  recordLength_ = static_cast<std::size_t>(length);
  if (atStart_) {
    atStart_ = false;
    if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      line.erase(0, 3);
      recordLength_ -= 3;
    }
  }
  if (c == '\n' && !line.empty() && line.back() == '\r') {
    line.pop_back();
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
  for (const std::string& record : FormatRecords(format, items))
    ok = writeLine(record) && ok;
  return ok;
}

void AbandonReplacements() noexcept {
  Abandoned.store(true);
  for (auto& entry : Pending)
    if (entry.state.load() == 2) ::unlink(entry.path);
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
  static std::mutex lock;
  static std::map<int, std::unique_ptr<Channel>> channels;
  std::lock_guard<std::mutex> guard(lock);
  auto& slot = channels[unit];
  if (!slot) slot = std::make_unique<Channel>();
  if (small) quick[static_cast<std::size_t>(unit)].store(slot.get(), std::memory_order_release);
  return *slot;
}

}  // namespace solvarion
