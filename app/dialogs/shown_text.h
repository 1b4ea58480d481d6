// How the program's byte texts are shown in the window. Case texts are
// Latin-1 bytes; paths are the file system's bytes, which the system names
// in UTF-8. A line is shown as UTF-8 where it holds UTF-8 sequences (a path
// with "études"), a byte no sequence explains escaped as \xNN beside them;
// a line without any UTF-8 sequence is shown as Latin-1 (a case's "µM").
// Nothing is changed in the text itself: files keep the bytes.
#pragma once
#include <QString>

#include <string_view>

namespace solvarion::ui {

QString ShownText(std::string_view bytes);

// A text in a field the user edits: shown as ShownText shows it, except
// that a line with a byte no UTF-8 sequence explains is shown as Latin-1
// (an escape could not be typed back). TypedBytes is the way back, in the
// case's encoding: in a case written in Latin-1 a line whose characters are
// all Latin-1 is stored as Latin-1, a line with one beyond (a typed arrow)
// as UTF-8, so nothing typed becomes "?" and the lists show the line as the
// field did; in any other case (UTF-8, or no byte beyond ASCII yet) every
// line is stored as UTF-8.
QString EditedText(std::string_view bytes);
std::string TypedBytes(const QString& text);

// Offsets between a byte text and its shown text (ShownText), for carets
// and selections: the character offset where byte AT of BYTES is shown, and
// the byte offset of the character at AT. An offset inside a character that
// takes several bytes or an escape that takes several characters falls to
// its start; one past the end gives the other's end.
qsizetype ShownOffset(std::string_view bytes, std::size_t at);
std::size_t ByteOffset(std::string_view bytes, qsizetype at);

}  // namespace solvarion::ui
