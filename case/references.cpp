// The references between the lines of the case, found by their text.
#include "case/references.h"

#include <cctype>

#include "case/case_document.h"
#include "case/named_lists.h"
#include "case/tables/table_store.h"
#include "engine/base/common.h"

namespace solvarion {

namespace {

// An underscore counts as part of a name. The cast matters because std::isalnum is undefined for a
// negative char.
bool Alnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }
// Raises only a to z and leaves other bytes alone, so positions found in raised text fit the
// original.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The part of a line before its comment.
std::string Body(const std::string& line) {
  // A "!" in the very first column is stepped over, not taken as the comment's start: "!RE3: A !
  // note" gives "RE3: A ". With a blank before it, the "!" does start the comment and only the
  // blank is returned.
  const std::size_t from = !line.empty() && line[0] == '!' ? 1 : 0;
  const std::size_t bang = line.find('!', from);
  return line.substr(from, bang == std::string::npos ? std::string::npos : bang - from);
}

// Whether TEXT holds NAME at a name's bounds, after PREFIX ("#", "<" or "").
// A bare name is not part of a longer name, nor a "#" or "<" reference.
bool HoldsName(const std::string& text, const std::string& name, const std::string& prefix, bool anyCase) {
  // Without this an empty bare name would give an empty key, which matches at any position.
  if (name.empty()) return false;
  const std::string key = prefix + name;
  // The bound is written as a sum because text.size() - key.size() would wrap around when TEXT is
  // shorter than the key.
  for (std::size_t at = 0; at + key.size() <= text.size(); ++at) {
    bool same = true;
    for (std::size_t i = 0; i < key.size() && same; ++i)
      same = anyCase ? Upper(text[at + i]) == Upper(key[i]) : text[at + i] == key[i];
    if (!same) continue;
    // Past either end of TEXT a blank stands in, so a name at the very start or end counts as
    // bounded.
    const char before = at > 0 ? text[at - 1] : ' ';
    const std::size_t end = at + key.size();
    const char after = end < text.size() ? text[end] : ' ';
    // Only a bare name is checked on its left; a "#" or "<" in the key already marks where the
    // reference starts. The "." keeps a name E5 from being found in the number 1.E5.
    if (prefix.empty() && (Alnum(before) || before == '#' || before == '<' || before == '[' || before == '.')) continue;
    // Applies to prefixed names too: "#K1" is not found in "#K12". The search goes on after a
    // failed bound, since a later occurrence may still fit.
    if (Alnum(after) || after == '[') continue;
    return true;
  }
  return false;
}

// A tag (letters of KEY and a number) at position AT of TEXT: the number's
// first and last+1 positions; false when there is none there.
bool TagAt(const std::string& text, std::size_t at, const std::string& key, std::size_t& first, std::size_t& end) {
  // Uses >= because at least one digit has to follow the letters. KEY must be in capitals, as only
  // TEXT is raised for the comparison.
  if (at + key.size() >= text.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i)
    if (Upper(text[at + i]) != key[i]) return false;
  // Refuses letters that end a longer word: the PE in "TYPE3" is no tag.
  if (at > 0 && Alnum(text[at - 1])) return false;
  first = at + key.size();
  end = first;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  // The number must end the word, so "PE3A" and "PE3[" are no tags. FIRST and END may already be
  // set when the result is false; use them only after true.
  if (end == first || (end < text.size() && (Alnum(text[end]) || text[end] == '['))) return false;
  // At most eight digits, so the std::stoi calls on the result cannot overflow an int.
  return end - first < 9;
}

// TEXT with every tag KEY+n of MOVED renumbered (one pass).
std::string RenumberTags(const std::string& text, const std::string& key, const std::map<int, int>& moved) {
  // The scan reads TEXT only and never what was already put in OUT; with 1->2 and 2->3, "PE1,PE2"
  // becomes "PE2,PE3".
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t first = 0, end = 0;
    if (TagAt(text, at, key, first, end)) {
      const auto it = moved.find(std::stoi(text.substr(first, end - first)));
      // The letters are copied as typed, so "pe1" stays in small letters, and a number not in
      // MOVED keeps its digits as written.
      out += text.substr(at, first - at);
      out += it == moved.end() ? text.substr(first, end - first) : std::to_string(it->second);
      at = end;
    } else {
      out += text[at++];
    }
  }
  return out;
}

