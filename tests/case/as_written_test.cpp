// A save writes the case as the user wrote it: an edited line is the line
// as written with the edit made in it, a line the window adds stands where
// the writer puts it, and a file another program changed since it was read
// is not written over without asking.
#include <filesystem>

#include "case/case_edit.h"
#include "case/written_text.h"
#include "case_test_support.h"
#include "engine/base/user_files.h"

namespace solvarion::casetest {
namespace {

namespace fs = std::filesystem;

// One edit made in a line as written, and the line(s) written.
TEST(EditedAsWritten, KeepsWhatTheEditDoesNotChange) {
  struct Row {
    const char* what;
    std::string was, now;
    MadeKind kind;
    std::string raw, raw2;
    std::vector<std::string> written;
  };
  const Row rows[] = {
      {"a label renumbered keeps its letters and blanks", "re3:A+B=C;A=1", "Re4:A+B=C;A=1", MadeKind::Item,
       "re3 :  A + B = C ; A=1", "", {"re4 :  A + B = C ; A=1"}},
      {"a value changed keeps the blanks and tabs around it", "TEND\t= 1e-3   ! end", "TEND\t= 2E-03   ! end",
       MadeKind::Line, "TEND\t= 1e-3   ! end", "", {"TEND\t= 2E-03   ! end"}},
      {"a rate changed", "RE1:A+B=C;A=1E9", "RE1:A+B=C;A=2.5E9", MadeKind::Item, "RE1:  A + B = C;  A = 1E9", "",
       {"RE1:  A + B = C;  A = 2.5E9"}},
      {"a comment added", "CON(A)=1", "CON(A)=1 ! start", MadeKind::Item, "CON(A)   =  1", "",
       {"CON(A)   =  1 ! start"}},
      {"a species put in", "RE2:A=B;A=1", "RE2:A=B+C;A=1", MadeKind::Item, "RE2: A = B ; A=1", "",
       {"RE2: A = B+C ; A=1"}},
      {"a species taken out", "RE2:A=B+C;A=1", "RE2:A=B;A=1", MadeKind::Item, "RE2: A = B + C ; A=1", "",
       {"RE2: A = B ; A=1"}},
      {"disabled", "RE1:A=B;A=1", "!RE1:A=B;A=1", MadeKind::Item, "RE1: A = B; A=1", "", {"!RE1: A = B; A=1"}},
      {"the comment on the line after changed", "RE1:A=B;A=1 !old", "RE1:A=B;A=1 !new", MadeKind::Item,
       "RE1: A = B; A=1", "!old", {"RE1: A = B; A=1", "!new"}},
      {"the comment on the line after taken away", "RE1:A=B;A=1 ! old", "RE1:A=B;A=1", MadeKind::Item,
       "RE1: A = B; A=1", "! old", {"RE1: A = B; A=1"}},
      {"a value of a line with a comment on the line after", "CON(A)=1 ! start", "CON(A)=2 ! start", MadeKind::Item,
       "CON(A) = 1", "! start", {"CON(A) = 2", "! start"}},
      // The line written must read as the edit: where blanks count (a data
      // file's name) and the edit changed only blanks, nothing is kept.
      {"blanks that count changed", "DF1: \"my data.csv\"", "DF1: \"my  data.csv\"", MadeKind::KeptBlanks,
       "DF1: \"my data.csv\"", "", {}},
      {"a name's letter case changed", "CON(oh)=1", "CON(OH)=1", MadeKind::Item, "CON(oh) = 1", "", {"CON(OH) = 1"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(EditedAsWritten(r.was, r.now, r.kind, r.raw, r.raw2), r.written);
  }
}

class AsWritten : public CaseFixture {
 protected:
  static std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t nl; (nl = bytes.find('\n', from)) != std::string::npos; from = nl + 1)
      lines.push_back(bytes.substr(from, nl - from));
    if (from < bytes.size()) lines.push_back(bytes.substr(from));
    return lines;
  }
  std::string Saved(const std::string& name = "saved.slc") {
    EXPECT_TRUE(SAVECASE((dir_ / name).string()));
    return ReadAll(dir_ / name);
  }
};

// Where a line the window adds goes: beside the lines of its list, under
// its section's title (one left empty too), a section the case lacks in its
// place among the sections; each line in the file's own line ends.
TEST_F(AsWritten, AddedLinesStandWhereTheWriterPutsThem) {
  struct Row {
    const char* what;
    std::string text;
    std::function<void()> edit;
    std::string saved;
  };
  const Row rows[] = {
      {"a section the case lacks, in its place",
       "$CHEMICAL REACTIONS\nRE1: A = B; A=1\n\n$CONCENTRATIONS\nCON(A) = 1\n\n$GRAPHICS\nPE1: A\n\n$ENDDATA\n",
       [] { RunParameters.TEND = 10; },
       "$CHEMICAL REACTIONS\nRE1: A = B; A=1\n\n$CONCENTRATIONS\nCON(A) = 1\n\n$Integration\nTEND=1E+01\n\n"
       "$GRAPHICS\nPE1: A\n\n$ENDDATA\n"},
      {"a section whose title stands empty",
       "$CHEMICAL REACTIONS\nRE1: A = B; A=1\n$INTEGRATION\n\n$ENDDATA\n", [] { RunParameters.TEND = 10; },
       "$CHEMICAL REACTIONS\nRE1: A = B; A=1\n$INTEGRATION\nTEND=1E+01\n\n$ENDDATA\n"},
      {"an item first of its list, after a comment inside the section",
       "$IRRADIATION\nG(OH) = 2.7\n* a note\nTOTALDOSE = 5\n$ENDDATA\n",
       [] { EditCaseList(CaseList::GValues, [](CaseListEditor& l) { l.insert(1, "G(H) = 0.6"); }); },
       "$IRRADIATION\nG(H) = 0.6\nG(OH) = 2.7\n* a note\nTOTALDOSE = 5\n$ENDDATA\n"},
      {"an item last of its list, before the settings after it",
       "$MISCELLANEOUS\nHCV(A) = 75\nTEMP = 300\n$ENDDATA\n",
       [] { EditCaseList(CaseList::HCV, [](CaseListEditor& l) { l.append("HCV(B) = 80"); }); },
       "$MISCELLANEOUS\nHCV(A) = 75\nHCV(B) = 80\nTEMP = 300\n$ENDDATA\n"},
      {"the lines of a CR LF file", "$INTEGRATION\r\nTEND = 1\r\n$ENDDATA\r\n", [] { RunParameters.EPS = 1e-7; },
       "$INTEGRATION\r\nTEND = 1\r\nEPS=1E-07\r\n$ENDDATA\r\n"},
      {"the last line without its end", "$INTEGRATION\nTEND = 1\n$ENDDATA", [] { RunParameters.TEND = 2; },
       "$INTEGRATION\nTEND = 2E+00\n$ENDDATA"},
      {"a file without its end line", "$INTEGRATION\nTEND = 1\n", [] { RunParameters.TEND = 2; },
       "$INTEGRATION\nTEND = 2E+00\n$End data\n"},
      // A second line of one number (the window's list holds one of them)
      // moves with the list when the list is renumbered.
      {"a second line of a number moved with the list",
       "$CHEMICAL REACTIONS\nRE1: A = B; A=1\n!RE2: B = C; A=2\nRE2: B = C; A=3\n$ENDDATA\n",
       [] { EditCaseList(CaseList::Reactions, [](CaseListEditor& l) {
              l.shiftUp(1, 3);
              l.set(1, "Re1:A=Z;A=1");
            }); },
       "$CHEMICAL REACTIONS\nRe1:A=Z;A=1\nRE2: A = B; A=1\n!RE3: B = C; A=2\nRE3: B = C; A=3\n$ENDDATA\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Load(r.text, false);
    r.edit();
    EXPECT_EQ(Saved(), r.saved);
  }
}

// The Comment dialog of a section gives back its comment lines: an OK
// without a change changes nothing; after a change the lines the user left
// stay as written (their "*", their blanks) and where they stood, and only
// the line added, changed or taken away differs. Over sections of each
// kind of line.
TEST_F(AsWritten, SectionCommentsTheUserLeftStayAsWritten) {
  struct Section {
    int index;
    std::string title, first, second;
  };
  const Section sections[] = {
      {SEC_CONCENT, "$CONCENTRATIONS", "CON(A) = 1.0   ! start", "CON(B)  = 2"},
      {SEC_CHEMICA, "$CHEMICAL REACTIONS", "RE1: A + B = C; A=1", "RE2: C = A; A=2"},
      {SEC_INTEGRA, "$INTEGRATION", "TEND = 1", "EPS = 1e-6"},
      {SEC_IRRADIA, "$IRRADIATION", "G(OH) = 2.7", "TOTALDOSE = 5"},
      {SEC_MISCELL, "$MISCELLANEOUS", "TEMP = 300", "HCV(A) = 75"},
  };
  // What the dialog gives back: the rows as it shows them, edited.
  struct Edit {
    const char* what;
    std::function<void(std::vector<std::string>&)> edit;
    std::string gone, came;  // the line of the file read the save drops, the line it adds
  };
  const Edit edits[] = {
      {"OK without a change", [](std::vector<std::string>&) {}, "", ""},
      {"a line added at the end", [](std::vector<std::string>& l) { l.push_back("new note"); }, "", "!new note"},
      {"a line added first", [](std::vector<std::string>& l) { l.insert(l.begin(), "new note"); }, "", "!new note"},
      {"the middle line changed", [](std::vector<std::string>& l) { l[1] = " between, changed"; }, "*  between",
       "! between, changed"},
      {"the first line taken away", [](std::vector<std::string>& l) { l.erase(l.begin()); }, "* first comment", ""},
  };
  for (const Section& s : sections) {
    const std::string text = "$IDENTIFICATION\n Ident line\n\n" + s.title + "\n* first comment\n" + s.first +
                             "\n*  between\n" + s.second + "\n\n!after blank\n$ENDDATA\n";
    for (const Edit& e : edits) {
      SCOPED_TRACE(s.title + ": " + e.what);
      Load(text, false);
      std::vector<std::string> rows = SectionComments(s.index);
      ASSERT_EQ(rows.size(), 3u);
      e.edit(rows);
      CaseChanged = false;
      ASSERT_TRUE(SetSectionComments(s.index, rows));
      EXPECT_EQ(CaseChanged, *e.gone.c_str() != 0 || *e.came.c_str() != 0);
      const std::string saved = Saved();
      // The file read and the file saved, each without the line that differs.
      std::vector<std::string> read = Lines(text), wrote = Lines(saved);
      if (!e.gone.empty()) std::erase(read, e.gone);
      if (!e.came.empty()) std::erase(wrote, e.came);
      EXPECT_EQ(wrote, read) << saved;
      EXPECT_EQ(Lines(saved).size(), Lines(text).size() + !e.came.empty() - !e.gone.empty()) << saved;
    }
  }
}

// Another program (another window) writes the case file after this window
// read it: a save asks, naming the file; No leaves both as they are.
TEST_F(AsWritten, AFileChangedOnDiskIsNotWrittenOverWithoutAsking) {
  const fs::path file = dir_ / "case.slc";
  for (const char answer : {'N', 'Y'}) {
    SCOPED_TRACE(answer);
    auto answering = std::make_shared<Answering>(answer);
    SetMessagePort(answering);
    Load("$INTEGRATION\nTEND = 1\n$ENDDATA\n", false);
    RunParameters.TEND = 5;  // this window's change
    const std::string other = "$INTEGRATION\nTEND = 2\n$ENDDATA\n";
    WriteText(file, other);  // the other window's save
    const bool saved = SAVECASE(file.string());
    ASSERT_EQ(answering->asked.size(), 1u);
    EXPECT_NE(answering->asked[0].find(file.string()), std::string::npos) << answering->asked[0];
    EXPECT_EQ(saved, answer == 'Y');
    if (answer == 'N') {
      EXPECT_EQ(ReadAll(file), other);
      EXPECT_NE(LastWriteFailure().find("left as the other program wrote it"), std::string::npos);
      EXPECT_EQ(RunParameters.TEND, 5.0);  // the window keeps its change
    } else {
      EXPECT_EQ(ReadAll(file), "$INTEGRATION\nTEND = 5E+00\n$ENDDATA\n");
    }
  }
}

// A value typed longer behind a comment that fills its line to the
// reader's limit: the save is refused, naming the line, and writes nothing
// the program could not open again; the window keeps its change.
TEST_F(AsWritten, ASaveNeverWritesALineLongerThanTheReaderTakes) {
  const std::string tend = "TEND   = 1.0E-4 ! " + std::string(1023 - 18, 't');
  ASSERT_EQ(tend.size(), 1023u);
  ASSERT_TRUE(Load("$INTEGRATION\n" + tend + "\n$ENDDATA\n", false));
  const fs::path file = dir_ / "grown.slc";
  ASSERT_TRUE(SAVECASE(file.string()));  // unchanged: the line as read
  const std::string before = ReadAll(file);
  RunParameters.TEND = 1.23456789E-4;
  EXPECT_FALSE(SAVECASE(file.string()));
  EXPECT_NE(LastWriteFailure().find("Line 2 would be"), std::string::npos) << LastWriteFailure();
  EXPECT_EQ(ReadAll(file), before);
  EXPECT_EQ(RunParameters.TEND, 1.23456789E-4);
}

// No question where nothing else wrote the file: a save after a save, a file
// only touched, another name, a run's copy read and written meanwhile.
TEST_F(AsWritten, NoQuestionWhereNothingElseWroteTheFile) {
  auto answering = std::make_shared<Answering>('N');
  SetMessagePort(answering);
  const fs::path file = dir_ / "case.slc";
  Load("$INTEGRATION\nTEND = 1\n$ENDDATA\n", false);
  RunParameters.TEND = 3;
  ASSERT_TRUE(SAVECASE(file.string()));
  RunParameters.TEND = 4;
  ASSERT_TRUE(SAVECASE(file.string()));
  fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
  RunParameters.TEND = 6;
  ASSERT_TRUE(SAVECASE(file.string()));
  ASSERT_TRUE(SAVECASE((dir_ / "other.slc").string()));
  // The run's copy of the changed case is read in the case's place.
  ASSERT_TRUE(SAVECASE((dir_ / "case.tmp").string(), CaseFileKind::ProgramCopy));
  ASSERT_TRUE(LOADCASE((dir_ / "case.tmp").string(), false));
  RunParameters.TEND = 7;
  ASSERT_TRUE(SAVECASE(file.string()));
  EXPECT_TRUE(answering->asked.empty());
  EXPECT_EQ(ReadAll(file), "$INTEGRATION\nTEND = 7E+00\n$ENDDATA\n");
  // ... and changed on disk after that read: asked.
  WriteText(file, "$INTEGRATION\nTEND = 8\n$ENDDATA\n");
  EXPECT_FALSE(SAVECASE(file.string()));
  EXPECT_EQ(answering->asked.size(), 1u);
}

}  // namespace
}  // namespace solvarion::casetest
