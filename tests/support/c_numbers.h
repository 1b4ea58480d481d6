// Numbers a test writes into case texts or reads back from reports, in the
// "C" convention whatever the locale: the tests run once more under a
// decimal-comma locale (.ci/run), where printf and strtod use a comma.
#pragma once
#include <cctype>
#include <charconv>
#include <limits>
#include <string>
#include <string_view>

namespace ctest {

// The number at the start of TEXT (leading blanks skipped); NaN when none.
inline double CNumber(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double v = std::numeric_limits<double>::quiet_NaN();
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

// VALUE as printf's "%.<digits>E" writes it in the "C" locale.
inline std::string CScientific(double value, int digits) {
  char buf[64];
  const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, digits).ptr;
  std::string s(buf, end);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace ctest
