// The one judge of what may be stored in the case: a change is put into the
// case as it stands, the case is written as a case file and read by the
// run's own reader and then by the document's reader with its second pass.
// What they refuse is not stored. Every editor, librarian, import and job
// read asks here; nothing else copies the run's checks.
//
// The change and the readers work on the shared case lists, so the check runs
// in a copy of the program (a child process): the document of the window is
// never touched by it, whatever the readers do.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "case/case_edit.h"

namespace solvarion {

// The run's refusal of a case: its message ("&" turned into line breaks) and
// the line it names. Blank message: the run takes the case.
struct CaseRefusal {
  std::string message;
  std::string line;
  explicit operator bool() const { return !message.empty(); }
  // The message, a line break and the line named.
  std::string text() const;
};

// The verdict on the case as it stands with CHANGE applied. CHANGE changes the
// case's lists as the editor will (EditCaseList and the table store may be
// used: the pages are not refreshed by the check). A case the run already
// refuses without the change is not blamed on it: the change is refused there
// only when it brings a refusal the case did not have (every refusal is
// compared, see NewCaseRefusals).
CaseRefusal CheckCaseChange(const std::function<void()>& change);
// The same with the reader given WAIT to answer (60 s above); a reader that
// has not answered by then is stopped and the change refused. Whatever way
// the check ends, its copy of the program is gone and no file of it is left.
CaseRefusal CheckCaseChange(const std::function<void()>& change, std::chrono::milliseconds wait);
// The same where SETTLE is made after CHANGE, and alone for the case as it
// stands: the case is judged without what SETTLE takes out (a part no run
// reads yet, such as a pasted table of no type), before and after.
CaseRefusal CheckCaseChange(const std::function<void()>& change, const std::function<void()>& settle);
// Every refusal CHANGE brings that the case as it stands does not have (a
// refusal behind another is found too: the run's reader is asked again
// with each refused line taken out). Empty: the change is taken.
std::vector<CaseRefusal> NewCaseRefusals(const std::function<void()>& change);
std::vector<CaseRefusal> NewCaseRefusals(const std::function<void()>& change, const std::function<void()>& settle,
                                         std::chrono::milliseconds wait);
// The same where an earlier check's reading took a text of digest
// KNOWNTAKEN ("": none): a changed case that is that text is taken without
// being read again. TAKEN receives the digest of the text this check's
// reading took ("" when it took none).
std::vector<CaseRefusal> NewCaseRefusals(const std::function<void()>& change, const std::string& knownTaken,
                                         std::string& taken);
// The same where FORESEEN is the change the caller foresees checking next
// when the refusals name what it expects (CHANGE with the lines it expects
// refused gone): its case is read beside CHANGE's by a warm reader, and the
// reading of CHANGE's case stops where its next read would be of that very
// text. FORESEENTAKEN: whether the run took FORESEEN's case (a check of it
// now would be taken at once). The refusals are those of the check without
// FORESEEN, and so is TAKEN.
std::vector<CaseRefusal> NewCaseRefusals(const std::function<void()>& change, const std::string& knownTaken,
                                         std::string& taken, const std::function<void()>& foreseen,
                                         bool& foreseenTaken);
// The same for one change of one list.
CaseRefusal CheckListChange(CaseList list, const std::function<void(CaseListEditor&)>& change);

// The verdict on the case file PATH as the run reads it (engine reader, then
// the document's reader with its second pass), read in a copy of the program.
CaseRefusal CheckCaseFile(const std::string& path);
// The same for the case file PATH the document was just loaded from (a
// load's check): read by a warm reader while another reads the document as
// it stands, so that the checks of the changes after the load are read by
// warm readers and find the case as it stands known taken. Only from the
// thread the changes are checked on (the warm readers end with it).
CaseRefusal CheckLoadedCase(const std::string& path);
// The same check started now, its verdict taken when it is wanted: several
// run side by side. However it ends (its verdict taken or not), its reader
// is gone and no file of it is left.
class CaseFileCheck {
 public:
  // DIRECT: the reader program is started straight away, not from a copy of
  // this process (the runner's job, whose next read a copy would slow).
  explicit CaseFileCheck(const std::string& path, bool direct = false);
  ~CaseFileCheck();
  CaseFileCheck(const CaseFileCheck&) = delete;
  CaseFileCheck& operator=(const CaseFileCheck&) = delete;
  // The verdict, waited for as CheckCaseFile waits; asked once.
  CaseRefusal verdict();

