// Numbers in files other programs read (the graphics table, its sums).
#pragma once
#include <string>

namespace solvarion {

// VALUE as ESwidth.digits for a file other programs read: where that format
// would drop the exponent letter (a three-digit exponent: "1.0000+104"),
// ES(width+1).digitsE3 keeps it ("1.0000E+104"), one column wider.
std::string TableReal(double value, int width, int digits);

}  // namespace solvarion
