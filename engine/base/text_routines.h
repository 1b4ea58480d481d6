// Text routines of the engine, used by every reader and editor. Texts are
// bytes (Latin-1); letter case follows these routines, never the locale.
#pragma once
#include <string>
#include <string_view>

namespace solvarion {

void CAPS(std::string& text);
void LOWCASE(std::string& text);
std::string CAPS_COPY(std::string_view text);
// True when TEXT begins with KEY (written in capitals), case of TEXT ignored.
bool CEQUAL(std::string_view text, std::string_view key);
// TEXT with every blank and tab removed.
std::string COMPRESS(std::string_view in);
// The first N characters of COMPRESS(IN) (a look at how a line begins,
// without squeezing all of it).
std::string COMPRESS_HEAD(std::string_view in, std::size_t n);
// True when the first KEY.size() characters of COMPRESS(TEXT), turned to
// capitals as CAPS turns them, are KEY (false when it is shorter): a look
// at how a squeezed line begins without a copy of it.
bool SQUEEZED_KEY(std::string_view text, std::string_view key);
// MODE 0: the part before the first character of DELIM;
// MODE != 0: the leading run made of characters of DELIM.
std::string HEAD(std::string_view text, int mode, std::string_view delim);
// From the editors: the text from (after) the first character of DELIM on.
std::string TAIL(std::string_view text, std::string_view delim);
// MODE 0: TEXT from the first character that is in DELIM on (that character
// included); MODE != 0: from the first character not in DELIM on. Blank
// (empty) when there is no such character. HEAD + TAIL = TEXT.
std::string TAIL(std::string_view text, int mode, std::string_view delim);
// Sign modes of DECIMAL and INTVALUE.
enum SignMode : int { SIGN_POSITIVE = 1, SIGN_NONNEGATIVE = 2, SIGN_ANY = 3 };
// Reads a real; IERR 0 valid, 1 not a number (a blank text, or one whose
// mantissa has no digit, among them), -1 sign not allowed.
double DECIMAL(std::string_view text, int mode, int& ierr);
int INTVALUE(std::string_view text, int mode, int& ierr);
// Appends B to A (trailing blanks of both dropped), or sets A to "&" when
// the result would not fit into CAPACITY characters.
void CONCA(std::string& a, std::string_view b, std::size_t capacity = 1023);
void DROP(int n, std::string& text, int& pos);
void BLKSUB(std::string& text);
int NCHAR(std::string_view text, char c);
void SPACING(std::string& text, std::string_view set);
// Every character of FROM in TEXT becomes the character at the same position
// of TO (a blank where TO is shorter); each position is replaced once.
void REPLACE(std::string& text, std::string_view from, std::string_view to);

}  // namespace solvarion
