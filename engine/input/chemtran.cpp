// Translation of the reaction lines "RE<n>:<left>=<right>;<parameters>" into
// species, stoichiometry, reactant slots, rate laws and rate terms.
#include <algorithm>
#include <cmath>
#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/common.h"
#include "engine/base/splines.h"
#include "engine/base/text_routines.h"
#include "engine/input/name_positions.h"
#include "engine/input/rate_tables.h"
#include "engine/input/species_names.h"
#include "engine/input/translation.h"

namespace solvarion {

namespace {

constexpr int ProductSlots = 32;
constexpr char NumberCharacters[] = "0123456789+-.DEde";

// The rest of a reaction line being consumed from the front, a view into
// the stored line (no copy per line); Column counts the characters of the
// stored line consumed so far (error marks).
struct Cursor {
  std::string_view text;
  int column = 0;

  char at(std::size_t k) const { return k < text.size() ? text[k] : ' '; }
  char first() const { return at(0); }
  void drop(int n) {
    text.remove_prefix(std::min<std::size_t>(static_cast<std::size_t>(n), text.size()));
    column += n;
  }
  bool blank() const { return text.find_first_not_of(' ') == std::string_view::npos; }
};

// The reactant and product multisets of one reaction (for the duplicate
// test): the two reactant slots (0 for one left empty) and the products as
// written, NPRODUCTS of them.
struct Multisets {
  std::array<int, 2> reactants{};
  std::array<int, ProductSlots> products{};
  int nProducts = 0;
  // Sums of a mix of each member's name hash, per side: a hash of the
  // multisets that needs no species numbers, so the slot of a line's key can
  // be fetched before the line is translated (names and numbers are one to
  // one: equal multisets give equal sums).
  std::uint64_t reactantSum = 0, productSum = 0;
  void addReactant(std::uint64_t nameHash) { reactantSum += Mix(nameHash); }
  void addProduct(std::uint64_t nameHash) { productSum += Mix(nameHash); }
  std::uint64_t hash() const { return Mix(reactantSum ^ (productSum * 0x9E3779B97F4A7C15ull) ^ static_cast<std::uint64_t>(nProducts)); }
  static std::uint64_t Mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
  }
};

// The reactions seen so far by their multisets, each held as its two
// reactant slots and its products in one pool, found by an open-addressed
// table whose slots keep a part of the key's hash beside the entry's place:
// a probe reads the pool only for a likely match, and no record of its own
// per reaction, so a list of 100,000 reactions is checked in a few megabytes.
class SeenReactions {
 public:
  // Room for EXPECTED reactions at most, the table never more than half full.
  explicit SeenReactions(std::size_t expected) {
    std::size_t size = 64;
    while (size < 2 * expected + 16) size *= 2;
    slots_.assign(size, 0);
    pool_.reserve(4 * expected + 16);  // a bimolecular reaction of two products
  }
  // False when a reaction of the same multisets was inserted before. The
  // multisets are taken sorted: the reactant slots, then the products.
  bool insert(const Multisets& m) {
    std::array<int, 2 + ProductSlots> key;
    key[0] = m.reactants[0];
    key[1] = m.reactants[1];
    std::copy(m.products.begin(), m.products.begin() + m.nProducts, key.begin() + 2);
    const std::size_t length = 2 + static_cast<std::size_t>(m.nProducts);
    const std::uint64_t hash = m.hash();
    const std::uint64_t tag = hash >> 32;
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = static_cast<std::size_t>(hash) & mask;
    for (; slots_[i] != 0; i = (i + 1) & mask) {
      if ((slots_[i] >> 32) != tag) continue;
      const std::size_t at = Place(slots_[i]);
      if (static_cast<std::size_t>(pool_[at]) == length &&
          std::equal(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(length),
                     pool_.begin() + static_cast<std::ptrdiff_t>(at + 1)))
        return false;
    }
    slots_[i] = (tag << 32) | (pool_.size() + 1);
    pool_.push_back(static_cast<int>(length));
    pool_.insert(pool_.end(), key.begin(), key.begin() + static_cast<std::ptrdiff_t>(length));
    last_ = i;
    ++size_;
    return true;
  }
  std::size_t size() const { return size_; }
  // Asks the processor to fetch the slot where a key of HASH is looked for.
  void prefetch(std::uint64_t hash) const { __builtin_prefetch(&slots_[static_cast<std::size_t>(hash) & (slots_.size() - 1)]); }
  // The last reaction inserted forgotten when there are more than SIZE. No
  // later entry can have probed past its slot, so emptying it keeps every
  // other entry found.
  void forgetLast(std::size_t size) {
    if (size_ <= size) return;
    pool_.resize(Place(slots_[last_]));
    slots_[last_] = 0;
    --size_;
  }

