// Formatted output in edit-descriptor notation, as every report line of the
// engine is specified: nX, Tn, TLn, TRn, A, Aw, Iw, Iw.m, Fw.d, ESw.d, Ew.d,
// Lw, "/", quoted texts, n(...) and format reversion. The output matches the
// descriptors character for character, asterisks for values that do not fit.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace solvarion {

// One item of an output list.
using FArg = std::variant<std::int64_t, double, std::string, bool>;

struct FItem {
  FArg v;
  FItem(int x) : v(static_cast<std::int64_t>(x)) {}
  FItem(long x) : v(static_cast<std::int64_t>(x)) {}
  FItem(long long x) : v(static_cast<std::int64_t>(x)) {}
  FItem(unsigned x) : v(static_cast<std::int64_t>(x)) {}
  FItem(unsigned long x) : v(static_cast<std::int64_t>(x)) {}
  FItem(unsigned long long x) : v(static_cast<std::int64_t>(x)) {}
  FItem(char c) : v(std::string(1, c)) {}  // a one-character text, as for A1
  FItem(double x) : v(x) {}
  FItem(bool x) : v(x) {}
  FItem(const char* s) : v(std::string(s)) {}
  FItem(std::string s) : v(std::move(s)) {}
  FItem(std::string_view s) : v(std::string(s)) {}
};

// Descriptors: nX, Tn, TLn, TRn, A, Aw, Iw, Iw.m, Fw.d, Ew.d[Ee], ESw.d[Ee],
// ENw.d[Ee], Dw.d, Gw.d, Lw, kP, S/SP/SS, BN/BZ (ignored), ":", "/", nH...,
// '...' and "..." texts (doubled quotes), n(...) groups; blanks outside texts
// and commas between descriptors are optional. Descriptor letters may be in
// either case. Real descriptors also take integer items (widened).
//
// What an E, ES, EN, D or G field without its own exponent width ("ES11.4",
// not "ES12.4E3") writes for a number of three exponent digits: AsFormat
// gives the letter way to the third digit ("1.0000+104"); Kept writes the
// field one column wider with its letter ("1.0000E+104"), as every number a
// user reads is written (reports, tables, job files, messages).
enum class ExponentLetter { AsFormat, Kept };

// Formats the items with FORMAT (with or without its outer parentheses) and
// returns the records (lines) produced, without line ends. Throws
// std::invalid_argument for a malformed format or an item of the wrong kind.
std::vector<std::string> FormatRecords(std::string_view format, const std::vector<FItem>& items,
                                       ExponentLetter letter = ExponentLetter::AsFormat);
std::vector<std::string> FormatRecords(std::string_view format, std::initializer_list<FItem> items);

// The records joined into one text, records separated by '\n'
// (convenient for one-record formats: the single line).
std::string Fmt(std::string_view format, std::initializer_list<FItem> items = {});
std::string Fmt(std::string_view format, const std::vector<FItem>& items);
// Fmt with ExponentLetter::Kept: the text of a user's file or message.
std::string FmtKeepingLetter(std::string_view format, std::initializer_list<FItem> items = {});
std::string FmtKeepingLetter(std::string_view format, const std::vector<FItem>& items);

// Reads one real with an "Fw.0"-style read of the whole text the way the
// engine's number reader does: blanks ignored, exponent with E, D, or a
// bare sign ("1.5-3" = 1.5E-3). Returns false when TEXT is not a number,
// among them a text whose mantissa has no digit ("", ".", "-", ".E5").
bool ReadFortranReal(std::string_view text, double& value);
// Reads one integer (Iw); blanks ignored; false when TEXT is not an integer.
bool ReadFortranInt(std::string_view text, long long& value);

}  // namespace solvarion
