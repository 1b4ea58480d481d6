// The check's wire protocol: the frames a reader writes and the window
// reads (their kinds, bounds and digests), the refusal's text inside them,
// and the files of a check's folder. Used by the copy that writes a changed
// case, the reader that reads it, the warm readers and the window that
// waits for the answer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace solvarion::casecheck {

// A reader that has not answered after this long is taken as failed.
inline constexpr int AnswerWaitMs = 60000;
// The reads of one check at most.
inline constexpr int MaxRefusals = 200;
// The refusals of one answer at most: a check that names more sends the
// first ones (the callers check again with them gone). An answer of more, a
// frame of another kind or longer than any refusal, or a text that is no
// refusal's, is no answer: its reader is stopped and not used again.
inline constexpr std::size_t MaxAnswerRefusals = 500;
inline constexpr std::size_t MaxFrameText = 1 << 16;
// The answer on the pipe is a row of frames, each its kind, its length in
// decimal digits and its text: a refusal ("message \0 line") as soon as it is
// found, then the end. The parent knows a whole answer when it has the end,
// whether or not the copy has ended, and may act on a first refusal before.
inline constexpr char RefusalFrame = 'R', EndFrame = 'E', ClashFrame = 'C';
// The digest of the case text the copy wrote, sent before its reading
// (TextFrame), and of the text whose read took the case, sent before the
// end (TakenFrame): the items left after a check of many are not read again
// when their case is that text.
inline constexpr char TextFrame = 'D', TakenFrame = 'T';
inline constexpr std::size_t MaxDigestText = 64;
// A reading told of the text its caller foresees as the next (the changed
// case with the lines it expects refused gone, read beside by another
// reader) stops where its next read would be of that text: it sends the
// text's digest (ContinuedFrame) and its end, and the rest of its answer is
// that reading's.
inline constexpr char ContinuedFrame = 'N';
// The first read that passed over refused reaction lines (the gathered
// refusals sent) is followed by the read of the case without them: its
// digest is sent first (PassedFrame), so that the caller may make the change
// it expects next (the items left) while that read goes on.
inline constexpr char PassedFrame = 'P';
// A warm reader (ServeCaseChecks) is handed a question (QuestionFrame:
// "number \0 file \0 scratch \0 most") by the check's copy, which then
// tells the window (WarmFrame) that its answer comes from that reader: the
// answer starts with StartFrame (the question's number), so that whoever
// reads it next passes over the rest of an answer nobody waited for.
inline constexpr char QuestionFrame = 'Q', StartFrame = 'S', WarmFrame = 'W';
inline constexpr std::size_t MaxQuestionText = 3072;  // written in one piece
inline constexpr std::size_t LengthDigits = 12;

// The record of the numbers the change moved goes into this file of the
// check's folder: the reader program writes the pipe.
inline constexpr const char* MovedFile = "/moved";
// The digest of the case a foreseen check wrote goes into this file of its
// folder, put in place whole once the case is written: the reader of the
// check it was foreseen by stops where it would read that text.
inline constexpr const char* ForeseenFile = "/foreseen";

// A digest of a text: its length and two 64-bit hashes of its bytes, taken
// eight at a time (a case of 100,000 reactions is megabytes; the digest lives
// only in the memory of this build's processes, so it need match no other).
// Texts given in pieces of any size digest as the whole text.
class TextDigest {
 public:
  void add(std::string_view bytes);
  std::string text() const;

 private:
  void word(const char* eight);
  std::size_t length_ = 0;
  std::uint64_t a_ = 14695981039346656037ull, b_ = 0x243F6A8885A308D3ull;
  char pending_[8] = {};
  std::size_t held_ = 0;
};

// The digest of the file PATH's bytes ("" when it cannot be read).
std::string FileDigest(const std::string& path);

// One frame of the answer.
std::string Frame(char kind, const std::string& text);
// The whole of TEXT written on FD; false when it could not be.
bool WriteAll(int fd, std::string_view text);

// The reader's refusal TEXT of LINE as the check sends it: "message \0
// line", "&" turned into line breaks.
std::string EngineVerdict(const std::string& text, const std::string& line);
// Whether TEXT reads as a refusal: a message (its lines apart by line
// breaks, no other control character), a zero and the line named as the
// case holds it.
bool RefusalText(std::string_view text);

}  // namespace solvarion::casecheck
