// The print job and listings: the frame from the margins, text placement,
// tab stops and page breaks, listings into text files, and printing a text
// file into a PDF (page count and page headers read back with pdfinfo and
// pdftotext).
#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../app/app_test_support.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "graphics/listing.h"
#include "graphics/print_job.h"
#include "graphics/print_results.h"
#include "recording_canvas.h"

namespace solvarion::ui {
namespace {

namespace fs = std::filesystem;
using testing::RecordingCanvas;

std::string Run(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    std::size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}
int PdfPages(const fs::path& pdf) {
  const std::string info = Run("pdfinfo '" + pdf.string() + "' 2>/dev/null");
  const auto at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}
std::string PdfText(const fs::path& pdf) { return Run("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null"); }
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class PrintJob : public ::testing::Test {
 protected:
  void SetUp() override {
    apptest::App();
    port = apptest::Record();
    dir = apptest::TempDir("printjob");
    saved = Settings;
    Settings.PageMargins = {2.0, 2.0, 2.0, 2.0};
    Settings.Fonts[ReportFont] = {"10", "Courier New"};
  }
  void TearDown() override {
    STOPPRINT();
    Settings = saved;
    SetPrinterDialogRunner([](QPrinter&) { return false; });
  }
  // The printer dialog answers with a PDF file at DPI pixels per inch.
  fs::path PrintInto(const std::string& name, int dpi = 300) {
    const fs::path pdf = dir / name;
    SetPrinterDialogRunner([pdf, dpi](QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(QString::fromStdString(pdf.string()));
      printer.setPageSize(QPageSize(QPageSize::A4));
      printer.setPageOrientation(QPageLayout::Portrait);
      printer.setResolution(dpi);
      return true;
    });
    return pdf;
  }
  std::shared_ptr<apptest::RecordingPort> port;
  DialogObject owner;
  fs::path dir;
  SettingsRecord saved;
};

TEST_F(PrintJob, FrameAndPenFollowResolutionAndMargins) {
  for (int dpi : {300, 600, 1200}) {
    SCOPED_TRACE(dpi);
    PrintInto("frame.pdf", dpi);
    Canvas* dc = nullptr;
    float r = 0;
    int w = 0, h = 0, status = 1;
    STARTPRINT_DC(dc, r, w, h, status, "frame");
    ASSERT_EQ(status, 0);
    ASSERT_NE(dc, nullptr);
    const auto& s = PrintJobState;
    EXPECT_FLOAT_EQ(r, dpi / 2.54f);
    EXPECT_EQ(s.PageLeft, static_cast<int>(2.0f * r));
    EXPECT_EQ(s.PageTop, s.PageLeft);
    EXPECT_EQ(s.PageRight, w - static_cast<int>(std::lround(2.0f * r)));
    EXPECT_EQ(s.PageBottom, h - static_cast<int>(std::lround(2.0f * r)));
    EXPECT_EQ(s.PrintPenWidth, dpi == 300 ? 2 : dpi == 600 ? 5 : 11);
    if (dpi == 600) {
      EXPECT_EQ(s.PageLeft, 472);
    }
    // Stop 4 at 0 is the right edge; stop 2 at -1 a centimetre left of the middle.
    TAB_STOP(*dc, 0.0f, 'l', -1.0f, 'c', 3.0f, 'R', 0.0f, 'r');
    EXPECT_EQ(s.TabStops[0], s.PageLeft);
    EXPECT_EQ(s.TabStops[1], static_cast<int>(-r + (s.PageLeft + s.PageRight) / 2));
    EXPECT_EQ(s.TabStops[2], static_cast<int>(3.0f * r + s.PageLeft));
    EXPECT_EQ(s.TabStops[3], s.PageRight);
    EXPECT_EQ(std::string(s.TabKinds.begin(), s.TabKinds.end()), "LCRR");
    ENDDOCUMENT(dc);
    STOPPRINT();
  }
}

TEST_F(PrintJob, CancelledDialogAndMarginsWithoutRoomPrintNothing) {
  SetPrinterDialogRunner([](QPrinter&) { return false; });
  Canvas* dc = nullptr;
  float r = 0;
  int w = 0, h = 0, status = 0;
  STARTPRINT_DC(dc, r, w, h, status, "none");
  EXPECT_EQ(status, -1);
  EXPECT_EQ(dc, nullptr);
  EXPECT_TRUE(port->shown.empty());

  const fs::path pdf = PrintInto("margins.pdf");
  Settings.PageMargins = {15.0, 15.0, 2.0, 2.0};  // 30 cm of a 29.7 cm page
  STARTPRINT_DC(dc, r, w, h, status, "margins");
  EXPECT_EQ(status, -1);
  const fs::path text = dir / "report.txt";
  std::ofstream(text) << "one\ntwo\n";
  PRINTFILE(owner, "report", text.string());
  EXPECT_EQ(port->shown, std::vector<std::string>{"Nothing printed"});
  EXPECT_FALSE(fs::exists(pdf) && fs::file_size(pdf) > 0 && PdfPages(pdf) > 0);
}

TEST_F(PrintJob, TextPlacementByTheTopLeftCorner) {
  RecordingCanvas dc;
  dc.fontHeight = 40;  // "abcde": 100 wide, 40 high
  int x = 500, y = 300;
  PRINT_C(dc, x, y, "abcde   ");
  EXPECT_EQ(x, 450);
  EXPECT_EQ(y, 280);
  x = 500, y = 300;
  PRINT_CV(dc, x, y, "abcde");
  EXPECT_EQ(x, 480);
  EXPECT_EQ(y, 350);
  x = 100;
  PRINT_L(dc, x, 10, "ab  ");
  EXPECT_EQ(x, 140);
  x = 100;
  PRINT_R(dc, x, 10, "  ab");
  EXPECT_EQ(x, 20);
  x = 100;
  PRINT_L(dc, x, 10, "   ");
  EXPECT_EQ(x, 100);
  EXPECT_EQ(dc.log, (std::vector<std::string>{"text 450,280 \"abcde\"", "text 480,350 \"abcde\"",
                                               "text 100,10 \"ab\"", "text 20,10 \"  ab\""}));
}

TEST_F(PrintJob, ListingFieldsAndPageBreaksOnThePrinterPage) {
  RecordingCanvas dc(100.0);
  auto& s = PrintJobState;
  s.DotsPerCm = 100.0f;
  s.PageLeft = 200, s.PageRight = 1800, s.PageTop = 200, s.PageBottom = 1000;
  s.LineHeight = 40;
  TAB_STOP(dc, 0.0f, 'L', 5.0f, 'R', 8.0f, 'C', 0.0f, 'X');
  s.LineY = 500;
  dc.fontHeight = 40;
  LINE_OUT(dc, "left", "  right", "mid", "odd");
  EXPECT_EQ(dc.texts[0].x, 200);
  EXPECT_EQ(dc.texts[1].x, 700 - 7 * 20);  // "right  " measured with its moved blanks
  EXPECT_EQ(dc.texts[1].text, "right");
  EXPECT_EQ(dc.texts[2].x, 1000 - 30);
  EXPECT_EQ(dc.texts[3].x, 1800);
  EXPECT_EQ(port->shown, std::vector<std::string>{"Unknown kind of print \"X\""});
  // A right-aligned field wider than the room left of its stop starts at the frame.
  LINE_OUT(dc, "", std::string(60, 'w'));
  EXPECT_EQ(dc.texts.back().x, 200);
  // The line that still fits: no new page.
  int y = 1000 - 3 * 40;
  CHECKPAGE(dc, y, 0.0f, "N");
  EXPECT_EQ(y, 1000 - 80);
  CHECKPAGE(dc, y, 0.0f, "N");
  EXPECT_EQ(y, 1000 - 40);  // its bottom is the frame's: it still fits
  CHECKPAGE(dc, y, 0.0f, "N");
  EXPECT_EQ(y, 200);
}

TEST_F(PrintJob, ListingIntoATextFile) {
  std::ostringstream out;
  SetListingFile(1, &out);
  TAB_STOP(1, 0.0f, 'L', 5.08f, 'R', 0.0f, 'C', 0.0f, 'R');
  auto& s = PrintJobState;
  EXPECT_EQ(s.TabStops[0], 1);
  EXPECT_EQ(s.TabStops[1], 25);
  EXPECT_EQ(s.TabStops[2], 80);
  EXPECT_EQ(s.TabStops[3], 80);
  s.LineStep = 3;
  s.LineY = 0;
  LINE_OUT(1, "Name", "12.5", "", "end");
  LINE_OUT_1(1, "second");
  SetListingFile(1, nullptr);
  // "12.5" ends at column 25, "end" at column 80.
  EXPECT_EQ(out.str(), "Name" + std::string(17, ' ') + "12.5" + std::string(52, ' ') + "end\nsecond\n");
  EXPECT_EQ(s.LineY, 6);
  std::string line(200, ' ');
  PUT_LINE(line, 3, 'R', "abcde");
  EXPECT_EQ(line.substr(0, 6), "abcde ");
  PUT_LINE(line, 3, 'C', "xy");
  EXPECT_EQ(line.substr(0, 6), "abxy  ");
  PUT_LINE(line, 199, 'L', "long text");
  EXPECT_EQ(line.size(), 200u);
  EXPECT_EQ(line.substr(198), "lo");
}

TEST_F(PrintJob, TextFilePrintsWithHeadersPageNumbersAndFormFeeds) {
  const fs::path pdf = PrintInto("report.pdf");
  const fs::path text = dir / "report.res";
  {
    std::ofstream f(text, std::ios::binary);
    for (int i = 1; i <= 130; ++i) f << "line " << i << "\r\n";
    f << "before\fafter the break\r\n";
    f << "last line\r\n";
  }
  PRINTFILE(owner, "report.res", text.string());
  const auto& s = PrintJobState;
  // A page: header, an empty line and the lines that fit below.
  const int perPage = (s.PageBottom - s.PageTop) / s.LineHeight - 2;
  ASSERT_GT(perPage, 10);
  const int pages = (130 + perPage - 1) / perPage + 1;  // the form feed opens one more
  EXPECT_EQ(PdfPages(pdf), pages);
  const std::string t = PdfText(pdf);
  EXPECT_EQ(Count(t, "report.res"), pages);
  for (int p = 1; p <= pages; ++p) EXPECT_NE(t.find("page " + std::to_string(p)), std::string::npos) << p;
  EXPECT_NE(t.find("line 130"), std::string::npos);
  EXPECT_NE(t.find("after the break"), std::string::npos);
  EXPECT_EQ(t.find("before"), std::string::npos);
  EXPECT_TRUE(port->shown.empty());
  // An empty file: one blank page, no header.
  const fs::path empty = dir / "empty.txt";
  std::ofstream(empty).close();
  const fs::path blank = PrintInto("empty.pdf");
  PRINTFILE(owner, "empty", empty.string());
  EXPECT_EQ(PdfPages(blank), 1);
  EXPECT_EQ(PdfText(blank).find("page"), std::string::npos);
  PRINTFILE(owner, "gone", (dir / "gone.txt").string());
  EXPECT_EQ(port->shown, std::vector<std::string>{"There is nothing to print"});
}

// A report line of 132 columns (LINELE 132) on A4 is not cut at the
// paper's edge: its last columns are printed in the line after it.
TEST_F(PrintJob, ALineWiderThanThePaperGoesOnInTheNextLine) {
  const fs::path pdf = PrintInto("wide.pdf");
  const fs::path text = dir / "wide.res";
  std::string wide = "FIRST";
  for (int c = 1; c <= 12; ++c) wide += "  " + std::to_string(c) + ".0000E-05";
  wide += "  LASTCOLUMN";
  ASSERT_GE(wide.size(), 132u);
  std::ofstream(text, std::ios::binary) << "head line\r\n" << wide << "\r\nafter\r\n";
  PRINTFILE(owner, "wide.res", text.string());
  const std::string t = PdfText(pdf);
  // The line goes on in the next one: joined, nothing is missing.
  std::string joined;
  for (char c : t)
    if (c != '\n' && c != '\r') joined += c;
  EXPECT_NE(t.find("FIRST"), std::string::npos) << t;
  EXPECT_NE(joined.find("12.0000E-05 LASTCOLUMN"), std::string::npos) << t;
  const auto first = t.find("FIRST"), after = t.find("after");
  ASSERT_LT(first, after);
  EXPECT_GE(std::count(t.begin() + static_cast<long>(first), t.begin() + static_cast<long>(after), '\n'), 2) << t;
  EXPECT_NE(t.find("after"), std::string::npos) << t;
}

TEST_F(PrintJob, PrinterDialogProposesThePdfBesideTheCaseAndTheWholeTitle) {
  const std::string savedCase = CaseName;
  CaseName = (dir / "cases" / "water-gamma.slc").string();
  std::string proposed, title;
  SetPrinterDialogRunner([&](QPrinter& printer) {
    proposed = printer.outputFileName().toStdString();
    title = printer.docName().toStdString();
    return false;
  });
  Canvas* dc = nullptr;
  float r = 0;
  int w = 0, h = 0, status = 0;
  const std::string longTitle = "Solvarion output file: \r\n" + (dir / "cases" / "water-gamma.res").string();
  STARTPRINT_DC(dc, r, w, h, status, longTitle);
  EXPECT_EQ(proposed, (dir / "cases" / "water-gamma.pdf").string());
  EXPECT_EQ(title, "Solvarion output file:  " + (dir / "cases" / "water-gamma.res").string());
  // A new case has no file to stand beside: the dialog's own proposal stays.
  CaseName = "Untitled";
  STARTPRINT_DC(dc, r, w, h, status, "x");
  EXPECT_TRUE(proposed.empty());
  CaseName = savedCase;
}

// Printing into a file goes through the one writer of the user's files: a
// PDF that cannot take its name is reported with the reason, and no draft
// is left beside it; one that can is complete and alone in its folder.
TEST_F(PrintJob, APdfThatCannotBeWrittenIsReportedAndLeavesNoDraft) {
  const fs::path folder = dir / "pdfs";
  fs::create_directories(folder / "taken.pdf");  // a folder where the file should go
  auto print = [&](const std::string& name) {
    PrintInto("pdfs/" + name);
    Canvas* dc = nullptr;
    float r = 0;
    int w = 0, h = 0, status = 1;
    STARTPRINT_DC(dc, r, w, h, status, "page");
    ASSERT_EQ(status, 0);
    dc->text(PrintJobState.PageLeft, PrintJobState.PageTop, "page");
    ENDDOCUMENT(dc);
  };
  print("taken.pdf");
  EXPECT_EQ(port->shown, std::vector<std::string>{"Unable to create file: " + (folder / "taken.pdf").string() +
                                                  "\rIs a directory"});
  print("fine.pdf");
  EXPECT_EQ(PdfPages(folder / "fine.pdf"), 1);
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"fine.pdf", "taken.pdf"}));
}

}  // namespace
}  // namespace solvarion::ui

