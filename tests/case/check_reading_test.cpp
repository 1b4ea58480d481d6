// The check's reader answers the same, byte for byte, whether the window's
// reading of the case is made after the run's or beside it in a copy of the
// reader (as the reader program does): every example case and generated
// ones, each with random edits of its reactions and concentrations (added,
// edited, removed, inserted; taken and refused; balancing and unbalancing;
// charged).
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "case/case_check.h"
#include "case/case_edit.h"

#include "case_test_support.h"
#include "check_answer.h"

namespace solvarion::casetest {
namespace {

class CheckReading : public CaseFixture {
 protected:
  // The answer of the check's reader on PATH: read here in READING, or by
  // the reader program (PROGRAM).
  std::string Answer(const std::string& path, solvarion::CheckReading reading, bool program,
                     RefusalReads gather = RefusalReads::Gathered, int most = 200) {
    const std::filesystem::path scratch = dir_ / "scratch";
    std::filesystem::create_directories(scratch);
    return CheckAnswer(dir_, path, scratch.string(), program, most, reading, gather);
  }
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string l;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(l);
      l.clear();
    } else {
      l += c;
    }
  }
  if (!l.empty()) lines.push_back(l);
  return lines;
}

bool Starts(const std::string& line, const std::string& head) {
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos || line.size() - first < head.size()) return false;
  return std::equal(head.begin(), head.end(), line.begin() + static_cast<std::ptrdiff_t>(first),
                    [](char a, char b) { return a == std::toupper(static_cast<unsigned char>(b)); });
}

// One random edit of the case's lines, as an editor makes them.
void Edit(std::vector<std::string>& lines, std::mt19937& random) {
  std::vector<std::size_t> reactions;
  std::size_t section = lines.size(), concentrations = lines.size();
  int largest = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (Starts(lines[i], "$CHEMICAL REACTIONS")) section = i;
    if (Starts(lines[i], "$CONCENTRATIONS")) concentrations = i;
    if (Starts(lines[i], "RE") && lines[i].find(':') != std::string::npos) {
      reactions.push_back(i);
      largest = std::max(largest, std::atoi(lines[i].c_str() + lines[i].find_first_not_of(' ') + 2));
    }
  }
  const std::string next = "RE" + std::to_string(largest + 1) + ": ";
  const auto pick = [&](const std::vector<std::size_t>& from) { return from[random() % from.size()]; };
  const auto side = [](const std::string& line, bool left) {
    const std::size_t colon = line.find(':'), equals = line.find('='), semicolon = line.find(';');
    if (colon == std::string::npos || equals == std::string::npos || semicolon == std::string::npos || equals > semicolon)
      return std::string("X");
    return left ? line.substr(colon + 1, equals - colon - 1) : line.substr(equals + 1, semicolon - equals - 1);
  };
  // Where a new reaction goes: after the last one, or under the title.
  const std::size_t end = reactions.empty() ? std::min(section + 1, lines.size()) : reactions.back() + 1;
  const auto add = [&](const std::string& line) { lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(end), line); };
  switch (reactions.empty() ? random() % 4 : random() % 13) {
    case 0: add(next + "Fe[++] = Fe[+++] + e[-]; A=1"); break;              // charged, balanced
    case 1: add(next + "Q1 = Q2 + H[+]; A=1"); break;                        // charged, unbalancing
    case 2: add(next + "= Q3; A=1"); break;                                  // bad syntax
    case 3:
      if (concentrations < lines.size())
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(concentrations + 1),
                     random() % 2 ? "CON(NOSUCH) = 1" : "CON(Fe[++]) = 1E-3");
      break;
    case 4: add(next + side(lines[pick(reactions)], true) + "=" + side(lines[pick(reactions)], false) + "; A=1"); break;
    case 5: add(next + side(lines[pick(reactions)], true) + "=" + side(lines[pick(reactions)], false) + "; A=1E3"); break;
    case 6: add(next + side(lines[pick(reactions)], true) + "=" + side(lines[pick(reactions)], true) + "; A=2"); break;
    case 7: add(next + side(lines[pick(reactions)], false) + "+ Q4 + Q5 = Q6; A=1"); break;  // order above 2
    case 8: {  // a duplicate
      const std::string& l = lines[pick(reactions)];
      add(next + l.substr(l.find(':') + 1));
      break;
    }
    case 9: {  // edited: its rate constant, or its products
      std::string& l = lines[pick(reactions)];
      const std::size_t a = l.find("A=");
      if (random() % 2 && a != std::string::npos) l = l.substr(0, a) + "A=2E3";
      else l = l.substr(0, l.find(':') + 1) + side(l, true) + "=" + side(lines[pick(reactions)], false) + "; A=5";
      break;
    }
    case 10: lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(pick(reactions))); break;
    case 11: {  // inserted between two reactions
      const std::size_t at = pick(reactions);
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at),
                   next + side(lines[pick(reactions)], true) + "= Q7; A=1");
      break;
    }
    default: add(next + side(lines[pick(reactions)], false) + "=" + side(lines[pick(reactions)], true) + "; A=1"); break;
  }
}

