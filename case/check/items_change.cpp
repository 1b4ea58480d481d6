// The rounds of many items put in at once (Accept all of a librarian):
// one check names every refused item, the items left are checked again.
// Called by the librarians and the table store.
#include <algorithm>
#include <memory>

#include "case/case_check.h"
#include "case/check/new_refusals.h"
#include "case/check/protocol.h"
#include "case/check/reader_program.h"

namespace solvarion {

using namespace casecheck;

std::vector<CaseRefusal> CheckItemsChange(const std::vector<std::string>& items,
                                          const std::function<void(const std::vector<int>& taken)>& apply,
                                          std::vector<int>& taken) {
  std::vector<CaseRefusal> refused;
  taken.clear();
  for (int i = 0; i < static_cast<int>(items.size()); ++i) taken.push_back(i);
  // The items of FROM that the refusals FOUND leave, in their order: each
  // refusal takes out the first item still in that it names (NAMED gets it).
  const auto left = [&items](std::vector<int> from, const std::vector<CaseRefusal>& found,
                             std::vector<CaseRefusal>* named) {
    for (const CaseRefusal& r : found) {
      const auto item = std::find_if(from.begin(), from.end(),
                                     [&](int i) { return RefusalNames(r, items[static_cast<std::size_t>(i)]); });
      if (item == from.end()) continue;
      if (named) named->push_back(r);
      from.erase(item);
    }
    return from;
  };
  // One check names every refused item at once; the items left are checked
  // again, since an item may stand on one that went (a case the check read
  // already without the items that went is not read again).
  std::string read;
  // The items left by the refused reaction lines a round's read passed over
  // are put in a copy while the case without those lines is read: when that
  // read takes it and the round names just those items, the copy is the
  // next round's (its text is then known taken, or read beside at once).
  std::unique_ptr<CheckCopy> next;
  std::vector<int> nextTaken;
  std::string nextText;
  // However the check ends, a copy made for a round that did not come is
  // ended with its reader.
  struct Unwanted {
    std::unique_ptr<CheckCopy>& copy;
    ~Unwanted() {
      if (copy) copy->abandon();
    }
  } unwanted{next};
  while (!taken.empty()) {
    ItemsAhead ahead;
    if (next && nextTaken == taken && !read.empty() && nextText == read) ahead.made = std::move(next);
    if (next) next->abandon();
    next.reset();
    ahead.passedOver = [&](const std::vector<CaseRefusal>& sofar, const std::string& text) {
      std::vector<int> kept = left(taken, sofar, nullptr);
      if (kept.size() == taken.size() || kept.empty()) return;
      // Taken when that text is (the next round knows it taken then).
      TakenTexts known = RememberedTaken();
      known.push_back(text);
      next = std::make_unique<CheckCopy>(
          CheckCopy::Order{.change = [&apply, kept] { apply(kept); }, .knownTaken = std::move(known)});
      nextTaken = std::move(kept);
      nextText = text;
    };
    const std::vector<CaseRefusal> found = NewRefusals([&] { apply(taken); }, {},
                                                       std::chrono::milliseconds(AnswerWaitMs), read, &read, false,
                                                       {}, nullptr, &ahead);
    if (found.empty()) break;
    if (CheckCancelled(found.front())) {
      // Cancelled: nothing is taken.
      taken.clear();
      return {found.front()};
    }
    const std::size_t before = refused.size();
    taken = left(std::move(taken), found, &refused);
    const bool named = refused.size() > before;
    if (named) continue;
    // The refusals name no item (a case-wide finding): each item on its own.
    std::vector<int> kept;
    for (int i : taken) {
      std::vector<int> one = kept;
      one.push_back(i);
      const CaseRefusal alone = CheckCaseChange([&] { apply(one); });
      if (CheckCancelled(alone)) {
        taken.clear();
        return {alone};
      }
      if (alone) {
        refused.push_back(CaseRefusal{alone.message, alone.line.empty() ? items[static_cast<std::size_t>(i)] : alone.line});
      } else {
        kept.push_back(i);
      }
    }
    taken = kept;
    break;
  }
  return refused;
}

}  // namespace solvarion