 private:
  static std::size_t Place(std::uint64_t slot) { return static_cast<std::size_t>(slot & 0xFFFFFFFFu) - 1; }

  // 0 empty, else the key hash's upper half and 1 + the entry's place in the pool
  std::vector<std::uint64_t> slots_;
  std::vector<int> pool_;  // per entry: its length, then its key
  std::size_t last_ = 0, size_ = 0;
};

thread_local const std::function<bool()>* ReactionPass = nullptr;

// Whether the refused line in ErrorText / ErrorLine is passed over.
bool PassedOver() { return ReactionPass && (*ReactionPass)(); }

// Fetches ahead the table slots of the names a reaction line seems to hold
// (split at "+" and "=" after its label, a factor "d*" read) and the slot of
// its multisets among the reactions seen: a rough look that only speeds the
// translation's own look-ups, whatever the line holds.
void PrefetchLine(std::string_view line, const NamePositions& species, const SeenReactions& seen) {
  std::size_t start = line.find(':');
  start = start == std::string_view::npos ? 0 : start + 1;
  Multisets ms;
  bool left = true;
  int reactants = 0;
  for (std::size_t k = start;; ++k) {
    const char c = k < line.size() ? line[k] : ';';
    if (c != '+' && c != '=' && c != ';' && c != '!') continue;
    std::string_view name = line.substr(start, k - start);
    int f = 1;
    if (name.size() > 2 && name[1] == '*') {
      if (name[0] >= '0' && name[0] <= '9') f = name[0] - '0';
      name.remove_prefix(2);
    }
    const std::uint64_t h = species.hashOf(name);
    species.prefetchHashed(h);
    for (int n = 0; n < f && n < ProductSlots; ++n) {
      if (!left) {
        ms.addProduct(h);
        ++ms.nProducts;
      } else if (reactants < 2) {
        ms.addReactant(h);
        ++reactants;
      }
    }
    if (c == '=') left = false;
    if (c == ';' || c == '!') break;
    start = k + 1;
  }
  seen.prefetch(ms.hash());
}

// Writes the net changes CHANGES (species, change) of reaction R as its row
// of StoichiometryMatrix: summed by species, ascending, and written in one
// piece. CHANGES is left as that row.
void WriteStoichiometryRow(int r, std::vector<std::pair<int, int>>& changes) {
  std::sort(changes.begin(), changes.end());
  // Summed in place: the row is written in one piece.
  std::size_t kept = 0;
  for (std::size_t j = 0; j < changes.size();) {
    const int s = changes[j].first;
    int sum = 0;
    for (; j < changes.size() && changes[j].first == s; ++j) sum += changes[j].second;
    if (sum != 0) changes[kept++] = {s, sum};
  }
  changes.resize(kept);
  StoichiometryMatrix.addRow(r, changes);
}

static_assert(SpeciesNameLength == 24, "the message of a name too long names the limit");

// Failure of the translation: the message, the stored line and the column.
void Fail(const char* message, const std::string& line, int column) {
  SetError(message, line, column);
}

// Number of reaction lines actually stored: the count is an upper bound,
// entries after the last stored line stay blank.
int StoredReactionLines() {
  int n = RunParameters.ReactionLineCount;
  if (!ReactionLines.allocated()) return 0;
  n = std::min(n, ReactionLines.ubound());
  while (n > 0 && Trim(ReactionLines(n)).empty()) --n;
  return std::max(n, 0);
}

}  // namespace

const char* const PassedOverText = "REACTION LINES PASSED OVER";

