// Byte texts shown in the window: UTF-8 where they hold it, else Latin-1.
#include "app/dialogs/shown_text.h"

#include <cstdio>

namespace solvarion::ui {

namespace {

// The length of the UTF-8 sequence at the start of S (0: none). Overlong
// forms, surrogates and code points past U+10FFFF are no sequence.
std::size_t SequenceAt(std::string_view s) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const auto tail = [&](std::size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
  const unsigned char c = b(0);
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
    if (c == 0xF4 && b(1) >= 0x90) return 0;
    return 4;
  }
  return 0;
}

// One line of a text.
QString ShownLine(std::string_view bytes) {
  bool utf8 = false, stray = false;
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
    } else if (const std::size_t n = SequenceAt(bytes.substr(i))) {
      utf8 = true;
      i += n;
    } else {
      stray = true;
      ++i;
    }
  }
  if (!utf8) return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  if (!stray) return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QString shown;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t n = static_cast<unsigned char>(bytes[i]) < 0x80 ? 1 : SequenceAt(bytes.substr(i));
    if (n > 0) {
      shown += QString::fromUtf8(bytes.data() + i, static_cast<qsizetype>(n));
      i += n;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(bytes[i]));
      shown += QLatin1String(escaped);
      ++i;
    }
  }
  return shown;
}

}  // namespace

QString ShownText(std::string_view bytes) {
  // Each line on its own: a report's path line and its case's Latin-1 lines.
  QString shown;
  for (std::size_t from = 0;;) {
    const std::size_t end = bytes.find('\n', from);
    shown += ShownLine(bytes.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
    if (end == std::string_view::npos) return shown;
    shown += QLatin1Char('\n');
    from = end + 1;
  }
}

}  // namespace solvarion::ui