 private:
  struct Running;
  std::unique_ptr<Running> running_;
};
// The number (from 1) of the line of the case file PATH that REFUSAL names;
// 0 when none does.
int RefusedLineNumber(const std::string& path, const CaseRefusal& refusal);

// For many items put in at once (Accept all of a librarian): ITEMS are the
// case lines each item adds, APPLY(taken) makes the change of the items
// TAKEN. One check finds every item the run refuses (each refusal names
// the item's line); they are left out and the rest is checked again. Returns the
// refusals, one per item left out; TAKEN the items kept, in their order.
std::vector<CaseRefusal> CheckItemsChange(const std::vector<std::string>& items,
                                          const std::function<void(const std::vector<int>& taken)>& apply,
                                          std::vector<int>& taken);

// How the program waits for a check's copy: between short waits the check
// asks the port, which keeps the window painted and, once the check takes
// longer than a moment, shows its progress with a Cancel. Without a port
// (the runner, tests) the check just waits.
class CaseCheckWaitPort {
 public:
  virtual ~CaseCheckWaitPort() = default;
  // The check has waited ELAPSED so far. False: the user cancelled it; the
  // copy is stopped and the change is not taken.
  virtual bool waiting(std::chrono::milliseconds elapsed) = 0;
  // The check is over (its copy reaped, its files gone).
  virtual void done() = 0;
};
void SetCaseCheckWaitPort(std::shared_ptr<CaseCheckWaitPort> port);
// Whether the check the calling thread waits for is of a case file (a load's,
// a job's): no change of the user's waits for its verdict, so the port may
// end it for a command that ends the program. False for a change's check.
bool CheckOfCaseFile();

// The message of a check the user cancelled.
extern const char* const CheckCancelledText;
bool CheckCancelled(const CaseRefusal& refusal);

// Whether the refusal names LINE (its text without blanks and letter case).
bool RefusalNames(const CaseRefusal& refusal, const std::string& line);
// Lines found by the texts a refusal names them by, as RefusalNames
// compares: the lines of many refusals without a walk over every line for
// each (a removal of thousands of reactions brings thousands).
class RefusalLineIndex {
 public:
  // The line numbered AT (in the caller's own numbering, ascending) reads LINE.
  void add(std::string_view line, std::size_t at);
  // The numbers of the lines a refusal naming REFUSED names, ascending.
  std::vector<std::size_t> named(const std::string& refused) const;

 private:
  // A line's key: its place in the pool of keys, its hash and its number.
  // The keys of a hundred thousand lines are one text and two flat lists
  // (no string or list of their own per line, each made and freed).
  struct Key {
    std::uint64_t hash;
    std::size_t from, length, at;
  };
  // Keys found by hash: the chains of keys of one bucket, in the order the
  // keys were added (built at the first look: no sort of all the keys).
  struct Table {
    static constexpr std::uint32_t None = ~std::uint32_t{0};
    std::vector<Key> keys;
    std::vector<std::uint32_t> heads, next;
    void build();
  };
  void matching(const Table& table, std::string_view key, std::vector<std::size_t>& out) const;
  std::string pool_;  // the squeezed lines one after another
  mutable Table squeezed_, labelled_;
  mutable bool built_ = true;
};

// The check's reading in a fresh process (the program solvarion-check, found
// beside the running program or one folder up): every refusal of the case
// file PATH (at most MOST; SCRATCH the check's folder for the copies with a
// refused line taken out), written on OUT as the check's copy sends it: each
// refusal as soon as it is found, then the end. False: OUT took not all.
// A fresh process reads several times faster than a copy of a large program,
// whose every page it writes must first be copied; the reading is the same.
// READING: the window's reading of the case is made after the run's
// (InTurn), or, in a fresh reader program, in a copy of it while the run's
// goes on (SideBySide): the answer is the same, byte for byte.
// GATHER: the refusals of reaction lines that stand one after another are
// gathered in one read, each line passed over as the read without it would
// go on (Gathered), or the case is read again for each (OnePerRead): the
// answer is the same, byte for byte, but for the marks a gathered answer
// puts where the read of the case without the lines passed over starts.
// FORESEEN ("": none): a file that holds, once it is there, the digest of a
// text another reader reads beside this one; a read of a copy that is that
// text is not made: the answer ends with the text's digest instead, the
// rest of it being that other reading's.
enum class CheckReading { SideBySide, InTurn };
enum class RefusalReads { Gathered, OnePerRead };
bool CaseCheckAnswer(const std::string& path, const std::string& scratch, int most, int out,
                     CheckReading reading = CheckReading::InTurn, RefusalReads gather = RefusalReads::Gathered,
                     const std::string& foreseen = {});

// A warm reader (the reader program started with "--warm" by the program
// that checks): reads each case file it is asked to read on IN (one question
// at a time) and writes its answer on OUT as CaseCheckAnswer does in a fresh
// reader, after the question's number; its heap, and that of the copy of it
// made at its start that reads beside it as the window does, are kept from
// one case to the next. Returns when IN ends.
void ServeCaseChecks(int in, int out);
// The warm readers of this program end now (reaped); the next check starts
// fresh ones. A check cancelled, timed out or not answered ends them itself.
void EndWarmCaseCheckers();

// The reader program the checks start from now on ("": none, the copy reads
// the case itself), instead of the one found beside the program. WARM: it is
// kept warm between checks (solvarion-check --warm); otherwise it is started
// for each reading with the case file to read.
void UseCaseCheckerProgram(const std::string& path, bool warm = true);

}  // namespace solvarion
