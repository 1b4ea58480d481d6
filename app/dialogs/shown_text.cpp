// Byte texts shown in the window: UTF-8 where they hold it, else Latin-1.
#include "app/dialogs/shown_text.h"

#include <QStringList>

#include <algorithm>
#include <cstdio>

#include "case/utf8_text.h"

namespace solvarion::ui {

namespace {

std::size_t SequenceAt(std::string_view s) { return Utf8SequenceAt(s); }

bool Ascii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// What a line holds: UTF-8 sequences, and bytes no sequence explains.
struct LineKind {
  bool utf8 = false, stray = false;
};
LineKind KindOf(std::string_view line) {
  LineKind kind;
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t n = Ascii(line[i]) ? 1 : SequenceAt(line.substr(i));
    if (n > 1) kind.utf8 = true;
    if (n == 0) kind.stray = true;
    i += n > 0 ? n : 1;
  }
  return kind;
}

// One piece of a shown line: BYTES bytes of the text shown as CHARS
// characters (UTF-16 units, as QString counts them).
struct Piece {
  std::size_t bytes;
  qsizetype chars;
};

// The piece at the start of REST in a line of the given kind: a Latin-1 line
// shows every byte as one character; a UTF-8 line shows a sequence as one
// character (two past U+FFFF) and a stray byte as its four-character \xNN.
Piece PieceAt(std::string_view rest, LineKind kind) {
  if (!kind.utf8 || Ascii(rest[0])) return {1, 1};
  const std::size_t n = SequenceAt(rest);
  if (n == 0) return {1, 4};
  return {n, n == 4 ? 2 : 1};
}

// Walks the pieces of TEXT line by line (a line feed is a piece of its own),
// calling VISIT(byte offset, character offset, piece) until it returns true.
template <class Visit>
void Walk(std::string_view text, Visit visit) {
  std::size_t byte = 0;
  qsizetype chars = 0;
  for (;;) {
    const std::size_t end = std::min(text.find('\n', byte), text.size());
    const std::string_view line = text.substr(byte, end - byte);
    const LineKind kind = KindOf(line);
    for (std::size_t i = 0; i < line.size();) {
      const Piece p = PieceAt(line.substr(i), kind);
      if (visit(byte + i, chars, p)) return;
      i += p.bytes;
      chars += p.chars;
    }
    if (end == text.size() || visit(end, chars, Piece{1, 1})) return;
    byte = end + 1;
    chars += 1;
  }
}

// One line of a text.
QString ShownLine(std::string_view bytes) {
  const LineKind kind = KindOf(bytes);
  if (!kind.utf8) return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  if (!kind.stray) return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QString shown;
  for (std::size_t i = 0; i < bytes.size();) {
    const Piece p = PieceAt(bytes.substr(i), kind);
    if (p.chars == 4) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(bytes[i]));
      shown += QLatin1String(escaped);
    } else {
      shown += QString::fromUtf8(bytes.data() + i, static_cast<qsizetype>(p.bytes));
    }
    i += p.bytes;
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

QString EditedText(std::string_view bytes) {
  QString shown;
  for (std::size_t from = 0;;) {
    const std::size_t end = bytes.find('\n', from);
    const std::string_view line =
        bytes.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
    const LineKind kind = KindOf(line);
    shown += kind.utf8 && !kind.stray ? QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()))
                                      : QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
    if (end == std::string_view::npos) return shown;
    shown += QLatin1Char('\n');
    from = end + 1;
  }
}

std::string TypedBytes(const QString& text) {
  std::string bytes;
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    // One file, one encoding: Latin-1 only in a case written so.
    const bool latin1 = CaseEncoding == TextEncoding::Latin1 &&
                        std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() <= 0xFF; });
    bytes += (latin1 ? line.toLatin1() : line.toUtf8()).toStdString();
    if (i + 1 < lines.size()) bytes += '\n';
  }
  return bytes;
}

qsizetype ShownOffset(std::string_view bytes, std::size_t at) {
  qsizetype offset = 0;
  Walk(bytes, [&](std::size_t byte, qsizetype chars, Piece p) {
    if (byte + p.bytes > at) return true;
    offset = chars + p.chars;
    return false;
  });
  return offset;
}

std::size_t ByteOffset(std::string_view bytes, qsizetype at) {
  std::size_t offset = 0;
  Walk(bytes, [&](std::size_t byte, qsizetype chars, Piece p) {
    if (chars + p.chars > at) return true;
    offset = byte + p.bytes;
    return false;
  });
  return offset;
}

}  // namespace solvarion::ui