namespace solvarion::ui {
namespace {

// A case in a folder whose name is no UTF-8 (a Latin-1 "é" as one byte): the
// PDF proposed beside it and accepted in the printer dialog (which shows the
// byte as U+FFFD) is written there, under the case's own bytes, and nothing
// else is left in the folder.
TEST_F(PrintJob, APdfBesideACaseInAFolderWhoseNameIsNoUtf8IsWrittenThere) {
  const fs::path folder = dir / "caf\xE9 cases";
  fs::create_directories(folder);
  const std::string savedCase = CaseName;
  CaseName = (folder / "caf\xE9 case.slc").string();
  SetPrinterDialogRunner([](QPrinter& printer) {
    // The proposal accepted as the dialog shows it.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setResolution(300);
    return !printer.outputFileName().isEmpty();
  });
  Canvas* dc = nullptr;
  float r = 0;
  int w = 0, h = 0, status = 1;
  STARTPRINT_DC(dc, r, w, h, status, "page");
  CaseName = savedCase;
  ASSERT_EQ(status, 0);
  dc->text(PrintJobState.PageLeft, PrintJobState.PageTop, "page");
  ENDDOCUMENT(dc);
  EXPECT_TRUE(port->shown.empty()) << port->shown.front();
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"caf\xE9 case.pdf"});
  EXPECT_EQ(PdfPages(folder / "caf\xE9 case.pdf"), 1);
}

}  // namespace
}  // namespace solvarion::ui