std::string Chain(int reactions, bool charged) {
  std::string text = "$IDENTIFICATION\n chain\n$CHEMICAL REACTIONS\n";
  for (int i = 1; i <= reactions; ++i) {
    const std::string s = "S" + std::to_string(i), t = "S" + std::to_string(i + 1);
    text += "RE" + std::to_string(i) + ": " +
            (charged && i % 3 == 0 ? s + "[-] + H[+] = " + t + "; A=1E3\n" : s + " + E = " + t + " + E; A=1E3\n");
  }
  return text + "$CONCENTRATIONS\nCON(S1) = 1\nCON(E) = 1\n$INTEGRATION\nTEND = 1\n$ENDDATA\n";
}

// The cases in slices, each a test of its own (the slices run side by side
// where the tests do), each slice with edits of its own.
class CheckReadingSlices : public CheckReading, public ::testing::WithParamInterface<int> {};

// A warm reader program, asked one edited case after another (every edit of
// every case in a row, each a text of its own or one case edited again and
// again), answers each as a fresh reader program does.
TEST_P(CheckReadingSlices, TheReadingBesideTheRunsAnswersAsTheReadingAfterIt) {
  std::vector<std::pair<std::string, std::string>> all = solvarion::casetest::ExampleCaseTexts();
  ASSERT_FALSE(all.empty());
  all.emplace_back("chain", Chain(300, false));
  all.emplace_back("charged chain", Chain(300, true));
  all.emplace_back("two species", Chain(1, false));
  std::vector<std::pair<std::string, std::string>> cases;
  for (std::size_t n = static_cast<std::size_t>(GetParam()); n < all.size(); n += 4) cases.push_back(all[n]);
  std::mt19937 random(74 + GetParam());
  int refused = 0, taken = 0;
  WarmReaderProgram warm;
  // The scratch folder of the other readings (a refusal may name a file in it).
  const std::filesystem::path scratch = dir_ / "scratch";
  std::filesystem::create_directories(scratch);
  for (const auto& [name, text] : cases) {
    std::vector<std::string> again = Lines(text);
    for (int trial = 0; trial < 8; ++trial) {
      std::vector<std::string> lines = Lines(text);
      for (int edits = 0; edits <= trial % 3; ++edits) Edit(lines, random);
      Edit(again, random);
      for (const std::vector<std::string>* one : {&lines, &again}) {
        std::string edited;
        for (const std::string& l : *one) edited += l + "\n";
        // A file of its own for each text, as each check of the window writes.
        const std::filesystem::path file = dir_ / ("edited-" + std::to_string(trial) + (one == &lines ? "a" : "b") + ".slc");
        WriteText(file, edited);
        SCOPED_TRACE(name + " edited:\n" + edited);
        const std::string inTurn = Answer(file.string(), solvarion::CheckReading::InTurn, false);
        EXPECT_EQ(Answer(file.string(), solvarion::CheckReading::SideBySide, false), inTurn);
        const std::string fresh = Answer(file.string(), solvarion::CheckReading::SideBySide, true);
        EXPECT_EQ(fresh, inTurn);
        EXPECT_EQ(warm.answer(file.string(), scratch.string()), fresh) << "the warm reader answers otherwise";
        ++(inTurn.rfind('R', 0) == 0 ? refused : taken);
      }
    }
  }
  // The edits give both verdicts.
  EXPECT_GT(refused, 0);
  EXPECT_GT(taken, 0);
}

