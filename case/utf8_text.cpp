// UTF-8 sequences in byte texts.
#include "case/utf8_text.h"

#include <algorithm>

namespace solvarion {

// Sorts byte texts into ASCII, UTF-8 or Latin-1 and cuts them between characters. Utf8SequenceAt
// judges one position; LeftWhole looks back from a cut with it, and WrittenInUtf8 walks forward
// with it. It gives 0 for ASCII too, so both test for ASCII first.
TextEncoding CaseEncoding = TextEncoding::Ascii;

std::size_t Utf8SequenceAt(std::string_view s) {
  if (s.empty()) return 0;
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const auto tail = [&](std::size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
  const unsigned char c = b(0);
  // C0 and C1 could only begin overlong forms, so the range starts at C2.
  if (c >= 0xC2 && c <= 0xDF) return tail(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!tail(1) || !tail(2)) return 0;
    if (c == 0xE0 && b(1) < 0xA0) return 0;  // overlong
    if (c == 0xED && b(1) >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!tail(1) || !tail(2) || !tail(3)) return 0;
    if (c == 0xF0 && b(1) < 0x90) return 0;
    // F4 90 and up would pass U+10FFFF.
    if (c == 0xF4 && b(1) >= 0x90) return 0;
    return 4;
  }
  return 0;
}

std::string LeftWhole(std::string_view text, std::size_t n) {
  if (n >= text.size()) return std::string(text);
  std::size_t cut = n;
  // A sequence has at most four bytes, so one split at N starts at most three before it.
  for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
    const std::size_t at = n - back;
    if (static_cast<unsigned char>(text[at]) < 0x80) break;
    // A tail byte gives 0 and the search goes on back; "a" C3 A9 with N = 2 finds 1 + 2 > 2 and is
    // cut to "a".
    if (at + Utf8SequenceAt(text.substr(at)) > n) {
      cut = at;
      break;
    }
  }
  return std::string(text.substr(0, cut));
}

bool WrittenInUtf8(std::string_view text) {
  bool sequence = false;
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t n = Utf8SequenceAt(text.substr(i));
    if (n == 0) return false;
    sequence = true;
    i += n;
  }
  return sequence;
}

TextEncoding EncodingOf(std::string_view text) {
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return TextEncoding::Ascii;
  // One byte outside a sequence makes the whole text Latin-1.
  return WrittenInUtf8(text) ? TextEncoding::Utf8 : TextEncoding::Latin1;
}

}  // namespace solvarion
