// The reader's side of a check: every refusal of a case file, found by
// reading it again with each refused line taken out, written as the
// check's answer. Run by the reader program (solvarion-check, fresh or kept
// warm by ServeCaseChecks) or, without one, by the check's copy of the
// program (case/check/check_copy.cpp).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "case/case_check.h"
#include "case/case_text.h"
#include "case/check/protocol.h"
#include "case/check/reading.h"
#include "case/check/refusal_lines.h"
#include "case/text_in_copy.h"
#include "engine/base/common.h"
#include "engine/base/input_file.h"
#include "engine/base/text_routines.h"
#include "engine/input/block_readers.h"
#include "engine/input/translation.h"
#include "engine/run/run_driver.h"

namespace solvarion {

using namespace casecheck;

namespace {

// The case file's lines (in its text, read in one piece: a case of 100,000
// reactions is no hundred thousand strings), those taken out marked, and
// the copies of the file without them.
class CaseLines {
 public:
  // The lines of the file PATH, read at the first call.
  void read(const std::string& path) {
    if (!lines_.empty()) return;
    InputFile in(path);
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
      text_.append(buffer, static_cast<std::size_t>(in.gcount()));
    // As getline splits it: a last line without its line end is a line.
    for (std::size_t at = 0; at < text_.size();) {
      const std::size_t end = std::min(text_.find('\n', at), text_.size());
      lines_.emplace_back(text_.data() + at, end - at);
      at = end + 1;
    }
    out_.assign(lines_.size(), false);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      const std::size_t first = lines_[i].find_first_not_of(' ');
      if (first != std::string::npos && lines_[i][first] != '$') index_.add(lines_[i], i);
    }
  }
  // The first line still in that the refusal of REFUSED names goes out.
  bool takeOut(const std::string& refused) {
    for (std::size_t i : index_.named(refused))
      if (!out_[i]) {
        out_[i] = true;
        return true;
      }
    return false;
  }
  // The one line still in that the refusal of REFUSED names goes out, when
  // there is just one and it reads as REFUSED does.
  bool takeOutTheOne(const std::string& refused) {
    std::vector<std::size_t> named = index_.named(refused);
    std::erase_if(named, [&](std::size_t i) { return out_[i]; });
    if (named.size() != 1 || Squeezed(lines_[named.front()]) != Squeezed(refused)) return false;
    out_[named.front()] = true;
    return true;
  }
  // A refusal its block reader gave that names no line of the file (an
  // isotope of the block without its activity, say): the block's data
  // lines go out together, so that what the run reads after it is judged
  // too.
  bool takeOutBlock(const std::string& block) {
    if (casetext::Trimmed(block).empty()) return false;
    bool inside = false, any = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      const std::size_t first = lines_[i].find_first_not_of(" \t");
      if (first == std::string::npos) continue;
      const char c = lines_[i][first];
      if (c == '$') {
        inside = CEQUAL(COMPRESS(std::string(lines_[i])), casetext::Trimmed(block));
        continue;
      }
      if (!inside || c == '!' || c == '*' || out_[i]) continue;
      out_[i] = true;
      any = true;
    }
    return any;
  }
  // The lines still in, each with its line end, handed to TAKE: the runs of
  // them as they stand in the text, one piece each.
  template <class Take>
  void eachPiece(const Take& take) const {
    for (std::size_t i = 0; i < lines_.size();) {
      if (out_[i]) {
        ++i;
        continue;
      }
      const char* const from = lines_[i].data();
      while (i < lines_.size() && !out_[i]) ++i;
      const char* const to = lines_[i - 1].data() + lines_[i - 1].size();
      if (to < text_.data() + text_.size()) {
        take(std::string_view(from, static_cast<std::size_t>(to - from) + 1));
      } else {
        // The last line, without its line end in the file.
        take(std::string_view(from, static_cast<std::size_t>(to - from)));
        take(std::string_view("\n"));
      }
    }
  }

 private:
  std::string text_;
  std::vector<std::string_view> lines_;
  std::vector<bool> out_;
  RefusalLineIndex index_;
};