INSTANTIATE_TEST_SUITE_P(Corpus, CheckReadingSlices, ::testing::Range(0, 4));

// One change of the document's reactions or concentrations as an editor
// makes it (added, edited, removed, inserted; taken and refused; balancing
// and unbalancing; charged), decided now and made when called.
std::function<void()> OneChange(std::mt19937& random) {
  std::vector<std::string> reactions;
  EditCaseList(CaseList::Reactions, [&](CaseListEditor& l) {
    for (int i = 1; i <= l.count(); ++i) reactions.push_back(l.line(i));
  });
  const int count = static_cast<int>(reactions.size());
  const std::string next = "RE" + std::to_string(count + 1) + ": ";
  const auto any = [&] { return reactions[random() % reactions.size()]; };
  const auto side = [](const std::string& line, bool left) {
    const std::size_t colon = line.find(':'), equals = line.find('='), semicolon = line.find(';');
    if (colon == std::string::npos || equals == std::string::npos || semicolon == std::string::npos || equals > semicolon)
      return std::string("X");
    return left ? line.substr(colon + 1, equals - colon - 1) : line.substr(equals + 1, semicolon - equals - 1);
  };
  const auto reaction = [](std::function<void(CaseListEditor&)> edit) {
    return [edit] { EditCaseList(CaseList::Reactions, edit); };
  };
  const auto added = [&](const std::string& line) {
    return reaction([=](CaseListEditor& l) { l.set(count + 1, line); });
  };
  switch (count == 0 ? random() % 4 : random() % 12) {
    case 0: return added(next + "Fe[++] = Fe[+++] + e[-]; A=1");  // charged, balanced
    case 1: return added(next + "Q1 = Q2 + H[+]; A=1");            // charged, unbalancing
    case 2: return added(next + "= Q3; A=1");                      // bad syntax
    case 3: {
      const std::string line = random() % 2 ? "CON(NOSUCH) = 1" : "CON(Fe[++]) = 1E-3";
      return [line] { EditCaseList(CaseList::Concentrations, [&](CaseListEditor& l) { l.append(line); }); };
    }
    case 4: return added(next + side(any(), true) + "=" + side(any(), false) + "; A=1");
    case 5: return added(next + side(any(), true) + "=" + side(any(), true) + "; A=2");
    case 6: return added(next + side(any(), false) + "+ Q4 + Q5 = Q6; A=1");  // order above 2
    case 7: {  // a duplicate
      const std::string l = any();
      return added(next + l.substr(l.find(':') + 1));
    }
    case 8: {  // edited: its rate constant, or its sides
      const int at = 1 + static_cast<int>(random() % reactions.size());
      std::string l = reactions[static_cast<std::size_t>(at - 1)];
      const std::size_t a = l.find("A=");
      if (random() % 2 && a != std::string::npos) l = l.substr(0, a) + "A=2E3";
      else l = l.substr(0, l.find(':') + 1) + side(l, true) + "=" + side(any(), false) + "; A=5";
      return reaction([=](CaseListEditor& e) { e.set(at, l); });
    }
    case 9: {
      const int at = 1 + static_cast<int>(random() % reactions.size());
      return reaction([=](CaseListEditor& l) { l.remove({at}); });
    }
    case 10: {  // inserted between two reactions
      const int at = 1 + static_cast<int>(random() % reactions.size());
      const std::string line = "RE" + std::to_string(at) + ": " + side(any(), true) + "= Q7; A=1";
      return reaction([=](CaseListEditor& l) {
        const int last = l.count() + 1;
        l.grow(last);
        l.shiftUp(at, last, [](const std::string& old, int n) {
          return "RE" + std::to_string(n) + old.substr(std::min(old.find(':'), old.size()));
        });
        l.set(at, line);
      });
    }
    default: return added(next + side(any(), false) + "=" + side(any(), true) + "; A=1");
  }
}

