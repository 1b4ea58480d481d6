// The verdict on a change: the refusals it brings that the case as it
// stands did not have, and the public checks of changes built on it.
#include "case/check/new_refusals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "case/check/protocol.h"
#include "case/check/reader_program.h"
#include "case/check/refusal_lines.h"
#include "case/check_unanswered.h"
#include "case/references.h"

namespace solvarion {

namespace casecheck {

namespace {

// Whether two refusals are one: the same message naming the same line.
bool SameRefusal(const CaseRefusal& a, const CaseRefusal& b) {
  return a.message == b.message && Squeezed(a.line) == Squeezed(b.line);
}

}  // namespace

CaseRefusal First(const std::vector<CaseRefusal>& refusals) {
  return refusals.empty() ? CaseRefusal{} : refusals.front();
}


std::vector<CaseRefusal> NewRefusals(const std::function<void()>& change, const std::function<void()>& settle,
                                     std::chrono::milliseconds wait, const std::string& knownTaken,
                                     std::string* taken, bool first, const std::function<void()>& foreseen,
                                     bool* foreseenTaken, ItemsAhead* items) {
  if (foreseenTaken) *foreseenTaken = false;
  const auto settled = [&] {
    if (settle) settle();
  };
  const CheckEnd end;
  const auto start = std::chrono::steady_clock::now();
  const TakenTexts remembered = RememberedTaken();
  TakenTexts known = remembered;
  if (!knownTaken.empty()) known.push_back(knownTaken);
  // The foreseen change goes first: the changed case's reader is told
  // where that text's digest will stand, and stops where its next read
  // would be of that text (read beside, it is read once).
  std::optional<CheckCopy> ahead;
  if (foreseen && !settle && !first) {
    ahead.emplace(CheckCopy::Order{.change = foreseen, .knownTaken = known, .foresees = true});
    if (!ahead->made()) ahead.reset();
  }
  const auto changeSettled = [&] {
    change();
    settled();
  };
  // The first refusal alone is wanted when the case as it stands is known
  // taken, which the copy sees before the change (a settle step would have
  // to be made on the case as it stands too: then every refusal is read).
  // The case as it stands, written for its own check, tells its digest to
  // the changed case's copy: it is written once.
  int stands[2] = {-1, -1};
  const bool firstOnly = first && !settle && !ahead;
  if (firstOnly && ::pipe2(stands, O_CLOEXEC) != 0) stands[0] = stands[1] = -1;
  // Made ahead as it would be made here, its change being CHANGE.
  std::unique_ptr<CheckCopy> afterMade = items ? std::move(items->made) : nullptr;
  if (!afterMade && ahead)
    afterMade = std::make_unique<CheckCopy>(
        CheckCopy::Order{.change = changeSettled, .knownTaken = known, .foreseen = ahead->digestFile()});
  else if (!afterMade)
    afterMade = std::make_unique<CheckCopy>(CheckCopy::Order{
        .change = changeSettled, .knownTaken = known, .firstOnly = firstOnly, .standing = {stands[0], stands[1], false}});
  CheckCopy& after = *afterMade;
  if (items && items->passedOver) after.whenPassedOver(std::move(items->passedOver));
  // The case as it stands is read beside the changed one from the start: a
  // change it refuses is answered about as soon as one it takes. Its answer
  // is waited for only when the change brings a refusal; a text known taken
  // is not read again. A change the caller expects to write a text known
  // taken (the items left after a check of many) is answered at once: the
  // case as it stands is copied only when the change did not.
  std::optional<CheckCopy> asItStandsMade;
  const auto standsMade = [&] {
    if (!asItStandsMade)
      asItStandsMade.emplace(
          CheckCopy::Order{.change = settled, .knownTaken = remembered, .standing = {stands[0], stands[1], true}});
    return &*asItStandsMade;
  };
  if (knownTaken.empty() || firstOnly) standsMade();
  // Held now by the two copies alone: the changed case's copy finds the
  // pipe's end when the other has told its digest or has gone.
  for (int& fd : stands)
    if (fd >= 0) {
      ::close(fd);
      fd = -1;
    }
  Moved moved;
  std::optional<std::vector<CaseRefusal>> before;
  // The older refusals, each naming a line the change renumbered by its new
  // number (it is the same refusal).
  const auto readBefore = [&] {
    if (before) return;
    CheckCopy& asItStands = *standsMade();
    before = asItStands.answer(start, wait);
    RememberTaken(asItStands.takenText());
    if (!before->empty() && CheckCancelled(before->front())) return;
    if (!before->empty() && CheckUnanswered(before->front())) before->clear();
    if (!before->empty()) moved.expand();
    for (CaseRefusal& b : *before) {
      b.line = RenumberedRefusalLine(b.line, NamedKind::Reaction, moved.reactions);
      b.line = RenumberedRefusalLine(b.line, NamedKind::PlotExpression, moved.plotExpressions);
      b.message = RenumberedMessage(b.message, NamedKind::Reaction, moved.reactions);
      b.message = RenumberedMessage(b.message, NamedKind::PlotExpression, moved.plotExpressions);
    }
  };
  // A change is taken when it brings no refusal the case did not have
  // already: every refusal is compared (each older one stands for one of
  // the changed case), so a fault behind an older one is not hidden by it,
  // and mending one line of several is not refused for the next.
  const auto withoutOlder = [&](std::vector<CaseRefusal> changed) {
    std::vector<CaseRefusal> older = *before;
    std::erase_if(changed, [&](const CaseRefusal& r) {
      const auto same = std::find_if(older.begin(), older.end(), [&](const CaseRefusal& b) { return SameRefusal(r, b); });
      if (same == older.end()) return false;
      older.erase(same);
      return true;
    });
    return changed;
  };
  // The whole answer is waited for: a first refusal is no verdict before
  // the answer it starts has proved to be one (bounded and ended).
  std::vector<CaseRefusal> changed = after.answer(start, wait, &moved);
  std::string tookText = after.takenText();
  if (ahead && !(!changed.empty() && (CheckUnanswered(changed.front()) || CheckCancelled(changed.front())))) {
    const std::vector<CaseRefusal> next = ahead->answer(start, wait);
    if (!next.empty() && CheckCancelled(next.front())) return next;
    const bool aheadTaken = next.empty() && !ahead->takenText().empty();
    if (aheadTaken) RememberTaken(ahead->takenText());
    if (foreseenTaken) *foreseenTaken = aheadTaken;
    if (!after.continuedAs().empty()) {
      // The answer stopped at the foreseen text: whole when that text was
      // taken; otherwise its every refusal is read as ever.
      if (!aheadTaken || ahead->takenText() != after.continuedAs()) {
        if (foreseenTaken) *foreseenTaken = false;
        ahead.reset();
        afterMade.reset();
        return NewRefusals(change, settle, wait, knownTaken, taken, first);
      }
      tookText = after.continuedAs();
    }
  }
  if (taken) *taken = tookText;
  RememberTaken(tookText);
  if (changed.empty() || CheckUnanswered(changed.front()) || CheckCancelled(changed.front())) return changed;
  readBefore();
  if (!before->empty() && CheckCancelled(before->front())) return *before;
  return withoutOlder(changed);
}

}  // namespace casecheck

using namespace casecheck;

std::string CaseRefusal::text() const { return line.empty() ? message : message + "\r" + line; }

CaseRefusal CheckCaseChange(const std::function<void()>& change, const std::function<void()>& settle,
                            std::chrono::milliseconds wait);

CaseRefusal CheckCaseChange(const std::function<void()>& change) {
  return CheckCaseChange(change, std::chrono::milliseconds(AnswerWaitMs));
}

CaseRefusal CheckCaseChange(const std::function<void()>& change, std::chrono::milliseconds wait) {
  return CheckCaseChange(change, {}, wait);
}

CaseRefusal CheckCaseChange(const std::function<void()>& change, const std::function<void()>& settle) {
  return CheckCaseChange(change, settle, std::chrono::milliseconds(AnswerWaitMs));
}

std::vector<CaseRefusal> NewCaseRefusals(const std::function<void()>& change, const std::function<void()>& settle,
                                         std::chrono::milliseconds wait) {
  return NewRefusals(change, settle, wait);
}

std::vector<CaseRefusal> NewCaseRefusals(const std::function<void()>& change) {
  return NewCaseRefusals(change, {}, std::chrono::milliseconds(AnswerWaitMs));
}

std::vector<CaseRefusal> NewCaseRefusals(const std::function<void()>& change, const std::string& knownTaken,
                                         std::string& taken) {
  return NewRefusals(change, {}, std::chrono::milliseconds(AnswerWaitMs), knownTaken, &taken);
}

std::vector<CaseRefusal> NewCaseRefusals(const std::function<void()>& change, const std::string& knownTaken,
                                         std::string& taken, const std::function<void()>& foreseen,
                                         bool& foreseenTaken) {
  return NewRefusals(change, {}, std::chrono::milliseconds(AnswerWaitMs), knownTaken, &taken, false, foreseen,
                     &foreseenTaken);
}

CaseRefusal CheckCaseChange(const std::function<void()>& change, const std::function<void()>& settle,
                            std::chrono::milliseconds wait) {
  return First(NewRefusals(change, settle, wait, {}, nullptr, true));
}

CaseRefusal CheckListChange(CaseList list, const std::function<void(CaseListEditor&)>& change) {
  return CheckCaseChange([&] { EditCaseList(list, change, true); });
}

}  // namespace solvarion
