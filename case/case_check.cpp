// The run's verdict on a changed case, read in a child process so that the
// readers, which fill and free the shared case lists, leave the window's
// document alone.
#include "case/case_check.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "case/case_document.h"
#include "case/check/protocol.h"
#include "case/check/reader_program.h"
#include "case/check/warm_readers.h"
#include "case/check/refusal_lines.h"
#include "case/check/reading.h"
#include "case/check/check_copy.h"
#include "case/case_files.h"
#include "case/case_read_port.h"
#include "case/case_text.h"
#include "case/check_unanswered.h"
#include "case/references.h"
#include "case/text_in_copy.h"
#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/error_exit.h"
#include "engine/base/input_file.h"
#include "engine/base/fork_locks.h"
#include "engine/base/messages.h"
#include "engine/base/text_routines.h"
#include "engine/input/block_readers.h"
#include "engine/input/translation.h"
#include "engine/kinetics/integration.h"
#include "engine/run/run_driver.h"

namespace solvarion {

using namespace casecheck;

namespace {

CaseRefusal First(const std::vector<CaseRefusal>& refusals) {
  return refusals.empty() ? CaseRefusal{} : refusals.front();
}

// Whether two refusals are one: the same message naming the same line.
bool SameRefusal(const CaseRefusal& a, const CaseRefusal& b) {
  return a.message == b.message && Squeezed(a.line) == Squeezed(b.line);
}

}  // namespace

std::string CaseRefusal::text() const { return line.empty() ? message : message + "\r" + line; }

CaseRefusal CheckCaseChange(const std::function<void()>& change, const std::function<void()>& settle,
                            std::chrono::milliseconds wait);

struct CaseFileCheck::Running {
  Running(const std::string& path, bool direct) : copy({.file = path, .direct = direct}) {}
  const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  CheckCopy copy;
};

CaseFileCheck::CaseFileCheck(const std::string& path, bool direct) : running_(std::make_unique<Running>(path, direct)) {}

CaseFileCheck::~CaseFileCheck() = default;

namespace {
thread_local bool checkingFile = false;
// While one lives, the calling thread waits for the check of a case file.
struct FileCheckMark {
  const bool outer = std::exchange(checkingFile, true);
  ~FileCheckMark() { checkingFile = outer; }
};
}  // namespace

bool CheckOfCaseFile() { return checkingFile; }

CaseRefusal CaseFileCheck::verdict() {
  if (!running_) return CaseRefusal{"The case could not be checked (its verdict was taken already)", ""};
  const FileCheckMark mark;
  const CheckEnd end;
  const std::vector<CaseRefusal> refusals = running_->copy.answer(running_->start, std::chrono::milliseconds(AnswerWaitMs));
  running_.reset();  // reaped and its folder gone before the port is told
  return First(refusals);
}

CaseRefusal CheckCaseFile(const std::string& path) { return CaseFileCheck(path).verdict(); }

CaseRefusal CheckLoadedCase(const std::string& path) {
  const FileCheckMark mark;
  const CheckEnd end;
  const auto start = std::chrono::steady_clock::now();
  const auto wait = std::chrono::milliseconds(AnswerWaitMs);
  CheckCopy file({.file = path, .warmFile = true});
  // Side by side with the file's reading, the document as the checks of
  // its changes write it: its reader is warm for them, and its text, taken,
  // is known taken.
  CheckCopy asItStands({.knownTaken = RememberedTaken()});
  const CaseRefusal verdict = First(file.answer(start, wait));
  if (CheckCancelled(verdict)) return verdict;
  if (asItStands.answer(start, wait).empty()) RememberTaken(asItStands.takenText());
  return verdict;
}

CaseRefusal CheckCaseChange(const std::function<void()>& change) {
  return CheckCaseChange(change, std::chrono::milliseconds(AnswerWaitMs));
}

CaseRefusal CheckCaseChange(const std::function<void()>& change, std::chrono::milliseconds wait) {
  return CheckCaseChange(change, {}, wait);
}

CaseRefusal CheckCaseChange(const std::function<void()>& change, const std::function<void()>& settle) {
  return CheckCaseChange(change, settle, std::chrono::milliseconds(AnswerWaitMs));
}

namespace {

// The check of the items left after a round of CheckItemsChange, made
// while that round's check was read (the next round's changed case copy),
// and what that round's changed case copy tells when its read passed over
// refused lines.
struct ItemsAhead {
  std::unique_ptr<CheckCopy> made;
  CheckCopy::PassedOver passedOver;
};

// The refusals CHANGE brings (NewCaseRefusals).
// KNOWNTAKEN: the digest of a text read and taken (not read again);
// TAKEN, when given, receives that of the changed text when its read took
// it. FIRST: only the first new refusal is wanted (CheckCaseChange).
// FORESEEN: the change the caller foresees checking next, read beside by a
// warm reader of its own when one can be had (FORESEENTAKEN: whether the
// run took it). ITEMS: a round of CheckItemsChange (its copy of CHANGE may
// be made already: then neither FIRST nor SETTLE nor FORESEEN is given).
std::vector<CaseRefusal> NewRefusals(const std::function<void()>& change, const std::function<void()>& settle,
                                     std::chrono::milliseconds wait, const std::string& knownTaken = {},
                                     std::string* taken = nullptr, bool first = false,
                                     const std::function<void()>& foreseen = {}, bool* foreseenTaken = nullptr,
                                     ItemsAhead* items = nullptr) {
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

}  // namespace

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
