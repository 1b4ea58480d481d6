// The window's case reader: its first pass over the lines and sections, the
// list, set, keyword and table readers it hands lines to, and its second
// pass, which checks the case with the simulation's own routines. It reads
// past errors: each error is one log line and counts in InputErrorCount.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/base/common.h"

namespace solvarion {

// Longest line the reader accepts: the engine's case line (CaseLineLength
// of the editors is the same number).
constexpr int ReaderLineLimit = LineLength;

// One case line as read: its text (CR of a CRLF end dropped) and the number
// of characters of the record.
struct CaseLine {
  std::string text;
  int length = 0;
};

// Reads the next record of the case file open on the INPUT channel; false at
// the end of the file.
bool ReadCaseRecord(CaseLine& line);

// First pass, then the second pass and the page refresh. Expects the case
// open on INPUT and ErrorText blank.
void CHEM_INPUT(bool showmsg);
// Reads the start of a section (identification lines or leading comments).
// IEOF non-zero: the file ended.
void PARSE_BLOCK(int section, CaseLine& line, int& ieof);

// Keyword table and sets.
void BUILDPARSER();
void ASSIGN_TO(const std::string& name, int section, bool* flag, int* integer, double* real,
               std::string* text, int kind);
// False: the set command is unknown, or given twice (ErrorText set): the
// line is not taken.
bool PARSE_SET(const std::string& name, const CaseLine& line);
// 'NAME=value' (NAME the text before "=") and a bare command word. False:
// the line gives the case no value (unknown, a value it cannot read, out
// of its section), its error logged; the caller keeps it as written.
bool AssignVariable(const std::string& name, const CaseLine& line, int lineNumber);
bool SetFlagWord(const std::string& word, const CaseLine& line, int lineNumber);
// Keeps TEXT, a line the reader could not take, where it stands (see
// RefusedCaseLines).
void KeepRefusedLine(const std::string& text);
// The run's refusal of the line of setting KEY that the reader kept as
// written because the run refuses its value, naming the line ("INVALID
// NUMBER: TOTALDOSE = 2,5"): the case holds no value of KEY from it. Blank
// when there is none, or when a line of KEY's section read.
std::string UnreadSettingRefusal(std::string_view key);
// KEY was given a value since (typed on its page): its unread line is
// replaced by that value and no longer written back.
void DropUnreadSettingLine(std::string_view key);

// List groups: status 0 go on, -1 unknown key, -2 end of file in the group.
void PARSE_LIST(const std::string& key, CaseLine& line, int& status);
// Receives the comment lines a list group would otherwise drop (every
// comment line after the first one that follows an item).
using DroppedCommentSink = std::function<void(const std::string& line)>;
// Collects the group that starts with LINE into ListScratch; COUNT lines.
// READ gives the next record (the case file's by default).
void COLLECTLIST(const std::string& key, int& count, CaseLine& line, bool& endOfFile,
                 const DroppedCommentSink& dropped = {},
                 const std::function<bool(CaseLine&)>& read = {});
// An item line as a list group holds it: blanks around it gone, blanks and
// tabs before its comment squeezed out (those in front of the "!" kept),
// the comment in its bytes. A library line is taken in this form too.
std::string ItemLineAsRead(std::string_view line);
// The sink PARSE_LIST hands to COLLECTLIST while the reader runs.
extern DroppedCommentSink ReaderCommentSink;

// Tables: status 0 when a "$" line ended the data, else the file ended.
void PARSE_TABLE(CaseLine& line, int& status);
void CHECK_TABLES();

// Second pass and its stages.
void CHEM_INPUT_PASS2(bool showmsg);
void CheckReactionSystem();
void CheckExchangeAndNames();
void BuildReactionAndPlotLists();
// A numbered reaction line as the window's list holds it ("Re" label).
std::string ReactionListLine(const std::string& line);
// The reaction line as read whose list line is LIST_LINE, its label's
// letters and all; LIST_LINE itself when none was read so.
std::string ReactionAsRead(const std::string& listLine);
void BuildDataFileList();
void CheckPlotAndSSDCommands();
void CheckIsotopeYields();
void CheckPulsesAndNuclearReactions();
void SettleOutputAndUnits();
// Adds NAME to IsotopeNames unless present; CAPACITY is the caller's room.
void ADD_INA(int& capacity, const std::string& name);
// The error block of a simulation routine's error, written to the log.
void LogErrorBlock();

}  // namespace solvarion