bool IsXYPlot(const std::string& line) {
  std::size_t i = line.find_first_not_of(' ');
  return i != std::string::npos && i + 1 < line.size() && Upper(line[i]) == 'X' && Upper(line[i + 1]) == 'Y';
}

// An XYPLOT's items: the bare numbers between its "(" and its options or ")".
std::string RenumberXYItems(const std::string& line, const std::map<int, int>& moved) {
  const std::size_t open = line.find('(');
  if (open == std::string::npos) return line;
  // Numbers from the first ":", ")" or "!" on are not items and are copied unchanged at the end.
  // With none of these the items run to the end of the line.
  std::size_t stop = line.find_first_of(":)!", open);
  if (stop == std::string::npos) stop = line.size();
  std::string out = line.substr(0, open + 1);
  std::size_t at = open + 1;
  while (at < stop) {
    // A digit right after a name character belongs to a name, such as the 2 of DF2, and is copied
    // as it is. Reading line[at - 1] is in range because AT starts behind the "(".
    if (std::isdigit(static_cast<unsigned char>(line[at])) && !Alnum(line[at - 1])) {
      std::size_t end = at;
      while (end < stop && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
      // When this fails only one digit is copied; the digits after it then follow a name
      // character, so no number is picked up from the middle of a longer one.
      if (end - at < 9 && (end == stop || !Alnum(line[end]))) {
        const auto it = moved.find(std::stoi(line.substr(at, end - at)));
        out += it == moved.end() ? line.substr(at, end - at) : std::to_string(it->second);
        at = end;
        continue;
      }
    }
    out += line[at++];
  }
  return out + line.substr(stop);
}

// The text of a line before its comment, but a comment line as a whole is
// none: "!RE3: ..." (a disabled reaction) names nothing the run reads.
bool Disabled(const std::string& line) {
  // Blanks before the "!" are allowed here, whereas Body steps over a "!" only in the first
  // column.
  const std::size_t i = line.find_first_not_of(' ');
  return i != std::string::npos && line[i] == '!';
}

// The lists in which a constant or parameter also counts as named without its "#" or "<".
bool ExpressionList(CaseList list) {
  return list == CaseList::Exchange || list == CaseList::PlotExpressions;
}

// LinesNaming searches these lists and reports in this order; a list left out here is never
// searched for references.
constexpr CaseList AllLists[] = {CaseList::Reactions,   CaseList::Concentrations,  CaseList::GValues,
                                 CaseList::SSDCommands, CaseList::Exchange,        CaseList::HCV,
                                 CaseList::Maxcon,      CaseList::Derivatives,     CaseList::PrintOnly,
                                 CaseList::PrintOnlyRP, CaseList::PlotExpressions, CaseList::PlotCommands};

// The text after the label of a numbered line ("RE3:", "PE2:") or the line.
std::string AfterLabel(CaseList list, const std::string& body) {
  // Drops the line's own label so that it is not taken for a name used in the line. BODY comes
  // without its comment, so a colon in the comment cannot be mistaken for the label's.
  if (list != CaseList::Reactions && list != CaseList::PlotExpressions) return body;
  const std::size_t colon = body.find(':');
  return colon == std::string::npos ? body : body.substr(colon + 1);
}

}  // namespace

