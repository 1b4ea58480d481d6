// UTF-8 in the case's byte texts: where a sequence is, where a text may be
// cut, and whether a file was written in UTF-8 (Qt-free).
#pragma once
#include <string>
#include <string_view>

namespace solvarion {

// The length of the UTF-8 sequence at the start of S of more than one byte
// (0: none there). Overlong forms, surrogates and code points past
// U+10FFFF are no sequence.
std::size_t Utf8SequenceAt(std::string_view s);
// The first N bytes of TEXT, fewer where byte N would split a UTF-8
// sequence: a text cut for a place of N bytes keeps whole characters.
std::string LeftWhole(std::string_view text, std::size_t n);
// True when TEXT holds a UTF-8 sequence and no byte outside one (beyond
// ASCII): a text written in UTF-8.
bool WrittenInUtf8(std::string_view text);

// How a text's bytes beyond ASCII are written: none yet, UTF-8 sequences
// alone, or single bytes (Latin-1).
enum class TextEncoding : unsigned char { Ascii, Utf8, Latin1 };
TextEncoding EncodingOf(std::string_view text);

// The encoding of the case file read, which what is typed into it follows:
// a case written in Latin-1 takes Latin-1 where it can, any other (a new
// case too) UTF-8, the desktop's own.
extern TextEncoding CaseEncoding;

}  // namespace solvarion