// In the child: every refusal of the case file PATH, each as "message \0
// line" handed to EMIT as it is found. After a refusal that names a line of
// the file the line is taken out of the copy and the copy read again, so a
// refusal behind the first is found too (at most MOST reads); after one its
// block reader gave that names no line, the block's data lines go out. The
// copies stand in SCRATCH (the check's own folder), never beside a file of
// the user's.
// FORESEEN ("": none) names the file holding the digest of the text read
// beside (ContinuedFrame): a copy of that text is not read here, CONTINUED
// is told its digest. PASSEDOVER is told the digest of the text read after
// the first read that passed over refused lines, before that read (once:
// the answer stays within its bound of frames). WINDOWBESIDE: in a warm
// reader, its own copy that reads as the window does (null elsewhere).
void EveryRefusal(const std::string& path, const std::string& scratch, int most, CheckReading reading,
                  RefusalReads gather, const std::function<void(const std::string&)>& send,
                  const std::function<void(const std::string&)>& taken, const std::function<void()>& finished,
                  const std::string& foreseen, const std::function<void(const std::string&)>& continued,
                  std::function<void(const std::string&)> passedOver, TextsInCopy* const windowBeside) {
  std::size_t sent = 0;
  const auto emit = [&](const std::string& one) {
    ++sent;
    send(one);
  };
  const auto full = [&] { return sent >= MaxAnswerRefusals; };
  CaseLines lines;
  // The reads the case was read so far as one read for each refusal would
  // have read it: a reaction line passed over in a read counts as one.
  int round = 0;
  // A refused reaction line is passed over (and its refusal sent) where
  // the reading one refusal a read would go on after it with that very
  // line taken out: the one line still in that the refusal names. The read
  // that passed over lines is then no verdict: the case without them is
  // read next.
  int passed = 0;
  const auto pass = [&] {
    const std::string one = EngineVerdict(ErrorText, ErrorLine);
    const std::string refused = one.substr(one.find('\0') + 1);
    if (refused.empty() || round + 1 >= most || sent + 1 >= MaxAnswerRefusals) return false;
    lines.read(path);
    if (!lines.takeOutTheOne(refused)) return false;
    emit(one);
    ++round;
    ++passed;
    return true;
  };
  std::string current = path;
  std::string currentDigest;  // of the copy written last
  // The digest of the foreseen text, once its writer has put it in place
  // (none yet: every read is made here, as without it).
  const auto foreseenText = [&] {
    std::ifstream in(foreseen, std::ios::binary);
    std::string digest;
    if (in) std::getline(in, digest);
    return digest;
  };
  bool foreseenNext = false;  // the next read would be of the foreseen text
  const auto writeNext = [&] {
    // The window's reading beside a read that was refused is over before
    // the next copy is written in its place.
    if (windowBeside) windowBeside->drop();
    TextDigest digest;
    lines.eachPiece([&](std::string_view piece) { digest.add(piece); });
    currentDigest = digest.text();
    // The foreseen text is read beside: it is not written here.
    if (!foreseen.empty() && continued && currentDigest == foreseenText()) return foreseenNext = true;
    current = scratch + "/next-" + std::filesystem::path(path).filename().string();
    const int fd = ::open(current.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool written = true;
    lines.eachPiece([&](std::string_view piece) { written = written && WriteAll(fd, piece); });
    return ::close(fd) == 0 && written;
  };
  for (bool first = true; round < most; first = false, ++round) {
    if (foreseenNext) {
      continued(currentDigest);
      break;
    }
    RunReading told;
    passed = 0;
    // Side by side only in a fresh reader (a copy made after a reading
    // would copy every page either of them then writes), or at every read
    // of a warm reader, whose copy beside was made at its start.
    const bool beside = reading == CheckReading::SideBySide && (first || windowBeside);
    const std::string one = ReadAsTheRunDoes(current, beside, windowBeside, told,
                                             gather == RefusalReads::Gathered ? pass : std::function<bool()>());
    const std::string block = told.byTheRun ? RunParameters.CurrentBlock : std::string();
    if (passed > 0 && one == EngineVerdict(PassedOverText, "")) {
      if (!writeNext()) break;
      if (!foreseenNext && passedOver) std::exchange(passedOver, {})(currentDigest);
      --round;  // the next read is the one the passes stood for
      continue;
    }
    if (one.empty()) {
      // A text read and taken is known taken by its digest, unless the
      // reading read data files the case names (they may change).
      taken(told.namesDataFiles ? std::string() : current == path ? FileDigest(current) : currentDigest);
      break;
    }
    emit(one);
    const std::string refused = one.substr(one.find('\0') + 1);
    if (refused.empty() || round + 1 >= most || full()) break;
    lines.read(path);
    if (!lines.takeOut(refused)) {
      if (!lines.takeOutBlock(block) || !writeNext()) break;
      continue;
    }
    // The converters of the yields and concentrations check their lines one
    // after another against what the case read: the lines after a refused
    // one that they refuse too are told now, as reads without the ones
    // before would tell them (one read for a thousand orphans, not a
    // thousand reads).
    if (told.byTheRun)
      for (const ConverterRefusal& r : LaterConverterRefusals(ErrorText, ErrorLine)) {
        if (full() || !lines.takeOut(r.line)) break;
        emit(EngineVerdict(r.text, r.line));
      }
    if (full()) break;
    if (!writeNext()) break;
  }
  // Told before the lines and their index are freed (a tenth of a second
  // for a case of 100,000 reactions): the answer is whole now.
  finished();
}

// CaseCheckAnswer, BESIDE the warm reader's own copy that reads as the
// window does (null elsewhere).
bool Answer(const std::string& path, const std::string& scratch, int most, int out, CheckReading reading,
            RefusalReads gather, const std::string& foreseen, TextsInCopy* beside) {
  bool sent = true, ended = false;
  const auto send = [&](const std::string& frame) { sent = sent && WriteAll(out, frame); };
  const auto end = [&] {
    send(Frame(EndFrame, ""));
    ended = true;
  };
  try {
    const UnheardReading unheard;
    EveryRefusal(
        path, scratch, most, reading, gather, [&](const std::string& one) { send(Frame(RefusalFrame, one)); },
        [&](const std::string& digest) {
          if (!digest.empty()) send(Frame(TakenFrame, digest));
        },
        end, foreseen, [&](const std::string& digest) { send(Frame(ContinuedFrame, digest)); },
        [&](const std::string& digest) { send(Frame(PassedFrame, digest)); }, beside);
  } catch (const std::exception& e) {
    if (!ended) send(Frame(RefusalFrame, std::string("The case could not be checked: ") + e.what() + '\0'));
  }
  if (!ended) end();
  return sent;
}

}  // namespace

