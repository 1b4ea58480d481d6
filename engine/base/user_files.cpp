// Writing the files the user named, all through one routine.
#include "engine/base/user_files.h"

#include <array>
#include <cstdio>

namespace solvarion {

bool OpenUserFile(Channel& channel, const std::string& path) { return channel.openReplacing(path, UserFileOptions); }

bool WriteUserFile(const std::string& path, const std::vector<std::string>& lines) {
  Channel out;
  if (!OpenUserFile(out, path)) return false;
  bool ok = true;
  for (const auto& l : lines) ok = out.writeLine(l) && ok;
  return out.close() && ok;
}

bool CopyToUserFile(const std::string& source, const std::string& path) {
  Channel in, out;
  if (!in.open(source, true) || !OpenUserFile(out, path)) return false;
  std::array<char, 1 << 16> buffer{};
  bool ok = true;
  for (std::size_t n; ok && (n = std::fread(buffer.data(), 1, buffer.size(), in.stream())) > 0;)
    ok = std::fwrite(buffer.data(), 1, n, out.stream()) == n;
  ok = ok && !std::ferror(in.stream());
  // A failed copy is never put in place: the channel's end removes it.
  return ok && out.close();
}

}  // namespace solvarion
