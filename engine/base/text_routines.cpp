// Text routines on byte texts. The engine's texts are std::string without
// their blank padding, so "less trailing blanks" is Trim() and a text of a
// given declared length is the string as it stands.
#include "engine/base/text_routines.h"

#include <algorithm>
#include <array>
#include <climits>

#include "engine/base/common.h"
#include "engine/base/fortran_format.h"

namespace solvarion {
namespace {

std::string TrimView(std::string_view s) {
  auto n = s.find_last_not_of(' ');
  return n == std::string_view::npos ? std::string() : std::string(s.substr(0, n + 1));
}

// TEXT without its trailing blanks, as a view.
std::string_view TrimmedView(std::string_view s) {
  const auto n = s.find_last_not_of(' ');
  return n == std::string_view::npos ? std::string_view() : s.substr(0, n + 1);
}

bool IsBlankText(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

bool InSet(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// Split position of HEAD and TAIL (npos when there is none). The set is
// turned into a table once, so a long text costs one look-up per character.
std::size_t SplitPosition(std::string_view text, int mode, std::string_view delim) {
  std::array<bool, 256> in{};
  for (char c : delim) in[static_cast<unsigned char>(c)] = true;
  const bool wanted = mode == 0;
  for (std::size_t k = 0; k < text.size(); ++k)
    if (in[static_cast<unsigned char>(text[k])] == wanted) return k;
  return std::string_view::npos;
}

// Sign rules shared by the number readers.
int SignCheck(double v, int mode) {
  if (v > 0.0) return 0;
  if (v == 0.0) return mode >= SIGN_NONNEGATIVE ? 0 : -1;
  return mode == SIGN_ANY ? 0 : -1;
}

// A Latin-1 character as CAPS turns it: a-z and the accented small letters
// (224..254) to their capitals.
unsigned char Capital(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 224 && c <= 254) ? static_cast<unsigned char>(c - 32) : c;
}

// The read formats "(F**.0)" and "(I**)" take a two-digit width.
constexpr std::size_t MaxReadWidth = 99;

}  // namespace

void CAPS(std::string& text) {
  for (char& ch : text) ch = static_cast<char>(Capital(static_cast<unsigned char>(ch)));
}

void LOWCASE(std::string& text) {
  for (char& ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 192 && c <= 222)) ch = static_cast<char>(c + 32);
  }
}

std::string CAPS_COPY(std::string_view text) {
  std::string s(text);
  CAPS(s);
  return s;
}

bool CEQUAL(std::string_view text, std::string_view key) {
  // Character by character as CAPS turns them (no copy: the readers ask this
  // of every line); a shorter text compares as blank-padded.
  for (std::size_t k = 0; k < key.size(); ++k) {
    const unsigned char c = k < text.size() ? Capital(static_cast<unsigned char>(text[k])) : ' ';
    if (static_cast<char>(c) != key[k]) return false;
  }
  return true;
}

// Both squeeze into a buffer sized once and cut to what was kept: every
// line of a case passes through them, several times.
std::string COMPRESS(std::string_view in) {
  std::string out(in.size(), '\0');
  // Every character written, the pointer moved past the kept ones: no
  // branch a character, and the buffer's address held in a register.
  char* const first = out.data();
  char* at = first;
  for (const char c : in) {
    *at = c;
    at += c != ' ' && c != '\t';
  }
  out.resize(static_cast<std::size_t>(at - first));
  return out;
}

std::string COMPRESS_HEAD(std::string_view in, std::size_t n) {
  std::string out(std::min(in.size(), n), '\0');
  std::size_t kept = 0;
  for (std::size_t k = 0; k < in.size() && kept < out.size(); ++k)
    if (in[k] != ' ' && in[k] != '\t') out[kept++] = in[k];
  out.resize(kept);
  return out;
}

bool SQUEEZED_KEY(std::string_view text, std::string_view key) {
  std::size_t k = 0;
  for (std::size_t i = 0; i < text.size() && k < key.size(); ++i) {
    if (text[i] == ' ' || text[i] == '\t') continue;
    if (static_cast<char>(Capital(static_cast<unsigned char>(text[i]))) != key[k]) return false;
    ++k;
  }
  return k == key.size();
}

std::string HEAD(std::string_view text, int mode, std::string_view delim) {
  std::size_t p = SplitPosition(text, mode, delim);
  return std::string(p == std::string_view::npos ? text : text.substr(0, p));
}

std::string TAIL(std::string_view text, int mode, std::string_view delim) {
  std::size_t p = SplitPosition(text, mode, delim);
  return p == std::string_view::npos ? std::string() : std::string(text.substr(p));
}

std::string TAIL(std::string_view text, std::string_view delim) { return TAIL(text, 0, delim); }

double DECIMAL(std::string_view text, int mode, int& ierr) {
  ierr = 1;
  if (!text.empty() && (text[0] == 'E' || text[0] == 'e')) return 0.0;
  if (text.find(',') != std::string_view::npos) return 0.0;
  // A blank text is no number either: a value left out of a line is
  // refused, not run as 0 (a caller for which a blank means 0 says so).
  double value = 0.0;
  const std::string_view field = TrimmedView(text);
  if (field.size() > MaxReadWidth) return 0.0;
  if (!ReadFortranReal(field, value)) return 0.0;
  ierr = SignCheck(value, mode);
  return value;
}

int INTVALUE(std::string_view text, int mode, int& ierr) {
  ierr = 1;
  long long value = 0;
  if (!IsBlankText(text)) {
    const std::string_view field = TrimmedView(text);
    if (field.size() > MaxReadWidth) return 0;
    if (!ReadFortranInt(field, value) || value < INT_MIN || value > INT_MAX) return 0;
  }
  ierr = SignCheck(static_cast<double>(value), mode);
  return static_cast<int>(value);
}

void CONCA(std::string& a, std::string_view b, std::size_t capacity) {
  std::string left = TrimView(a);
  std::string right = TrimView(b);
  if (left.size() + right.size() > capacity) {
    a = "&";
    return;
  }
  a = left + right;
}

void DROP(int n, std::string& text, int& pos) {
  if (n <= 0) return;
  std::size_t k = static_cast<std::size_t>(n);
  text = k >= text.size() ? std::string() : text.substr(k);
  pos += n;
}

void BLKSUB(std::string& text) { std::replace(text.begin(), text.end(), '#', ' '); }

int NCHAR(std::string_view text, char c) {
  return static_cast<int>(std::count(text.begin(), text.end(), c));
}

void SPACING(std::string& text, std::string_view set) {
  // A line holds at most LineLength characters: what an inserted blank
  // pushes beyond that is lost, as in the fixed-length line.
  const std::size_t length = std::max(text.size(), static_cast<std::size_t>(LineLength));
  for (std::size_t k = 0; k + 1 < length && k < static_cast<std::size_t>(LineLength) - 1; ++k) {
    if (k >= text.size() || IsBlankText(std::string_view(text).substr(k))) break;
    if (InSet(text[k], set) && k + 1 < text.size() && text[k + 1] != ' ') {
      text.insert(k + 1, 1, ' ');
      if (text.size() > length) text.pop_back();
    }
  }
}

void REPLACE(std::string& text, std::string_view from, std::string_view to) {
  // One pass: the same result as searching from the front again after each
  // replacement, but it ends also when TO holds characters of FROM.
  for (char& c : text) {
    std::size_t j = from.find(c);
    if (j != std::string_view::npos) c = j < to.size() ? to[j] : ' ';
  }
}

}  // namespace solvarion
