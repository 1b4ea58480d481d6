// The check's wire protocol: digests, frames and the refusal's text.
#include "case/check/protocol.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "case/case_text.h"

namespace solvarion::casecheck {

// Bytes short of a full eight wait in pending_ for the next call, so where the pieces are cut does
// not matter: 3 bytes and then 10 hash one word and leave 5 held.
void TextDigest::add(std::string_view bytes) {
  length_ += bytes.size();
  if (held_ > 0) {
    const std::size_t n = std::min(sizeof pending_ - held_, bytes.size());
    std::memcpy(pending_ + held_, bytes.data(), n);
    held_ += n;
    bytes.remove_prefix(n);
    // Still short of a word: going on would let the copy of the tail below overwrite the held
    // bytes.
    if (held_ < sizeof pending_) return;
    word(pending_);
    held_ = 0;
  }
  for (; bytes.size() >= sizeof pending_; bytes.remove_prefix(sizeof pending_)) word(bytes.data());
  std::memcpy(pending_, bytes.data(), bytes.size());
  held_ = bytes.size();
}

std::string TextDigest::text() const {
  // The padding goes into a copy, so more bytes can be added after the digest is asked for.
  TextDigest last = *this;
  if (held_ > 0) {
    // The last bytes, padded with zeros (the length tells them apart).
    std::memset(last.pending_ + held_, 0, sizeof pending_ - held_);
    last.word(last.pending_);
  }
  char out[MaxDigestText + 1];
  std::snprintf(out, sizeof out, "%zx-%016llx-%016llx", length_, static_cast<unsigned long long>(last.a_),
                static_cast<unsigned long long>(last.b_));
  return out;
}

void TextDigest::word(const char* eight) {
  std::uint64_t w = 0;
  std::memcpy(&w, eight, sizeof w);
  a_ = (a_ ^ w) * 0x9E3779B97F4A7C15ull;
  a_ ^= a_ >> 29;
  b_ = (b_ + w + 1) * 0xC2B2AE3D27D4EB4Full;
  b_ = (b_ << 31) | (b_ >> 33);
}

std::string FileDigest(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  TextDigest digest;
  // The last read usually falls short and fails the stream, yet its bytes count: hence the test of
  // gcount.
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) digest.add(std::string_view(buffer, static_cast<std::size_t>(in.gcount())));
  return digest.text();
}

std::string Frame(char kind, const std::string& text) {
  char length[LengthDigits + 1];
  // Zero-padded to a fixed width, so "hello" of kind R becomes "R000000000005hello".
  std::snprintf(length, sizeof length, "%0*zu", static_cast<int>(LengthDigits), text.size());
  return kind + std::string(length, LengthDigits) + text;
}

bool WriteAll(int fd, std::string_view text) {
  // A write may take only part of the text; the loop goes on from there, and an interrupted one is
  // tried again.
  for (std::size_t at = 0; at < text.size();) {
    const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

std::string EngineVerdict(const std::string& text, const std::string& line) {
  std::string message = casetext::Trimmed(text);
  // Done before the line is joined on, so an "&" in the line itself stays.
  std::replace(message.begin(), message.end(), '&', '\r');
  return message + '\0' + casetext::Trimmed(line);
}

bool RefusalText(std::string_view text) {
  const auto zero = text.find('\0');
  // An empty message is no refusal, but an empty line after the zero is allowed.
  if (zero == 0 || zero == std::string_view::npos) return false;
  return std::none_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(zero), [](char c) {
    // Unsigned, or bytes from 0x80 up could count as negative and be refused as control
    // characters.
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\r' && c != '\t') || u == 0x7f;
  });
}

}  // namespace solvarion::casecheck