bool LineNames(CaseList list, const std::string& line, NamedKind kind, const std::string& name) {
  // In these four name lists a line switched off by "!" still counts as naming its entry; Body
  // removes the "!" of the first column. In the other lists such a line names nothing.
  if (Disabled(line) && list != CaseList::Maxcon && list != CaseList::Derivatives && list != CaseList::PrintOnly &&
      list != CaseList::PrintOnlyRP)
    return false;
  const std::string body = AfterLabel(list, Body(line));
  std::size_t first = 0, end = 0;
  // Compares the whole run of digits with NAME, so "1" does not match PE13.
  const auto tagged = [&](const std::string& key) {
    for (std::size_t at = 0; at < body.size(); ++at)
      if (TagAt(body, at, key, first, end) && body.substr(first, end - first) == name) return true;
    return false;
  };
  switch (kind) {
    case NamedKind::Reaction:
      return false;  // only rate-table headers name reactions
    case NamedKind::PlotExpression:
      // Tests by trial: the number is mapped to -1, which no bare item can read as, and a changed
      // line means it was there. For NAME "2", "XYPLOT(1,2)" becomes "XYPLOT(1,-1)", so the result
      // is true.
      if (list == CaseList::PlotCommands && IsXYPlot(body))
        return RenumberXYItems(body, {{std::atoi(name.c_str()), -1}}) != body;
      return (list == CaseList::PlotCommands || list == CaseList::SSDCommands) && tagged("PE");
    case NamedKind::DataFile:
      return (list == CaseList::PlotCommands || list == CaseList::SSDCommands) && tagged("DF");
    case NamedKind::Constant:
      // Letter case counts for constants, parameters and species alike, unlike the PE and DF tags.
      return HoldsName(body, name, "#", false) || (ExpressionList(list) && HoldsName(body, name, "", false));
    case NamedKind::Parameter:
      // This list gives parameters by bare name, though it is not an expression list.
      if (list == CaseList::PrintOnlyRP) return Body(line).find_first_not_of(' ') != std::string::npos &&
                                                HoldsName(" " + Body(line) + " ", name, "", false);
      return HoldsName(body, name, "<", false) || (ExpressionList(list) && HoldsName(body, name, "", false));
    case NamedKind::Species:
      // Words in these lists are never species, even where the text happens to match one.
      if (list == CaseList::PlotCommands || list == CaseList::SSDCommands || list == CaseList::PrintOnlyRP) return false;
      return HoldsName(body, name, "", false);
  }
  return false;
}

// Each hit carries the full line, comment included, and its 1-based position at the time of the
// call; an edit of the list can make the positions stale.
std::vector<NamingLine> LinesNaming(NamedKind kind, const std::string& name) {
  std::vector<NamingLine> out;
  for (CaseList list : AllLists) {
    const std::vector<std::string> lines = CaseListLines(list);
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
      if (LineNames(list, lines[static_cast<std::size_t>(i)], kind, name))
        out.push_back({list, i + 1, lines[static_cast<std::size_t>(i)]});
  }
  return out;
}

// Expressions may give a constant or parameter with or without its mark, so both forms are tried.
// Reactions, plot expressions and data files are never found here.
std::vector<int> ParametersNaming(NamedKind kind, const std::string& name) {
  std::vector<int> out;
  const std::vector<RefreshableEntry> entries = RefreshableEntries();
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
    const std::string& e = entries[static_cast<std::size_t>(i)].expression;
    const bool names = kind == NamedKind::Constant    ? HoldsName(Body(e), name, "#", false) || HoldsName(Body(e), name, "", false)
                       : kind == NamedKind::Parameter ? HoldsName(Body(e), name, "", false) || HoldsName(Body(e), name, "<", false)
                       : kind == NamedKind::Species   ? HoldsName(Body(e), name, "", false)
                                                      : false;
    if (names) out.push_back(i + 1);
  }
  return out;
}

std::string RenumberedTableHeader(const std::string& header, const std::map<int, int>& moved) {
  // The squeezed header begins "TABLETEMPRE"; the number follows, blanks
  // allowed between.
  static const std::string prefix = "TABLETEMPRE";
  // Walks the header itself instead of a squeezed copy, so AT remains a position in the original
  // and the user's spacing and letter case survive: with 3->4, "Table Temp Re 3" becomes "Table
  // Temp Re 4".
  std::size_t matched = 0, at = 0;
  for (; at < header.size() && matched < prefix.size(); ++at) {
    const char c = header[at];
    if (c == ' ' || c == '\t') continue;
    if (Upper(c) != prefix[matched]) return header;
    ++matched;
  }
  if (matched < prefix.size()) return header;
  while (at < header.size() && (header[at] == ' ' || header[at] == '\t')) ++at;
  std::size_t end = at;
  while (end < header.size() && std::isdigit(static_cast<unsigned char>(header[end]))) ++end;
  // No number, or one of nine or more digits, leaves the header unchanged and keeps std::stoi
  // within range.
  if (end == at || end - at >= 9) return header;
  const auto it = moved.find(std::stoi(header.substr(at, end - at)));
  if (it == moved.end()) return header;
  return header.substr(0, at) + std::to_string(it->second) + header.substr(end);
}