// Single changes in a row, each checked as an editor checks it: the verdict
// of a change checked alone (which reads only the changed case, and that
// once, when the case as it stands is a text a reading took) is, byte for
// byte, the first of every new refusal (every refusal of the changed case
// compared with those of the case as it stands, nothing remembered). Taken
// changes are made, and now and then a refused one, so that the case as it
// stands is a case with refusals too.
TEST_F(CheckReading, AChangeCheckedAloneIsTheFirstOfEveryNewRefusal) {
  const std::string real = (std::filesystem::path(SOLVARION_RUNNER).parent_path() / "solvarion-check").string();
  std::vector<std::pair<std::string, std::string>> cases = solvarion::casetest::ExampleCaseTexts();
  ASSERT_FALSE(cases.empty());
  cases.emplace_back("chain", Chain(300, false));
  cases.emplace_back("charged chain", Chain(300, true));
  cases.emplace_back("two species", Chain(1, false));
  std::mt19937 random(7474);
  int refused = 0, taken = 0;
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    if (!Load(text, false)) continue;
    UseCaseCheckerProgram(real);
    for (int step = 0; step < 12; ++step) {
      const std::function<void()> change = OneChange(random);
      const CaseRefusal alone = CheckCaseChange(change);
      // Nothing remembered: the changed case and the case as it stands read whole.
      UseCaseCheckerProgram(real);
      const std::vector<CaseRefusal> every = NewCaseRefusals(change);
      const CaseRefusal first = every.empty() ? CaseRefusal{} : every.front();
      SCOPED_TRACE("step " + std::to_string(step));
      EXPECT_EQ(alone.message, first.message);
      EXPECT_EQ(alone.line, first.line);
      ++(alone ? refused : taken);
      if (!alone || random() % 4 == 0) change();
    }
  }
  EndWarmCaseCheckers();
  // The changes give both verdicts.
  EXPECT_GT(refused, 0);
  EXPECT_GT(taken, 0);
}

// The answer without the marks of where a read of the case without the
// lines passed over starts (a read for each line has none); PASSES counts them.
std::string WithoutPassMarks(const std::string& answer, int& passes) {
  std::string kept;
  for (std::size_t at = 0; at + 13 <= answer.size();) {
    const std::size_t whole = 13 + std::stoul(answer.substr(at + 1, 12));
    if (answer[at] == 'P') ++passes;
    else kept += answer.substr(at, whole);
    at += whole;
  }
  return kept;
}

// The refusals of an answer (its frames before the end).
int Refusals(const std::string& answer) {
  int count = 0;
  for (std::size_t at = 0; at + 13 <= answer.size() && answer[at] == 'R'; ++count)
    at += 13 + std::stoul(answer.substr(at + 1, 12));
  return count;
}

