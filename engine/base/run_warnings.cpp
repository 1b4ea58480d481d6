/*
 * Writes a warning to the report, one record per "&"-separated piece, and keeps a one-line copy in
 * an unlocked list that the next take empties.
 */
#include "engine/base/run_warnings.h"

#include <algorithm>
#include <utility>

#include "engine/base/channels.h"

namespace solvarion {

namespace {
// Written and taken on the worker thread only.
std::vector<std::string> RunWarnings;
}  // namespace

void RUNWARNING(std::string_view text) {
  std::string rest(text);
  Channel& report = CH(OUTPUT);
  // "A&B" writes "A" here and leaves "B" for the write below.
  for (std::size_t amp; (amp = rest.find('&')) != std::string::npos; rest.erase(0, amp + 1))
    report.write("(1X,A)", {rest.substr(0, amp)});
  report.write("(1X,A)", {rest});
  std::string line(text);
  std::replace(line.begin(), line.end(), '&', ' ');
  RunWarnings.push_back(std::move(line));
}

std::vector<std::string> TakeRunWarnings() { return std::exchange(RunWarnings, {}); }

}  // namespace solvarion
