// The long lists of the Reaction System and Concentrations pages after an
// edit pressed on the page: their rows are those the case's lines make, and
// only the rows of the lines the edit changed are made again.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QTest>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/commands/file_dialogs.h"
#include "app/pages/page_transfer.h"
#include "app/pages/shown_rows.h"
#include "app/services/services.h"
#include "app/services/timers.h"
#include "app/window/shell.h"
#include "case/case_edit.h"
#include "editor_test_support.h"
#include "engine/base/common.h"
#include "tests/app/window_press.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;
using Lines = std::vector<std::string>;

namespace {

constexpr int Reactions = 300;

class PageRows : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(apptest::StartProgram("pagerows", saved_, dir_));
    std::string text = "$IDENTIFICATION\n many rows\n$CHEMICAL REACTIONS\n";
    for (int i = 1; i <= Reactions; ++i) {
      const std::string n = std::to_string(i);
      text += "RE" + n + ": A" + n + " = B" + n + "; A=0.5" + (i % 7 == 0 ? " ! seventh" : "") + "\n";
    }
    text += "$CONCENTRATIONS\n";
    for (int i = 1; i <= Reactions; ++i) text += "CON(A" + std::to_string(i) + ") = 1.0\n";
    text += "$INTEGRATION\nTEND = 1\n$ENDDATA\n";
    std::ofstream(dir_ / "rows.slc", std::ios::binary) << text;
  }
  static void TearDownTestSuite() {
    SetFileChooser({});
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void SetUp() override {
    port_ = apptest::Record();
    edtest::ChooseFile(dir_ / "rows.slc");
    CaseChanged = false;
    SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
    apptest::WaitForTabSwitch();
    apptest::ShowTab(105);
  }
  void TearDown() override { CaseChanged = false; }

  static QAbstractItemView* View() { return qobject_cast<QAbstractItemView*>(DialogTable[105].widget(1012)); }
  // The row clicked as the user does, after scrolling it into sight.
  static void ClickRow(int row) {
    View()->scrollTo(View()->model()->index(row - 1, 0));
    apptest::Spin(20);
    edtest::ClickRow(105, 1012, row);
  }
  // The rows the case's lines make, each made afresh.
  static Lines ReactionRows() {
    Lines rows;
    for (const std::string& l : sv::CaseListLines(sv::CaseList::Reactions))
      if (l.find_first_not_of(' ') != std::string::npos) rows.push_back(sv::Trim(ReactionItem(l)));
    if (rows.empty()) rows.push_back(sv::Trim(" - no reactions specified -"));
    return rows;
  }
  static Lines ConcentrationRows() {
    Lines rows;
    for (const std::string& l : sv::CaseListLines(sv::CaseList::Concentrations)) rows.push_back(sv::Trim(TabbedCommentForm(l)));
    return rows;
  }

  static inline fs::path dir_;
  static inline SettingsRecord saved_;
  std::shared_ptr<apptest::RecordingPort> port_;
};

// An edit pressed on the page: ROW clicked, BUTTON pressed, the item dialog
// answered with STEPS, the questions with Yes. ROWSMADE: the rows of the
// two lists it changes.
struct RowEdit {
  const char* name;
  int row, button;
  std::vector<edtest::Step> steps;
  std::uint64_t rowsMade;
  const char* holds;  // what the reaction line LINENUMBER holds after it ("": it is blank)
  int lineNumber;
};

}  // namespace