std::string RenumberedLine(CaseList list, const std::string& line, NamedKind kind, const std::map<int, int>& moved) {
  if (moved.empty()) return line;
  // Must come before the test of LIST, which callers need not set meaningfully for a reaction.
  if (kind == NamedKind::Reaction) return RenumberedTableHeader(line, moved);
  if (list != CaseList::PlotCommands && list != CaseList::SSDCommands) return line;
  // The comment is set aside and put back untouched, so numbers in it keep their old values. A
  // line starting with "!" is all comment here and comes back as it was.
  const std::size_t bang = line.find('!');
  const std::string body = line.substr(0, bang), comment = bang == std::string::npos ? "" : line.substr(bang);
  if (kind == NamedKind::PlotExpression && list == CaseList::PlotCommands && IsXYPlot(body))
    return RenumberXYItems(body, moved) + comment;
  // Any kind other than PlotExpression is treated as a data file at this point, so pass only
  // PlotExpression or DataFile for these lists.
  return RenumberTags(body, kind == NamedKind::PlotExpression ? "PE" : "DF", moved) + comment;
}

std::string RenumberedRefusalLine(const std::string& line, NamedKind kind, const std::map<int, int>& moved) {
  if (moved.empty() || line.empty()) return line;
  const std::size_t first = line.find_first_not_of(' ');
  // Steps past a "!" so that the label of a disabled line is renumbered too.
  if (first == std::string::npos) return line;
  // The label of a numbered line ("Re3:", "!RE3:", "PE2:").
  const std::size_t at = line[first] == '!' ? first + 1 : first;
  const std::string key = kind == NamedKind::Reaction ? "RE" : "PE";
  std::size_t from = 0, end = 0;
  if (TagAt(line, at, key, from, end)) {
    std::size_t colon = end;
    while (colon < line.size() && line[colon] == ' ') ++colon;
    // Only a tag followed by a colon is a label. In that case the label alone changes and the rest
    // of the line is returned as it stands.
    if (colon < line.size() && line[colon] == ':') {
      const auto it = moved.find(std::stoi(line.substr(from, end - from)));
      return it == moved.end() ? line : line.substr(0, from) + std::to_string(it->second) + line.substr(end);
    }
  }
  if (kind == NamedKind::Reaction) return RenumberedTableHeader(line, moved);
  if (kind != NamedKind::PlotExpression) return line;
  // AT may equal the line's length when the line is just "!"; substr then gives an empty string
  // instead of throwing.
  const std::string head = line.substr(at, 3);
  // The list matters because bare numbers are renumbered only in an XY line of the plot commands,
  // not in an SSD command.
  const bool ssd = head.size() == 3 && Upper(head[0]) == 'S' && Upper(head[1]) == 'S' && Upper(head[2]) == 'D';
  return RenumberedLine(ssd ? CaseList::SSDCommands : CaseList::PlotCommands, line, kind, moved);
}