bool CaseCheckAnswer(const std::string& path, const std::string& scratch, int most, int out, CheckReading reading,
                     RefusalReads gather, const std::string& foreseen) {
  return Answer(path, scratch, most, out, reading, gather, foreseen, nullptr);
}

void ServeCaseChecks(int in, int out) {
  const UnheardReading unheard;
  // Made now, while this process is small: it reads beside every first
  // reading of a case, in memory that stays its own.
  TextsInCopy beside([](const std::string& path) { return ReadAsTheWindowDoes(path); });
  std::string pending;
  char buffer[4096];
  for (;;) {
    // One question: its frame whole (a question is written in one piece).
    while (pending.size() < 1 + LengthDigits ||
           pending.size() < 1 + LengthDigits + std::strtoull(pending.substr(1, LengthDigits).c_str(), nullptr, 10)) {
      if (pending.size() >= 1 + LengthDigits &&
          (pending[0] != QuestionFrame ||
           pending.substr(1, LengthDigits).find_first_not_of("0123456789") != std::string::npos ||
           std::strtoull(pending.substr(1, LengthDigits).c_str(), nullptr, 10) > MaxQuestionText))
        return;
      const ssize_t n = ::read(in, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      // The window has let its readers go (or is gone).
      if (n <= 0) return;
      pending.append(buffer, static_cast<std::size_t>(n));
    }
    const std::size_t length = std::strtoull(pending.substr(1, LengthDigits).c_str(), nullptr, 10);
    std::string question = pending.substr(1 + LengthDigits, length);
    pending.erase(0, 1 + LengthDigits + length);
    std::vector<std::string> parts;
    for (std::size_t at = 0;;) {
      const std::size_t zero = question.find('\0', at);
      parts.push_back(question.substr(at, zero == std::string::npos ? std::string::npos : zero - at));
      if (zero == std::string::npos) break;
      at = zero + 1;
    }
    if (parts.size() != 4 && parts.size() != 5) return;
    if (!WriteAll(out, Frame(StartFrame, parts[0]))) return;
    if (!Answer(parts[1], parts[2], std::atoi(parts[3].c_str()), out, CheckReading::SideBySide,
                RefusalReads::Gathered, parts.size() == 5 ? parts[4] : std::string(), &beside))
      return;
    // The window's reading of a case the run refused is not waited for by
    // the answer, but ends before the next question.
    beside.drop();
  }
}

}  // namespace solvarion