TEST_F(PageRows, AnEditRemakesTheRowsOfTheLinesItChangedAlone) {
  using edtest::Fill;
  const RowEdit edits[] = {
      {"Edit taken", 250, 1039, {Fill({{1075, "2"}})}, 1, "A=2", 250},
      {"Edit refused", 250, 1039, {Fill({{1074, "A250 + = B250"}}), edtest::Press(2)}, 0, "A=2", 250},
      {"Add taken", 0, 1042, {Fill({{1080, "301"}, {1074, "A1 = C1"}, {1075, "1"}})}, 1, "A1=C1", 301},
      {"Remove named by a concentration", 150, 1070, {}, 0, "", 150},
      {"Insert into the free number", 150, 1072, {Fill({{1074, "X1 = Y1"}, {1075, "1"}})}, 1, "X1=Y1", 150},
      {"Disable", 200, 1039, {edtest::Press(4)}, 1, "!", 200},
      // Every reaction after it moves one number up: their rows stay, each
      // drawn with its new number, but for the one edited above, whose
      // label ("RE250") the move writes anew ("Re251").
      {"Insert with renumbering", 100, 1072, {Fill({{1074, "X2 = Y2"}, {1075, "1"}})}, 2, "X2=Y2", 100},
  };
  for (const RowEdit& e : edits) {
    SCOPED_TRACE(e.name);
    if (e.row > 0) ClickRow(e.row);
    port_->answer = 'Y';
    const std::uint64_t before = pages::ShownRows::RowsTaken();
    {
      edtest::ModalDriver dialogs(e.steps);
      QWidget* b = DialogTable[105].widget(e.button);
      ASSERT_TRUE(b && b->isEnabled());
      QTest::mouseClick(b, Qt::LeftButton);
      apptest::SpinUntil([] { return !TimerPending(TimerProc::F); });
    }
    EXPECT_EQ(pages::ShownRows::RowsTaken() - before, e.rowsMade);
    EXPECT_EQ(edtest::Items(105, 1012), ReactionRows());
    EXPECT_EQ(edtest::Items(109, 1017), ConcentrationRows());
    const Lines reactions = sv::CaseListLines(sv::CaseList::Reactions);
    ASSERT_GE(reactions.size(), static_cast<std::size_t>(e.lineNumber));
    const std::string& line = reactions[static_cast<std::size_t>(e.lineNumber - 1)];
    if (*e.holds) EXPECT_NE(line.find(e.holds), std::string::npos) << line;
    else EXPECT_EQ(line.find_first_not_of(' '), std::string::npos) << line;
  }
  // The removal asked about the concentration of the species it took.
  bool named = false;
  for (const std::string& q : port_->asked) named = named || q.find("CON(A150)") != std::string::npos;
  EXPECT_TRUE(named);
  const auto shown = [](const std::string& species) {
    const Lines rows = edtest::Items(109, 1017);
    return std::count_if(rows.begin(), rows.end(), [&](const std::string& r) { return r.find(species) != std::string::npos; });
  };
  EXPECT_EQ(shown("(A150)"), 0);
  EXPECT_EQ(shown("(A151)"), 1);
}

