// Writing the files the user named, all through one routine, and the
// reason of a failure for the message that names the file.
#include "engine/base/user_files.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace solvarion {

namespace {

// The error number of the last write on this thread (0: it succeeded), or
// the reason a write was refused before any file was touched.
thread_local int LastError = 0;
thread_local std::string RefusedBecause;

// Notes how a write ended: OK, or the error of CHANNEL (else of errno).
bool Ended(bool ok, const Channel& channel, int fallback = 0) {
  LastError = ok ? 0 : channel.error() != 0 ? channel.error() : fallback != 0 ? fallback : EIO;
  RefusedBecause.clear();
  return ok;
}

bool WriteLines(Channel& out, bool opened, const std::vector<std::string>& lines) {
  if (!opened) return Ended(false, out, errno);
  bool ok = true;
  for (const auto& l : lines) ok = out.writeLine(l) && ok;
  ok = out.close() && ok;
  return Ended(ok, out);
}

}  // namespace

bool OpenUserFile(Channel& channel, const std::string& path) { return channel.openReplacing(path, UserFileOptions); }

bool WriteUserFile(const std::string& path, const std::vector<std::string>& lines) {
  Channel out;
  const bool opened = OpenUserFile(out, path);
  return WriteLines(out, opened, lines);
}

bool WriteFreshFile(const std::string& path, const std::vector<std::string>& lines) {
  Channel out;
  const bool opened = out.openReplacing(path);
  return WriteLines(out, opened, lines);
}

bool WriteWorkingCopy(const std::string& path, const std::vector<std::string>& lines) {
  Channel out;
  const bool opened = out.openReplacing(path, {.result = false});
  return WriteLines(out, opened, lines);
}

bool AppendLines(const std::string& path, const std::vector<std::string>& lines) {
  Channel out;
  const bool opened = out.openAppend(path, Channel::Appending::WholeOrNothing);
  return WriteLines(out, opened, lines);
}

bool WriteUserFileBytes(const std::string& path, std::string_view bytes) {
  Channel out;
  if (!OpenUserFile(out, path)) return Ended(false, out, errno);
  errno = 0;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out.stream()) == bytes.size();
  const int code = errno;
  // A failed write is never put in place: the channel's end removes it.
  if (!written) return Ended(false, out, code);
  return Ended(out.close(), out);
}

bool CopyToUserFile(const std::string& source, const std::string& path) {
  Channel in, out;
  if (!in.open(source, true) || !OpenUserFile(out, path)) return Ended(false, out, errno);
  std::array<char, 1 << 16> buffer{};
  bool ok = true;
  errno = 0;
  for (std::size_t n; ok && (n = std::fread(buffer.data(), 1, buffer.size(), in.stream())) > 0;)
    ok = std::fwrite(buffer.data(), 1, n, out.stream()) == n;
  ok = ok && !std::ferror(in.stream());
  const int code = errno;
  // A failed copy is never put in place: the channel's end removes it.
  if (!ok) return Ended(false, out, code);
  return Ended(out.close(), out);
}

bool RefuseWrite(const std::string& reason) {
  LastError = 0;
  RefusedBecause = reason;
  return false;
}

std::string LastWriteFailure() {
  if (!RefusedBecause.empty()) return RefusedBecause;
  return LastError == 0 ? std::string() : FileErrorText(LastError);
}

std::string WithWriteFailure(const std::string& message) {
  const std::string reason = LastWriteFailure();
  return reason.empty() ? message : message + "\r" + reason;
}

}  // namespace solvarion