std::string RenumberedMessage(const std::string& message, NamedKind kind, const std::map<int, int>& moved) {
  if (moved.empty()) return message;
  const char a = kind == NamedKind::Reaction ? 'R' : 'P', b = 'E';
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::string out;
  std::size_t i = 0;
  while (i < message.size()) {
    // The character before must be no letter or digit, so the RE inside "MORE2" is passed over.
    // The length test makes message[i + 2] readable below.
    if ((i == 0 || !letter(message[i - 1])) && i + 2 < message.size() && Upper(message[i]) == a &&
        Upper(message[i + 1]) == b) {
      // "RE3", or the reader's "RE:    3" (a number right-justified in its field).
      std::size_t field = i + 2;
      if (message[field] == ':') ++field;
      std::size_t first = field;
      // Blanks before the number are accepted only after the colon.
      if (field > i + 2)
        while (first < message.size() && message[first] == ' ') ++first;
      std::size_t end = first;
      while (end < message.size() && digit(message[end])) ++end;
      // Up to nine digits are allowed, as 999999999 still fits an int.
      if (end > first && end - first <= 9 && (end == message.size() || !letter(message[end]))) {
        const auto it = moved.find(std::stoi(message.substr(first, end - first)));
        std::string number = it == moved.end() ? message.substr(first, end - first) : std::to_string(it->second);
        // Keeps the field after the colon at its width: in "RE:    3" it is five wide, so 3->12
        // gives "RE:   12". A longer number simply widens it.
        if (number.size() < end - field) number.insert(0, end - field - number.size(), ' ');
        out += message.substr(i, field - i) + number;
        i = end;
        continue;
      }
    }
    out += message[i++];
  }
  return out;
}

// Call this once for each renumbering: MOVED maps old numbers to new ones, so with 1->2 and 2->3 a
// second call would move the new 2 on to 3.
void CarryRenumbering(NamedKind kind, const std::map<int, int>& moved) {
  if (moved.empty()) return;
  if (kind == NamedKind::Reaction) {
    bool changed = false;
    for (int k = 1; k <= TableCount; ++k) {
      const int at = TableStore.TableFirstLine(k);
      // Skips a table whose header position is not inside the stored lines, so that TableLines(at)
      // is not read out of range.
      if (at < 1 || !TableLines.allocated() || at > TableLines.ubound()) continue;
      std::string renamed = RenumberedTableHeader(TableLines(at), moved);
      if (renamed != TableLines(at)) {
        TableLines(at) = std::move(renamed);
        changed = true;
      }
    }
    // Counted up once after the loop, and only when a header really changed.
    if (changed) ++TableStoreVersion;
    return;
  }
  for (CaseList list : {CaseList::PlotCommands, CaseList::SSDCommands}) {
    const std::vector<std::string> lines = CaseListLines(list);
    // The new texts are gathered first, so a list in which nothing changes is not edited at all.
    std::vector<std::pair<int, std::string>> renamed;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
      std::string r = RenumberedLine(list, lines[static_cast<std::size_t>(i)], kind, moved);
      if (r != lines[static_cast<std::size_t>(i)]) renamed.emplace_back(i + 1, std::move(r));
    }
    if (!renamed.empty())
      EditCaseList(list, [&](CaseListEditor& e) {
        for (const auto& [n, text] : renamed) e.set(n, text);
      });
  }
}

// Looks in the other section only: a constant is checked against the parameters and a parameter
// against the constants. Names must match exactly, letter case included; other kinds always give
// "".
std::string NameClash(NamedKind kind, const std::string& name) {
  if (name.empty()) return {};
  if (kind == NamedKind::Constant) {
    for (const RefreshableEntry& e : RefreshableEntries())
      if (e.name == name)
        return "The name " + name + " is used by the refreshable parameter <" + name +
               " - an expression would read one of them for the other";
  } else if (kind == NamedKind::Parameter) {
    for (const SymbolEntry& e : SymbolEntries())
      if (e.name == name)
        return "The name " + name + " is used by the symbolic constant #" + name +
               " - an expression would read one of them for the other";
  }
  return {};
}

// Only builds the text; whether NAME really clashes is for the caller to find out, for instance
// with ClashingName.
std::string ClashText(const std::string& name) {
  return "The name " + name + " is both the symbolic constant #" + name + " and the refreshable parameter <" + name +
         " - an expression would read one of them for the other";
}

// Going through the constants alone is enough, because a clash needs one of each and NameClash
// searches the parameters.
std::string ClashingName() {
  for (const SymbolEntry& e : SymbolEntries())
    if (!NameClash(NamedKind::Constant, e.name).empty()) return e.name;
  return {};
}

}  // namespace solvarion