// Many reactions put in at once, as a librarian's Accept all puts them: new
// ones that the run takes, and ones it refuses at their own line (a reactant
// too many, a factor above 2, bad syntax, a bad or negative rate constant,
// a parameter it does not know, a duplicate of a reaction of the case or of
// an item before), and some it refuses only with the others (a reaction
// whose bad rate is followed by the same reaction with a good one, an
// unbalancing or charged one, a name of a species a refused item brought).
void AddMany(std::vector<std::string>& lines, std::mt19937& random) {
  std::vector<std::size_t> reactions;
  std::size_t section = lines.size();
  int largest = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (Starts(lines[i], "$CHEMICAL REACTIONS")) section = i;
    if (Starts(lines[i], "RE") && lines[i].find(':') != std::string::npos) {
      reactions.push_back(i);
      largest = std::max(largest, std::atoi(lines[i].c_str() + lines[i].find_first_not_of(' ') + 2));
    }
  }
  if (section == lines.size()) return;
  std::vector<std::string> items;
  const auto next = [&] { return "RE" + std::to_string(++largest) + ": "; };
  const auto body = [](const std::string& line) { return line.substr(line.find(':') + 1); };
  const auto fresh = [&] { return "N" + std::to_string(random() % 6); };
  const int count = 2 + static_cast<int>(random() % 12);
  for (int k = 0; k < count; ++k) {
    switch (random() % 14) {
      case 0: items.push_back(next() + fresh() + " + " + fresh() + " + " + fresh() + " = " + fresh() + "; A=1"); break;
      case 1: items.push_back(next() + "3*" + fresh() + " = " + fresh() + "; A=1"); break;
      case 2: items.push_back(next() + fresh() + " = ; A=1"); break;
      case 3: {  // refused after its duplicate test, then the same one good
        const std::string r = fresh() + " = " + fresh();
        items.push_back(next() + r + (random() % 2 ? "; A=" : "; A=-1"));
        items.push_back(next() + r + "; A=2");
        break;
      }
      case 4: items.push_back(next() + fresh() + " = " + fresh() + "; A=<NOSUCH"); break;
      case 5: items.push_back(next() + fresh() + " = " + fresh() + "; A=1, X=2"); break;
      case 6:
        if (!reactions.empty()) items.push_back(next() + body(lines[reactions[random() % reactions.size()]]));
        break;
      case 7:
        if (!items.empty()) items.push_back(next() + body(items[random() % items.size()]));
        break;
      case 8: items.push_back(next() + fresh() + " = " + fresh() + " + H[+]; A=1"); break;
      case 9: items.push_back(next() + fresh() + "[-] = " + fresh() + "[-]; A=1"); break;
      case 10: items.push_back(next() + fresh() + " + " + fresh() + " = " + fresh() + "; A=1E3"); break;
      case 11: items.push_back(next() + fresh() + " = " + fresh() + " + " + fresh() + "; A=1, B=2"); break;
      case 12: items.push_back(next() + "= " + fresh() + "; A=1"); break;
      default: items.push_back(next() + fresh() + " = " + fresh() + "; A=1"); break;
    }
  }
  const std::size_t end = reactions.empty() ? section + 1 : reactions.back() + 1;
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(end), items.begin(), items.end());
}

// The refusals of reaction lines gathered in one read are those of one read
// for each, in their order and words, whatever the edits before, and
// wherever the reads one at a time would stop (a few reads, or all): every
// example case and generated ones, edited at random and given many
// reactions at once, read here and by the reader program.
TEST_F(CheckReading, RefusedReactionsGatheredInOneReadAnswerAsOneReadForEach) {
  std::vector<std::pair<std::string, std::string>> cases = solvarion::casetest::ExampleCaseTexts();
  ASSERT_FALSE(cases.empty());
  cases.emplace_back("chain", Chain(300, false));
  cases.emplace_back("charged chain", Chain(300, true));
  cases.emplace_back("two species", Chain(1, false));
  std::mt19937 random(7474);
  int gathered = 0, passMarks = 0;
  for (const auto& [name, text] : cases) {
    for (int trial = 0; trial < 6; ++trial) {
      std::vector<std::string> lines = Lines(text);
      for (int edits = 0; edits < trial % 3; ++edits) Edit(lines, random);
      AddMany(lines, random);
      if (trial % 2) AddMany(lines, random);
      std::string edited;
      for (const std::string& l : lines) edited += l + "\n";
      const std::filesystem::path file = dir_ / "edited.slc";
      WriteText(file, edited);
      const int most = std::array{1, 2, 3, 5, 200, 200}[static_cast<std::size_t>(trial)];
      SCOPED_TRACE(name + ", at most " + std::to_string(most) + " reads, edited:\n" + edited);
      const std::string oneByOne =
          Answer(file.string(), solvarion::CheckReading::InTurn, false, RefusalReads::OnePerRead, most);
      int none = 0;
      EXPECT_EQ(WithoutPassMarks(oneByOne, none), oneByOne);
      EXPECT_EQ(none, 0);
      int here = 0, program = 0;
      const std::string inTurn =
          Answer(file.string(), solvarion::CheckReading::InTurn, false, RefusalReads::Gathered, most);
      const std::string byProgram =
          Answer(file.string(), solvarion::CheckReading::SideBySide, true, RefusalReads::Gathered, most);
      EXPECT_EQ(WithoutPassMarks(inTurn, here), oneByOne);
      EXPECT_EQ(WithoutPassMarks(byProgram, program), oneByOne);
      EXPECT_EQ(here, program);
      gathered += Refusals(oneByOne) > 1 ? 1 : 0;
      passMarks += here;
    }
  }
  // Many edits are refused for several lines, many of them gathered.
  EXPECT_GT(gathered, 10);
  EXPECT_GT(passMarks, 10);
}

