// The files the window writes for the user (a case, a job, a table export)
// are never written over another program's change without asking: one
// question, one rule for every kind.
#include <functional>

#include "case/tables/table_files.h"
#include "case/tables/table_store.h"
#include "engine/base/user_files.h"
#include "job_test_support.h"

namespace solvarion::casetest {
namespace {

class ChangedOnDisk : public CaseFixture {
 protected:
  void SetUp() override {
    CaseFixture::SetUp();
    FreshJob();
    EmptyTableStore();
  }
  void TearDown() override {
    FreshJob();
    EmptyTableStore();
    CaseFixture::TearDown();
  }
};

struct FileKind {
  std::string what;  // as the question names it
  std::string name;
  std::function<void(const std::filesystem::path&)> read;  // the window reads the file
  std::function<bool(const std::filesystem::path&)> write;
};

// For each kind and answer: the window reads a file and writes it back (no
// question: nothing else wrote it); another program writes it; the next
// write asks, naming the file and its kind; No leaves the other's bytes and
// says so, Yes writes. A write after the window's own write asks nothing.
TEST_F(ChangedOnDisk, EveryKindOfUserFileAsksBeforeWritingOverAnotherProgramsChange) {
  const std::vector<FileKind> kinds = {
      {"case", "case.slc",
       [&](const std::filesystem::path& p) {
         WriteText(p, "$INTEGRATION\nTEND = 1\n$ENDDATA\n");
         ASSERT_TRUE(LOADCASE(p.string(), false));
       },
       [](const std::filesystem::path& p) { return SAVECASE(p.string()); }},
      {"job", "job.slj",
       [&](const std::filesystem::path& p) {
         WriteText(dir_ / "one.slc", DecayCase(0.5, 0.0, 2.0));
         WriteText(p, "$Solvarion Job\n\n One decay\n$Job List\nSTEP 1\nCASEFILE ./one.slc\n"
                      "$Output control\nCYCLES=2\n$End Job\n");
         ASSERT_TRUE(LOADJOB(p.string(), false));
       },
       [](const std::filesystem::path& p) { return SAVEJOB(p.string()); }},
      {"table", "t.csv",
       [&](const std::filesystem::path& p) {
         EmptyTableStore();
         WriteText(p, "TIME;TEMP\n0;300\n10;350\n");
         TableSource s;
         ASSERT_TRUE(ReadTableSource(p.string(), s));
         ASSERT_EQ(ImportTableFile(s, p.string()), TableImport::Stored);
       },
       [](const std::filesystem::path& p) { return WriteTableFile(p.string(), ExportTableLines(1)); }},
  };
  for (const FileKind& k : kinds)
    for (const char answer : {'N', 'Y'}) {
      SCOPED_TRACE(k.what + " " + answer);
      auto answering = std::make_shared<Answering>(answer);
      SetMessagePort(answering);
      const std::filesystem::path file = dir_ / k.name;
      k.read(file);
      ASSERT_TRUE(k.write(file));
      ASSERT_TRUE(k.write(file));
      EXPECT_TRUE(answering->asked.empty());
      const std::string other = "written by another program\n";
      WriteText(file, other);
      const bool written = k.write(file);
      ASSERT_EQ(answering->asked.size(), 1u);
      EXPECT_EQ(answering->asked[0].rfind("The " + k.what + " file " + file.string() + " was changed on disk", 0), 0u)
          << answering->asked[0];
      EXPECT_EQ(written, answer == 'Y');
      EXPECT_EQ(ReadAll(file) == other, answer == 'N');
      if (answer == 'N') {
        EXPECT_NE(LastWriteFailure().find("left as the other program wrote it"), std::string::npos);
      }
      SetMessagePort(messages_);
    }
}

}  // namespace
}  // namespace solvarion::casetest