ReactionRefusalPass::ReactionRefusalPass(std::function<bool()> pass) : pass_(std::move(pass)), outer_(ReactionPass) {
  ReactionPass = &pass_;
}

ReactionRefusalPass::~ReactionRefusalPass() { ReactionPass = outer_; }

namespace {

// The name of species S, for the species table's look-ups.
const auto SpeciesAt = [](int s) { return std::string_view(SpeciesNames(s)); };

// The terms the lines can give at most: two reactant terms and one per
// product ("+" after "=") a line.
std::size_t TermBound(int nr) {
  std::size_t bound = 1;
  for (int i = 1; i <= nr; ++i) {
    const std::string& line = ReactionLines(i);
    const std::size_t end = std::min(line.find(';'), line.find('!'));
    const std::size_t equals = line.find('=');
    bound += 3;
    if (equals < end)
      bound += static_cast<std::size_t>(std::count(line.begin() + static_cast<std::ptrdiff_t>(equals),
                                                   end == std::string::npos ? line.end() : line.begin() + static_cast<std::ptrdiff_t>(end), '+'));
  }
  return bound;
}

enum class RateKey { A, B, EA, Q };

// One line being translated: the stored line, the rest of it, what its
// sides and its rate parameters gave so far.
struct LineInTranslation {
  // Line I, STORED, read up to its comment.
  LineInTranslation(const std::string& line, int place) : stored(line), i(place) {
    cur.text = std::string_view(stored).substr(0, stored.find('!'));
  }
  const std::string& stored;
  Cursor cur;
  int i;      // its place among the reaction lines
  int n = 0;  // its reaction number
  // The sides.
  bool leftSide = true;
  int order = 0;
  std::array<int, 2> slot{0, 0};
  int reactantCoefficient = 0;
  int nReactants = 0, nProducts = 0;
  Multisets ms;
  // The rate parameters.
  bool seenA = false, seenB = false, seenEA = false, seenQ = false, table = false, reference = false;

  // The line refused with MESSAGE at COLUMN.
  bool fail(const char* message, int column) {
    Fail(message, stored, column);
    return false;
  }
  bool refuse() { return fail("INPUT AFTER SEMICOLON INCORRECT IN:", cur.column); }
};

// The translation of the reaction lines into the species, terms and
// stoichiometric matrix, held from the first line to the last.
class ReactionTranslator {
 public:
  explicit ReactionTranslator(int nr);
  // Every line in turn, until one is refused (and not passed over) or a
  // stop is requested.
  void translateAll();
  // The species count and the lists' lengths; on a failure the lists as
  // long as their growth had made them.
  void finish();

 private:
  bool translate(int i);
  bool readLabel(LineInTranslation& l);
  bool readSides(LineInTranslation& l);
  bool readFactor(LineInTranslation& l, int& f);
  int speciesOf(std::string_view name, std::uint64_t nameHash);
  bool takeReactant(LineInTranslation& l, int s, std::uint64_t nameHash, int f, char sep);
  bool takeProduct(LineInTranslation& l, int s, std::uint64_t nameHash, int f, char sep);
  bool readRateParameters(LineInTranslation& l);
  bool readRateTable(LineInTranslation& l);
  static bool readRateReference(LineInTranslation& l);
  static bool readRateValue(LineInTranslation& l, RateKey key);
  void appendTerm(const ReactionTerm& t);