// Kept rows follow any sequence of changes of their lines (lines set, blanked,
// inserted, removed, several at once, the list emptied): after each they are
// the rows made afresh, a change of lines in place makes the rows of those
// lines alone (lines set near both ends of a list remake none between), and
// the rows the change made are reported with those
// it removed so that the rows before it and those reported give the rows after.
// Rows of lines labelled by their place ("Re12:") follow inserts that move
// the lines after them one number up, relabelled, as the reaction list
// moves them (over free numbers, disabled lines, lines labelled otherwise,
// across a power of ten): the rows are those made afresh, an insert makes
// the row of the line it put in alone, and the rows it reports removed,
// made and renumbered give the rows after (a renumbered row as wide as
// before is one whose number keeps its count of digits).
TEST(ShownRowsFollow, InsertsThatRenumberTheLinesAfterThem) {
  std::mt19937 random(74);
  pages::ShownRows rows(&ReactionItem, true, " - none -", true);
  std::vector<std::string> lines;
  const auto label = [](const std::string& line, std::size_t at) {
    const std::string head = line[0] == '!' ? "!Re" : "Re";
    return head + std::to_string(at + 1) + line.substr(line.find(':'));
  };
  for (int i = 0; i < 95; ++i)
    lines.push_back(i % 9 == 4 ? std::string() : label(std::string(i % 7 == 3 ? "!" : "") + ":A" + std::to_string(i) + "=B;A=1", static_cast<std::size_t>(i)));
  lines[20] = "RE 21: C=D;A=1";  // a label of its own: its row is its text
  const auto take = [&] {
    sv::Array1<std::string> document(1, static_cast<int>(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i) document(static_cast<int>(i + 1)) = lines[i];
    return rows.take(document, static_cast<int>(lines.size()));
  };
  const auto shown = [&] {
    Lines out;
    for (int k = 1; k <= rows.count(); ++k) out.push_back(rows.item(k));
    return out;
  };
  const auto fresh = [&] {
    Lines out;
    for (const std::string& l : lines)
      if (!l.empty()) out.push_back(sv::Trim(ReactionItem(l)));
    return out;
  };
  // A row with the digits of its label left out.
  const auto width = [](std::string row) {
    const std::size_t colon = row.find(':');
    for (std::size_t i = 0; i < colon && i < row.size(); ++i)
      if (std::isdigit(static_cast<unsigned char>(row[i]))) row[i] = '#';
    return row;
  };
  take();
  for (int step = 0; step < 60; ++step) {
    SCOPED_TRACE(step);
    const Lines before = shown();
    // An insert at AT: the lines from AT on move up to the first free number.
    const std::size_t at = random() % lines.size();
    std::size_t to = at + 1;
    while (to < lines.size() && !lines[to].empty()) ++to;
    if (to == lines.size()) lines.emplace_back();
    for (std::size_t k = to; k > at; --k)
      lines[k] = lines[k - 1].empty() || lines[k - 1].starts_with("RE ") ? lines[k - 1] : label(lines[k - 1], k);
    lines[at] = label(":N" + std::to_string(step) + "=M;A=2", at);
    const std::uint64_t taken = pages::ShownRows::RowsTaken();
    ASSERT_TRUE(take());
    ASSERT_EQ(shown(), fresh());
    // The lines it moved stayed; the one put in (and a line labelled
    // otherwise, which is not moved so) is made.
    const bool other = at <= 20 && to > 20 && lines[21].starts_with("RE ");
    EXPECT_LE(pages::ShownRows::RowsTaken() - taken, other ? 3u : 1u);
    std::vector<std::string> removed, made;
    std::vector<std::pair<std::string, std::string>> renumbered;
    ASSERT_TRUE(rows.lastChange(removed, made));
    rows.lastChangeRelabelled(renumbered);
    std::multiset<std::string> expected, now;
    for (const std::string& r : before) expected.insert(r);
    for (const auto& [was, is] : renumbered) {
      const auto it = expected.find(was);
      ASSERT_NE(it, expected.end()) << was;
      expected.erase(it);
      expected.insert(is);
    }
    for (const std::string& r : removed) {
      const auto it = expected.find(r);
      ASSERT_NE(it, expected.end()) << r;
      expected.erase(it);
    }
    expected.insert(made.begin(), made.end());
    std::multiset<std::string> e, n;
    for (const std::string& r : expected) e.insert(width(r));
    for (const std::string& r : shown()) n.insert(width(r));
    ASSERT_EQ(e, n);
  }
}

TEST(ShownRowsFollow, EverySequenceOfChangesOfTheirLines) {
  for (const bool skipBlank : {true, false}) {
    SCOPED_TRACE(skipBlank ? "blank lines make no row" : "every line a row");
    std::mt19937 random(skipBlank ? 7 : 11);
    pages::ShownRows rows(&ReactionItem, skipBlank, " - none -");
    std::vector<std::string> lines;
    const auto fresh = [&] {
      Lines out;
      for (const std::string& l : lines)
        if (!skipBlank || l.find_first_not_of(' ') != std::string::npos) out.push_back(sv::Trim(ReactionItem(l)));
      if (out.empty()) out.push_back(" - none -");
      return out;
    };
    const auto shown = [&] {
      Lines out;
      for (int k = 1; k <= rows.count(); ++k) out.push_back(rows.item(k));
      return out;
    };
    int made = 0;
    for (int step = 0; step < 400; ++step) {
      const Lines before = shown();
      const auto at = [&](std::size_t extra) { return random() % (lines.size() + extra); };
      const int kind = static_cast<int>(random() % 7);
      ++made;
      const std::string text = "RE" + std::to_string(made) + ": A = B; A=" + std::to_string(made % 5);
      // The rows a change of lines in place makes: those of the lines whose
      // text it changed (-1: not counted).
      std::int64_t rowsMade = -1;
      if (kind == 6 && lines.size() >= 8) {
        // Lines set near both ends of the list at once, the others kept.
        rowsMade = 0;
        for (const std::size_t i : {random() % 3, lines.size() - 1 - random() % 3}) {
          const std::string now = random() % 4 == 0 ? std::string() : text + std::to_string(i);
          if (now != lines[i] && (!skipBlank || !now.empty())) ++rowsMade;
          lines[i] = now;
        }
      } else if (kind == 0 || lines.empty()) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at(1)), text);
      else if (kind == 1) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at(0)));
      else if (kind == 2) lines[at(0)] = text;
      else if (kind == 3) lines[at(0)] = "";
      else if (kind == 4) lines.resize(lines.size() + random() % 4);
      else if (step % 50 == 0) lines.clear();
      sv::Array1<std::string> document(1, std::max<int>(static_cast<int>(lines.size()), 1));
      for (std::size_t i = 0; i < lines.size(); ++i) document(static_cast<int>(i + 1)) = lines[i];
      const std::uint64_t revision = rows.revision();
      const std::uint64_t taken = pages::ShownRows::RowsTaken();
      const bool changed = rows.take(document, static_cast<int>(lines.size()));
      ASSERT_EQ(shown(), fresh()) << "step " << step;
      if (rowsMade >= 0 && revision > 0) {
        ASSERT_EQ(pages::ShownRows::RowsTaken() - taken, static_cast<std::uint64_t>(rowsMade)) << "step " << step;
      }
      ASSERT_EQ(rows.revision(), revision + (changed ? 1 : 0));
      std::vector<std::string> removed, added;
      if (!rows.lastChange(removed, added) || !changed) continue;
      // The rows before, less those removed and with those made, are the rows after.
      std::multiset<std::string> expected(before.begin(), before.end()), now;
      for (const std::string& r : shown()) now.insert(r);
      for (const std::string& r : removed) {
        const auto it = expected.find(r);
        ASSERT_NE(it, expected.end()) << r;
        expected.erase(it);
      }
      expected.insert(added.begin(), added.end());
      expected.erase(" - none -");
      now.erase(" - none -");
      ASSERT_EQ(expected, now) << "step " << step;
    }
  }
}