// The index the check finds refused lines by names the lines a walk over
// every line finds (RefusalNames), in their order: every line of every
// example case and generated ones, edited at random, with comments,
// blanks, tabs and letter case varied, asked for by each line and by the
// refusals of its case.
TEST_F(CheckReading, TheLineIndexNamesTheLinesEveryLineWalkNames) {
  std::vector<std::pair<std::string, std::string>> cases = solvarion::casetest::ExampleCaseTexts();
  ASSERT_FALSE(cases.empty());
  cases.emplace_back("chain", Chain(300, false));
  cases.emplace_back("charged chain", Chain(300, true));
  std::mt19937 random(4774);
  int several = 0;
  for (const auto& [name, text] : cases) {
    std::vector<std::string> lines = Lines(text);
    for (int edits = 0; edits < 3; ++edits) Edit(lines, random);
    AddMany(lines, random);
    // Lines as a user writes them: spaced out, tabbed, in small letters,
    // commented out, with a comment, or twice.
    for (int k = 0; k < 12 && !lines.empty(); ++k) {
      std::string l = lines[random() % lines.size()];
      switch (random() % 6) {
        case 0: for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c))); break;
        case 1: l = " \t" + l + "  "; break;
        case 2: l = "!" + l; break;
        case 3: l += " ! a comment"; break;
        case 4: l = "RE9" + std::to_string(k) + l.substr(std::min(l.size(), l.find(':'))); break;
        default: break;
      }
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(random() % (lines.size() + 1)), l);
    }
    lines.push_back("");
    lines.push_back(" ! ");
    lines.push_back(":");
    RefusalLineIndex index;
    for (std::size_t i = 0; i < lines.size(); ++i) index.add(lines[i], i);
    std::vector<std::string> asked = lines;
    const std::filesystem::path file = dir_ / "edited.slc";
    std::string edited;
    for (const std::string& l : lines) edited += l + "\n";
    WriteText(file, edited);
    const std::string answer = Answer(file.string(), solvarion::CheckReading::InTurn, false);
    for (std::size_t at = 0; at + 13 <= answer.size() && answer[at] == 'R';) {
      const std::size_t length = std::stoul(answer.substr(at + 1, 12));
      const std::string frame = answer.substr(at + 13, length);
      asked.push_back(frame.substr(frame.find('\0') + 1));
      at += 13 + length;
    }
    SCOPED_TRACE(name + ":\n" + edited);
    for (const std::string& refused : asked) {
      std::vector<std::size_t> walked;
      for (std::size_t i = 0; i < lines.size(); ++i)
        if (RefusalNames(CaseRefusal{"refused", refused}, lines[i])) walked.push_back(i);
      EXPECT_EQ(index.named(refused), walked) << "asked for: " << refused;
      several += walked.size() > 1 ? 1 : 0;
    }
  }
  // Some lines are named with others (the same text, or the same after
  // their labels).
  EXPECT_GT(several, 0);
}

}  // namespace
}  // namespace solvarion::casetest