  int nr_;
  SeenReactions seen_;
  // The species found so far by name: their numbers in a flat table, the
  // names themselves those in SpeciesNames.
  NamePositions speciesIndex_;
  // The net changes (species, change) of the line being translated, each
  // written as its row of the stoichiometric matrix once the line is done
  // (a line refused in the middle: the changes up to the refusal; a line
  // passed over: none). The matrix takes any species until the end, when
  // its columns are set to those of the species found.
  std::vector<std::pair<int, int>> changes_;
  int ns_ = 0;
  // What the lists would have grown to: a failed translation leaves them
  // that long.
  int speciesCapacity_ = 0;
  int termCapacity_ = 0;
  std::size_t termBound_ = 1;
  bool anyTable_ = false;
  // The stoichiometric matrix ends with the columns of the species found,
  // or on a failure with the columns the species list had room for, as
  // growing it column by column would have left it.
  bool completed_ = false;
};

ReactionTranslator::ReactionTranslator(int nr) : nr_(nr), seen_(static_cast<std::size_t>(nr)) {
  // About one new species per reaction reserved: seldom a rehash.
  speciesIndex_.reserve(static_cast<std::size_t>(nr) + 1);
  // The growing arrays start empty, whatever an earlier translation left.
  SpeciesNames.release();
  StoichiometryMatrix.release();
  StoichiometryMatrix.allocate(nr, std::numeric_limits<int>::max());
  ReactionTerms.release();
  RunParameters.ReactionTermCount = 0;
  R_RNA(0);
  R_IETERM(0);
  // Room for about one new species per reaction, and for the names added at
  // the end, so the doubling below seldom moves the list.
  SpeciesNames.vec().reserve(static_cast<std::size_t>(nr) + std::max(RunParameters.ExchangeLineCount, 0) + 3);
  // The term list is made once, never moved.
  termBound_ = TermBound(nr);
  ReactionTerms.vec().reserve(termBound_);
}

// The lists grow by the entry (their room reserved above): each entry is
// written once, never zeroed first. A term or species taken back by a line
// passed over is written over by the next one.
void ReactionTranslator::appendTerm(const ReactionTerm& t) {
  int& count = RunParameters.ReactionTermCount;
  ++count;
  if (count > termCapacity_)
    termCapacity_ = std::max(2 * termCapacity_, static_cast<int>(std::min<std::size_t>(termBound_, 1 << 30)));
  auto& terms = ReactionTerms.vec();
  if (static_cast<std::size_t>(count) <= terms.size()) terms[static_cast<std::size_t>(count - 1)] = t;
  else terms.push_back(t);
}

// One line translated: false when it is refused (ErrorText set).
bool ReactionTranslator::translate(int i) {
  LineInTranslation l(ReactionLines(i), i);
  if (!readLabel(l) || !readSides(l)) return false;

  // Duplicate test on the sorted multisets (rate parameters not compared).
  Multisets& ms = l.ms;
  if (ms.reactants[0] > ms.reactants[1]) std::swap(ms.reactants[0], ms.reactants[1]);
  std::sort(ms.products.begin(), ms.products.begin() + ms.nProducts);
  if (!seen_.insert(ms)) return l.fail("DUPLICATE REACTION IS NOT ALLOWED", l.cur.column);
  l.cur.column += 1;  // from here the column is that of the next character

  if (!readRateParameters(l)) return false;
  ReactionNumbers(i) = l.n;
  return true;
}

// Label "RE<n>:" (the case reader has checked it; a line from elsewhere
// without it is refused rather than misread), and something after it.
bool ReactionTranslator::readLabel(LineInTranslation& l) {
  Cursor& cur = l.cur;
  const std::size_t colon = cur.text.find(':');
  int ierr = 1;
  if (CEQUAL(cur.text, "RE") && colon != std::string::npos && colon >= 2)
    l.n = INTVALUE(cur.text.substr(2, colon - 2), 1, ierr);
  if (ierr != 0)
    return l.fail(cur.blank() ? "AN EMPTY REACTION IS NOT ALLOWED" : "BAD OR MISSING IDENT-NO. IN RE....:", 0);
  cur.drop(static_cast<int>(colon) + 1);

  if (cur.blank()) return l.fail("AN EMPTY REACTION IS NOT ALLOWED", cur.column);
  if (cur.first() == '=') return l.fail("BAD REACTION SYNTAX IN:", cur.column + 1);
  return true;
}

// The species terms of both sides, up to the ";".
bool ReactionTranslator::readSides(LineInTranslation& l) {
  Cursor& cur = l.cur;
  for (;;) {
    // One species term: optional factor "d*", the name, its separator.
    int f = 1;
    if (!readFactor(l, f)) return false;
    int len = 0, nerr = 0;
    SPECNAME(cur.text, "+=;", len, nerr);
    if (nerr != 0) {
      // A name that is too long is told so, with the limit.
      return l.fail(NameTooLong(cur.text, "+=;") ? "ILLEGAL SYNTAX: SPECIES NAME LONGER THAN 24 CHARACTERS"
                                                 : "ILLEGAL SYNTAX",
                    cur.column + len);
    }
    const std::string_view name = cur.text.substr(0, static_cast<std::size_t>(len));
    cur.drop(len);
    const char sep = cur.first();
    cur.drop(1);

    const std::uint64_t nameHash = speciesIndex_.hashOf(name);
    const int s = speciesOf(name, nameHash);
    if (l.leftSide) {
      if (!takeReactant(l, s, nameHash, f, sep)) return false;
      continue;
    }
    if (!takeProduct(l, s, nameHash, f, sep)) return false;
    if (sep == ';') return true;
  }
}

// The factor "d*" before a name, when there is one.
bool ReactionTranslator::readFactor(LineInTranslation& l, int& f) {
  Cursor& cur = l.cur;
  if (cur.at(1) != '*') return true;
  int ferr = 0;
  f = INTVALUE(cur.text.substr(0, 1), 1, ferr);
  if (ferr != 0) return l.fail("INVALID NUMBER:", cur.column + 1);
  cur.drop(1);
  if (l.leftSide && f > 2) return l.fail("STOICHIOMETRIC FACTOR EXCEEDS 2 IN:", cur.column);
  cur.drop(1);
  return true;
}

// The number of species NAME, a new one added.
int ReactionTranslator::speciesOf(std::string_view name, std::uint64_t nameHash) {
  bool isNew = false;
  const int s = speciesIndex_.findOrInsertHashed(name, nameHash, ns_ + 1, SpeciesAt, isNew);
  if (isNew) {
    ++ns_;
    if (ns_ > speciesCapacity_) speciesCapacity_ = std::max(2 * speciesCapacity_, 1);
    // The list has room for a name a line (reserved above): a species
    // taken back by a line passed over is written over, not freed.
    auto& names = SpeciesNames.vec();
    if (static_cast<std::size_t>(ns_) < names.size()) names[static_cast<std::size_t>(ns_)] = name;
    else names.emplace_back(name);
  }
  return s;
}

// A reactant S (F of it) before the separator SEP; at "=" the reactant
// terms and slots are written.
bool ReactionTranslator::takeReactant(LineInTranslation& l, int s, std::uint64_t nameHash, int f, char sep) {
  const int i = l.i;
  std::array<int, 2>& slot = l.slot;
  changes_.emplace_back(s, -f);
  l.reactantCoefficient = -f;
  ++l.order;
  if (f == 1) {
    if (l.order > 2 || slot[static_cast<std::size_t>(l.order - 1)] != 0)
      return l.fail("ORDER OF REACTION EXCEEDS 2 IN:", l.cur.column);
    slot[static_cast<std::size_t>(l.order - 1)] = s;
    if (l.order == 2 && slot[0] == slot[1]) {
      l.reactantCoefficient = -2;
      l.order = 1;
    }
  } else {
    if (l.order > 1) return l.fail("ORDER OF REACTION EXCEEDS 2 IN:", l.cur.column);
    slot = {s, s};
  }
  if (sep == '=') {
    if (l.cur.first() == ';') return l.fail("BAD REACTION SYNTAX IN:", l.cur.column - 1);
    l.leftSide = false;
    for (int k = 0; k < l.order; ++k)
      if (slot[static_cast<std::size_t>(k)] != 0)
        appendTerm({slot[static_cast<std::size_t>(k)], l.reactantCoefficient, i, slot[0], slot[1]});
    ReactantTable(1, i) = slot[0];
    ReactantTable(2, i) = slot[1];
  } else if (sep == ';') {
    return l.fail("BAD REACTION SYNTAX IN:", l.cur.column);
  }
  for (int k = 0; k < f && l.nReactants < 2; ++k) {
    l.ms.reactants[static_cast<std::size_t>(l.nReactants++)] = s;
    l.ms.addReactant(nameHash);
  }
  return true;
}

// A product S (F of it) before the separator SEP.
bool ReactionTranslator::takeProduct(LineInTranslation& l, int s, std::uint64_t nameHash, int f, char sep) {
  if (sep == '=') return l.fail("DUPLICATE EQUALITY SIGN:", l.cur.column);
  changes_.emplace_back(s, f);
  appendTerm({s, f, l.i, l.slot[0], l.slot[1]});
  if (l.nProducts + f > ProductSlots) return l.fail("REACTION PRODUCT TOO COMPLICATED", l.cur.column);
  for (int k = 0; k < f; ++k) {
    l.ms.products[static_cast<std::size_t>(l.nProducts++)] = s;
    l.ms.addProduct(nameHash);
  }
  l.ms.nProducts = l.nProducts;
  return true;
}

// The rate parameters after the ";": A (a number, TABLE or a parameter's
// "<name"), B, EA and Q, each once, separated by ",".
bool ReactionTranslator::readRateParameters(LineInTranslation& l) {
  Cursor& cur = l.cur;
  for (;;) {
    RateKey key = RateKey::A;
    int keyLength = 0;
    if (CEQUAL(cur.text, "A=") && !l.seenA) { key = RateKey::A; keyLength = 2; l.seenA = true; }
    else if (CEQUAL(cur.text, "B=") && !l.seenB) { key = RateKey::B; keyLength = 2; l.seenB = true; }
    else if (CEQUAL(cur.text, "EA=") && !l.seenEA) { key = RateKey::EA; keyLength = 3; l.seenEA = true; }
    else if (CEQUAL(cur.text, "Q=") && !l.seenQ) { key = RateKey::Q; keyLength = 2; l.seenQ = true; }
    else return l.refuse();
    cur.drop(keyLength);

    if (key == RateKey::A && CEQUAL(cur.text, "TABLE")) {
      if (!readRateTable(l)) return false;
    } else if (key == RateKey::A && cur.first() == '<') {
      if (!readRateReference(l)) return false;
    } else if (!readRateValue(l, key)) {
      return false;
    }
    if (cur.first() == ',') { cur.drop(1); continue; }
    if (!cur.blank()) return l.refuse();
    break;
  }
  // A table or a parameter is the whole rate constant: a temperature
  // exponent or an activation energy beside it would be dropped.
  if ((l.table || l.reference) && (l.seenB || l.seenEA)) return l.fail("INPUT AFTER SEMICOLON INCORRECT IN:", 0);
  return true;
}

// "A=TABLE": the rate read from the case's table of the reaction.
bool ReactionTranslator::readRateTable(LineInTranslation& l) {
  Cursor& cur = l.cur;
  cur.drop(5);
  if (cur.text.substr(0, cur.text.find(',')).find_first_not_of(' ') != std::string_view::npos) return l.refuse();
  l.table = true;
  anyTable_ = true;
  RATETAB(l.n, l.i);  // its error stays in ErrorText; the translation goes on
  return true;
}

// "A=<name": the rate constant is the run parameter of that name.
bool ReactionTranslator::readRateReference(LineInTranslation& l) {
  Cursor& cur = l.cur;
  cur.text.remove_prefix(1);  // dropped without counting
  const std::string ref = Trim(std::string(cur.text));
  int found = 0;
  if (!ref.empty() && RPNames.allocated())
    for (int k = 1; k <= std::min(RunParameters.RPCount, RPNames.ubound()); ++k)
      if (Trim(RPNames(k)) == ref) { found = k; break; }
  if (found == 0) return l.refuse();
  RateLaws(l.i).N = -found;
  l.reference = true;
  cur.text = {};
  return true;
}

// The number after "A=", "B=", "EA=" or "Q=".
bool ReactionTranslator::readRateValue(LineInTranslation& l, RateKey key) {
  Cursor& cur = l.cur;
  const int i = l.i;
  const std::string number = HEAD(cur.text, 1, NumberCharacters);
  const std::string run = Trim(number);
  int derr = 0;
  const double value = DECIMAL(run, 3, derr);
  // A value left out, or a sign or a point without a digit, is no
  // number (the reader's blank-as-0 would make it a rate constant
  // of 0 or drop the B, EA or Q).
  if (derr != 0 || run.find_first_of("0123456789") == std::string::npos)
    return l.fail("INVALID NUMBER:", cur.column);
  switch (key) {
    case RateKey::A:
      // A negative or non-finite constant would drive the
      // concentrations without bound: the run stops here, as it
      // does for a table that gives one.
      if (!std::isfinite(value) || value < 0.0) {
        SetError("RATE CONSTANT OF RE" + std::to_string(l.n) + (std::isfinite(value) ? " IS NEGATIVE:" : " IS NOT FINITE:"),
                 l.stored, cur.column);
        return false;
      }
      RateLaws(i).A = value;
      break;
    case RateKey::B:
      TemperatureExponents(i) = value;
      RunParameters.TemperatureDependentRates = true;
      break;
    case RateKey::EA:
      ActivationEnergies(i) = value;
      RunParameters.TemperatureDependentRates = true;
      break;
    case RateKey::Q:
      ReactionHeats(i) = value;
      if (value != 0.0) RunParameters.ReactionHeatsGiven = true;
      break;
  }
  cur.drop(static_cast<int>(run.size()));
  return true;
}

void ReactionTranslator::translateAll() {
  // A line passed over (PassReactionRefusal) is taken back: its new
  // species, terms and net changes and its multiset are forgotten.
  int passed = 0;
  std::optional<bool> neutral;
  for (int i = 1; i <= nr_; ++i) {
    // A long reaction list must not keep a stop request waiting; the run
    // driver reports the stop.
    if (RunStopRequested()) return;
    const int speciesBefore = ns_, termsBefore = RunParameters.ReactionTermCount;
    const std::size_t seenBefore = seen_.size();
    changes_.clear();
    // The next line's species are fetched while this one is translated.
    if (i < nr_) PrefetchLine(ReactionLines(i + 1), speciesIndex_, seen_);
    if (translate(i)) {
      WriteStoichiometryRow(i, changes_);
      continue;
    }
    // A table's rate is read into the case's tables: no line is passed
    // over in a case that has one. The charge test after the translation
    // judges every line, whatever it refused: a line it refuses is the
    // read's refusal, and no line is passed over.
    bool passOver = !anyTable_;
    if (passOver && !neutral) neutral = EveryReactionNeutral();
    passOver = passOver && *neutral && PassedOver();
    if (!passOver) {
      WriteStoichiometryRow(i, changes_);
      return;
    }
    for (int s = ns_; s > speciesBefore; --s) speciesIndex_.erase(SpeciesNames(s), SpeciesAt);
    ns_ = speciesBefore;
    RunParameters.ReactionTermCount = termsBefore;
    seen_.forgetLast(seenBefore);
    ErrorText.clear();
    ErrorLine.clear();
    ++passed;
  }
  completed_ = passed == 0;
  if (passed > 0) SetError(PassedOverText);
}

void ReactionTranslator::finish() {
  StoichiometryMatrix.resizeColumns(completed_ ? ns_ : speciesCapacity_);
  if (!completed_) {
    // The lists as long as their growth had made them.
    if (speciesCapacity_ > 0) R_RNA(speciesCapacity_);
    if (termCapacity_ > 0) R_IETERM(termCapacity_);
    return;
  }

  // Once rate tables are read, a header that names no reaction of the case
  // is a mistake (a wrong number), not a table to ignore.
  if (anyTable_ && !ErrorSet()) CHECK_TABLE_REACTIONS(nr_);

  RunParameters.ChemicalSpeciesCount = ns_;
  RunParameters.SpeciesCount = ns_;
  R_RNA(ns_ + std::max(RunParameters.ExchangeLineCount, 0) + 2);
  R_IETERM(RunParameters.ReactionTermCount);
}

}  // namespace

void CHEMTRAN() {
  RunParameters.ReactionLineCount = StoredReactionLines();
  const int nr = RunParameters.ReactionLineCount;

  // Per-reaction arrays, fresh for every translation.
  ReactionNumbers.allocate(1, nr);
  ReactantTable.allocate(1, 2, 1, nr);
  ActivationEnergies.allocate(1, nr);
  RateLaws.allocate(1, nr);  // N = 0 and A = 0.0: a reaction without "A=" has k = 0
  ReactionHeats.allocate(1, nr);
  TemperatureExponents.allocate(1, nr);
  ReactionTranslator translator(nr);
  translator.translateAll();
  translator.finish();
}

}  // namespace solvarion
