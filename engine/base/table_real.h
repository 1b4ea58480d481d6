// Numbers in files other programs read (the graphics table, its sums), and
// the digits a column of times needs.
#pragma once
#include <span>
#include <string>
#include <string_view>

namespace solvarion {

// VALUE as ESwidth.digits for a file other programs read: where that format
// would drop the exponent letter (a three-digit exponent: "1.0000+104"),
// ES(width+1).digitsE3 keeps it ("1.0000E+104"), one column wider.
std::string TableReal(double value, int width, int digits);
// VALUE written with FORMAT (one real, an E or ES edit descriptor or any
// other), with the exponent letter kept as TableReal keeps it: where the
// E/ESw.d descriptor would drop it, E/ES(w+1).dE3 takes its place. Numbers
// on graphs and their read-outs are written by it ("2.0E+150", never "2.0+150").
std::string RealWithExponentLetter(std::string_view format, double value);

// The digits after the point (LEAST at least, 16 at most) that a column
// of the times TIMES needs so that every two rows of different times
// differ in it: a 100 us run from 3600 s needs more than 4. The one rule of
// every table of times (the graphics table, the report's tables, the job's).
int TimeColumnDigits(std::span<const double> times, int least = 4);

// The digits after the point (LEAST at least) that show the times of a run
// from FROM to TO true to a ten-thousandth of its span: a run of 10 us from
// 3600.00004 s reads 3.600000040E+03 to 3.600000050E+03, never a start and
// an end a whole digit apart.
int RunSpanDigits(double from, double to, int least = 4);

// The digits after the point (LEAST at least) with which TIME, written in
// ES form, reads back as the same number.
int ExactTimeDigits(double time, int least);

}  // namespace solvarion
