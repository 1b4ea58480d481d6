// The case file as the user wrote it. The text read (or last written) is
// kept with the lines the writer made of the document then; a save writes
// that text again, changed only where the writer's lines changed since: a
// line the document holds as read keeps its bytes, its place and its
// section; an edited line is the line as written with the edit made in it;
// a line the window adds stands in the writer's form beside the line the
// writer puts it after (Qt-free).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace solvarion {

// What a line of the writer is, for finding it in the text read and for
// judging an edit made in a line as written.
enum class MadeKind : unsigned char {
  Line,       // a setting, flag or set command, an identification or table line, a line kept as read
  Item,       // a list item whose blanks before its comment the reader squeezes out
  KeptBlanks, // a list item whose blanks count (data files, SSD commands)
  Title,      // a section title (or "$End data")
  Comment,    // a section's comment line
  Separator,  // the empty line the writer puts before a title
};

struct MadeLine {
  std::string text;
  // The section (1..16, numbered as the tab pages) the line is written in;
  // 0 before the first section, -1 in a block the reader does not take.
  int section = 0;
  MadeKind kind = MadeKind::Line;
};

// The text read: BYTES as the file held them, and the writer's lines of the
// document as read. MADE_EDITED: the writer's lines as they are once the
// reaction list was edited (the list written instead of the lines read;
// empty when the case has no reactions).
void KeepWrittenText(std::string_view bytes, std::vector<MadeLine> made, std::vector<MadeLine> madeEdited);
// No text read (a new case, a case not read whole): the writer's lines are
// the file.
void ForgetWrittenText();
bool HasWrittenText();

// What a save writes: its lines (a line of a CR LF file keeps its CR), and
// whether the last one ends with a line feed.
struct TextToWrite {
  std::vector<std::string> lines;
  bool finalNewline = true;
  std::string bytes() const;
};
// The file for the writer's lines MADE of the document now (REACTIONS_EDITED:
// made with the edited reaction list): the text read where they are the
// lines made of it then, each change made where it stands.
TextToWrite TextAsWritten(const std::vector<MadeLine>& made, bool reactionsEdited);

// The line RAW of a file (and RAW2, the comment line the reader joined to
// it, when not empty), which the reader read as what the writer made WAS,
// with the change from WAS to NOW made in it: the parts NOW keeps stand as
// written. Empty when the line written so would not read as NOW (the caller
// writes NOW). Exposed for the tests.
std::vector<std::string> EditedAsWritten(std::string_view was, std::string_view now, MadeKind kind,
                                         std::string_view raw, std::string_view raw2 = {});

// The label of an item line ("RE12:", "!re 3:", "PE2:"): its letters in
// capitals, its number and where the number stands ([from, to)); false
// when the line has none.
struct ItemLabel {
  std::string letters;
  long number = 0;
  std::size_t from = 0, to = 0;
};
bool LabelOf(std::string_view line, ItemLabel& label);

// Whether the text BYTES ends its lines with CR LF (most of them do): the
// line end a text written in its place keeps.
bool EndsLinesWithCRLF(std::string_view bytes);

// ---- The file on disk ----
// The case file PATH holds BYTES as the window read or wrote them.
void NoteCaseFileOnDisk(const std::string& path, std::string_view bytes);
// The same for another file the window holds whole (a job file) that it
// has just read or written at PATH: its bytes are read here.
void NoteFileOnDisk(const std::string& path);
// Whether the file PATH, which the window read or wrote before, holds
// something else now (written by another program or another window). False
// for a file the window never read or wrote and for one that is gone.
bool CaseFileChangedOnDisk(const std::string& path);
// The one gate before the window writes over a user's file of the kind WHAT
// ("case", "job", "table") at PATH: when another program changed it since
// the window read or wrote it, asks; No refuses the write (LastWriteFailure
// tells why) and leaves both the file and the window's changes. True when
// the write may go on.
bool MayWriteOver(const std::string& path, const std::string& what);

}  // namespace solvarion
