// What a job writes reads as the user wrote it: every number of every file
// of the job and its runs keeps its exponent letter (1.0000000E-150, never
// 1.0000000-150), and a step's copy holds no line longer than its run reads.
#include <fstream>
#include <regex>
#include <sstream>

#include "job_test_support.h"

namespace solvarion::casetest {
namespace {

namespace fs = std::filesystem;

class JobFilesAsRead : public JobRunTest {
 protected:
  // Each file the runner wrote beside the job, with its text.
  std::vector<std::pair<std::string, std::string>> Written(const std::vector<std::string>& inputs) const {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (!entry.is_regular_file() || std::find(inputs.begin(), inputs.end(), name) != inputs.end()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      files.emplace_back(name, text.str());
    }
    return files;
  }
};

// A step whose start concentration and sum have three exponent digits: no
// number of any file of the job or its run lacks its letter.
TEST_F(JobFilesAsRead, EveryNumberOfEveryFileKeepsItsExponentLetter) {
  WriteText(File("step.slc"),
            "$IDENTIFICATION\n Three-digit exponents.\n\n$CHEMICAL REACTIONS\nRE1: A = B; A=1.0E-3\n"
            "RE2: C = D; A=1.0E-3\n\n$CONCENTRATIONS\nCON(A) = 1.0E60\nCON(C) = 1.0E-150\n\n$INTEGRATION\n"
            "TSTART = 0\nTEND   = 1.0\nEPS    = 1.0E-6\n\n$OUTPUTCONTROL\nPRINTS = 2\n\n$MISCELLANEOUS\nUNBAL\n\n"
            "$GRAPHICS\nPE1: A*1E90\nPE2: C\nDF1: \"d.csv\"\nSSD(DF1, PE1)\nPLOT(TIME; PE1)\n\n$ENDDATA\n");
  WriteText(File("d.csv"), "time;v\n0.5;1.0\n0.9;2.0\n");
  WriteText(File("j.slj"), "$Solvarion Job\n three-digit exponents\n$Job List\nSTEP 1\nTSTART  0.0000000E+00\n"
                           "DURATION  1.0000000E+00\nCASEFILE ./step.slc\n$Graphics\nPLOT(TIME;PE1)\n"
                           "$Output control\nCYCLES=1\n$End Job\n");
  ASSERT_EQ(RunRunner(File("j.slj").string(), File("runner.err").string()), 0) << ReadLines(File("runner.err")).size();
  // A mantissa followed by a signed exponent without its letter.
  const std::regex bare("[0-9]\\.[0-9]+[+-][0-9]{3}\\b");
  int numbers = 0;
  for (const auto& [name, text] : Written({"step.slc", "d.csv", "j.slj", "decay.slj", "step1.slc", "step2.slc"})) {
    std::smatch m;
    EXPECT_FALSE(std::regex_search(text, m, bare)) << name << ": " << m.str();
    for (const std::string number : {"E-150", "E+300"})
      if (text.find(number) != std::string::npos) ++numbers;
  }
  // The numbers are there: the start concentration in the result table and
  // the report, the sum in the tables.
  const auto rej = ReadLines(File("j.rej"));
  bool start = false;
  for (const auto& l : rej) start = start || l.find("1.00000E-150") != std::string::npos;
  EXPECT_TRUE(start);
  bool sum = false;
  for (const auto& l : ReadLines(File("j.tbl"))) sum = sum || (l.find("SSD(DF1,PE1)") != std::string::npos && l.find("E+300") != std::string::npos);
  EXPECT_TRUE(sum);
  EXPECT_GE(numbers, 4);
}

// A line of the step's case exactly as long as the run reads, whose value
// the job rewrites longer (TEND = 2 becomes the step's end in ES form): the
// copy drops the comment, and every step runs.
TEST_F(JobFilesAsRead, AStepCopyKeepsEveryLineWithinTheRunsLength) {
  std::string tend = "TEND   = 2 !";
  tend += std::string(static_cast<std::size_t>(LineLength) - tend.size(), 'z');
  ASSERT_EQ(tend.size(), static_cast<std::size_t>(LineLength));
  std::string fast = DecayCase(0.5, 0.0, 2.0);
  const auto at = fast.find("TEND");
  fast.replace(at, fast.find('\n', at) - at, tend);
  WriteText(File("fast.slc"), fast);
  WriteText(File("slow.slc"), DecayCase(0.25, 0.0, 1.0));
  WriteText(File("d2.slj"), "$Solvarion Job\n$Job List\nSTEP 1\nTSTART  0.0000000E+00\nDURATION  2.0000000E+00\n"
                            "CASEFILE ./fast.slc\nSTEP 2\nTSTART  2.0000000E+00\nDURATION  1.0000000E+00\n"
                            "CASEFILE ./slow.slc\n$Graphics\nPLOT(TIME;PE1,PE2)\n$Output control\nCYCLES=2\n$End Job\n");
  const int status = RunRunner(File("d2.slj").string(), File("runner.err").string());
  std::string said;
  for (const auto& l : ReadLines(File("runner.err"))) said += l.substr(0, 200) + "\n";
  ASSERT_EQ(status, 0) << said;
  // Every step of both cycles ran to its report's end.
  for (int n = 1; n <= 4; ++n) {
    const auto report = ReadLines(File("d2_" + std::to_string(n) + ".res"));
    ASSERT_FALSE(report.empty()) << n;
    bool ended = false;
    for (const auto& l : report) ended = ended || l.find(" End of Chem ") != std::string::npos;
    EXPECT_TRUE(ended) << n;
  }
  // A -> B at k = 0.5 for 2 s, then 0.25 for 1 s, twice: A = exp(-2.5) at the end.
  const auto rej = ReadLines(File("d2.rej"));
  std::vector<double> last;
  for (const auto& l : rej) {
    if (l.size() < 6 || l[4] != '/') continue;
    std::istringstream in(l.substr(l.find(' ', 5)));
    last.clear();
    for (double v; in >> v;) last.push_back(v);
  }
  ASSERT_EQ(last.size(), 3u);
  EXPECT_NEAR(last[1], std::exp(-2.5), 1e-6);
}

}  // namespace
}  // namespace solvarion::casetest
