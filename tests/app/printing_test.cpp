// Print and Save Result: graph boxes on paper, printing into PDF files with
// the expected page counts, the metafile's header and records, and the
// messages of the commands.
#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QAbstractButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolBar>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/commands/dispatcher.h"
#include "app/commands/file_dialogs.h"
#include "app/dialogs/dialog_layer.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/viewer/report_viewer.h"
#include "app/window/shell.h"
#include "app/window/status_toolbar.h"
#include "app_test_support.h"
#include "case/case_document.h"
#include "case/plots/data_files.h"
#include "case/plots/plot_commands.h"
#include "engine/reports/graphics_table.h"
#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "graphics/emf_writer.h"
#include "graphics/graph_renderer.h"
#include "graphics/print_results.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;

namespace {

using apptest::ReadAll;

// Pages of a PDF file: pdfinfo when it is installed, else the page objects.
int PdfPages(const fs::path& pdf) {
  if (!QStandardPaths::findExecutable("pdfinfo").isEmpty()) {
    const std::string cmd = "pdfinfo '" + pdf.string() + "' 2>/dev/null";
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[512];
      int pages = -1;
      while (fgets(buf, sizeof buf, p))
        if (std::string(buf).rfind("Pages:", 0) == 0) pages = std::stoi(std::string(buf).substr(6));
      pclose(p);
      if (pages >= 0) return pages;
    }
  }
  const std::string text = ReadAll(pdf);
  static const std::regex page("/Type\\s*/Page(?![a-zA-Z])");
  return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), page), std::sregex_iterator()));
}

// The text of a PDF file as pdftotext lays it out (installed by the set-up
// script with poppler-utils).
std::string PdfText(const fs::path& pdf) {
  std::string text;
  if (std::FILE* p = ::popen(("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) text.append(buffer, n);
    ::pclose(p);
  }
  return text;
}

// The printer dialog answered with a PDF file of the given orientation.
void PrintInto(const fs::path& pdf, QPageLayout::Orientation orientation) {
  SetPrinterDialogRunner([pdf, orientation](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(orientation);
    printer.setResolution(300);
    return true;
  });
}

std::uint32_t U32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}
std::int32_t I32(const std::string& b, std::size_t at) { return static_cast<std::int32_t>(U32(b, at)); }

struct EmfRecord {
  std::uint32_t type, size;
};
// The records of a metafile in order; empty when the sizes do not add up.
std::vector<EmfRecord> Records(const std::string& b) {
  std::vector<EmfRecord> r;
  std::size_t at = 0;
  while (at + 8 <= b.size()) {
    EmfRecord rec{U32(b, at), U32(b, at + 4)};
    if (rec.size < 8 || rec.size % 4 != 0 || at + rec.size > b.size()) return {};
    r.push_back(rec);
    at += rec.size;
  }
  return at == b.size() ? r : std::vector<EmfRecord>{};
}

bool Has(const std::vector<EmfRecord>& r, std::uint32_t type) {
  return std::any_of(r.begin(), r.end(), [type](const EmfRecord& e) { return e.type == type; });
}

class Printing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(apptest::StartProgram("printing", savedSettings_, dir_));
  }
  static void TearDownTestSuite() {
    solvarion::GraphicsTable.release();
    solvarion::PlotExpressionList.release();
    solvarion::PlotExpressionCount = 0;
    solvarion::RunParameters.PELineCount = 0;
    solvarion::RunParameters.PlotCommandCount = 0;
    apptest::StopProgram(savedSettings_);
  }
  void SetUp() override {
    port_ = apptest::Record();
    SetScreenMetricsRunner([](int& mm, int& px) { mm = 320, px = 1280; });
    PathParts = SplitPath((dir_ / "water.slc").string());
  }
  // A case with plot expressions and a graphics table, COMMANDS plot commands.
  static void Graphs(int commands) {
    solvarion::RunParameters.PELineCount = 2;
    solvarion::RunParameters.PlotCommandCount = commands;
    solvarion::RunParameters.PlotStepCount = 3;
    solvarion::RunParameters.TEND = 3.0;
    solvarion::GraphicsTable.allocate(0, 3, 0, 2);
    for (int r = 0; r <= 3; ++r) {
      solvarion::GraphicsTable(r, 0) = r;
      solvarion::GraphicsTable(r, 1) = r * r;
      solvarion::GraphicsTable(r, 2) = 9 - r * r;
    }
    solvarion::GraphicsTableHeader = "#    TIME   PE1         PE2";
    solvarion::PlotCommandList.allocate(commands);
    for (int k = 1; k <= commands; ++k) solvarion::PlotCommandList(k) = "PLOT (TIME; PE1, PE2)";
    solvarion::PlotExpressionList.allocate(2);
    solvarion::PlotExpressionList(1) = "PE1: A*A";
    solvarion::PlotExpressionList(2) = "PE2: 9-A*A";
    solvarion::PlotExpressionCount = 2;
    // Results made here, not by a run of the case's expressions.
    solvarion::ForgetPlotExpressionsOfRun();
  }
  static void ShowTab(int page) {
    SelectTab(TabOf(page));
    CHANGETABSUB(MainDialog(), 1011, dlg_click);
  }
  std::shared_ptr<apptest::RecordingPort> port_;
  static inline fs::path dir_;
  static inline SettingsRecord savedSettings_;
};

}  // namespace

TEST_F(Printing, GraphBoxesKeepTheirShapeAndFillPages) {
  const std::array<double, 4> margins{2.0, 2.0, 2.0, 2.0};
  const double r = 300 / 2.54;  // A4 at 300 pixels per inch
  // Portrait: two graphs on each page, five graphs on three pages.
  auto boxes = GraphBoxes(5, 2480, 3508, r, margins);
  ASSERT_EQ(boxes.size(), 5u);
  const int pages[] = {1, 1, 2, 2, 3};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(boxes[i].page, pages[i]);
  // The first graph: 3:2 box within the page width, margins inside it.
  const int gh = 2 * 2480 / 3;
  EXPECT_EQ(boxes[0].x0, static_cast<int>(r * 2));
  EXPECT_EQ(boxes[0].x1, static_cast<int>(2480 - r * 2));
  EXPECT_EQ(boxes[0].y1, static_cast<int>(r * 2));
  EXPECT_EQ(boxes[0].y0, static_cast<int>(gh - r * 2));
  // The second lies directly below the first.
  EXPECT_EQ(boxes[1].y1, static_cast<int>(boxes[0].y0 + r * 2));
  EXPECT_EQ(boxes[1].y0, static_cast<int>(boxes[1].y1 + gh - r * 4));
  EXPECT_EQ(boxes[2].y1, boxes[0].y1);
  // A box made taller: the next that no longer fits below it starts the
  // next page; none reaches past the bottom margin.
  boxes = GraphBoxes(3, 2480, 3508, r, margins, {0, 400, 100000});
  EXPECT_EQ(boxes[1].page, 1);
  EXPECT_EQ(boxes[1].y0 - boxes[1].y1, boxes[0].y0 - boxes[0].y1 + 400);
  EXPECT_EQ(boxes[2].page, 2);
  EXPECT_EQ(boxes[2].y1, boxes[0].y1);
  EXPECT_EQ(boxes[2].y0, static_cast<int>(3508 - r * 2));
  // Landscape: a page per graph.
  boxes = GraphBoxes(3, 3508, 2480, r, margins);
  EXPECT_EQ(boxes[0].page, 1);
  EXPECT_EQ(boxes[1].page, 2);
  EXPECT_EQ(boxes[2].page, 3);

  EXPECT_EQ(MetafileFrameUnit(320, 1280), 25);
  EXPECT_EQ(PlotSuffix(3, 4), "_3");
  EXPECT_EQ(PlotSuffix(1, 1), "");
  EXPECT_EQ(Underscored("TABLE TIME TEMP"), "TABLE_TIME_TEMP");
  EXPECT_EQ(MetafileDescription("water"), std::string("Solvarion\0water\0\0", 17));
}

TEST_F(Printing, GraphsPrintIntoPdfWithTheirPageCount) {
  Graphs(5);
  ShowTab(112);
  DLGPUTINT(DialogTable[143], 1218, 2, dlg_position);
  // All pages: five graphs on three portrait pages.
  const fs::path all = dir_ / "all.pdf";
  PrintInto(all, QPageLayout::Portrait);
  port_->answer = 'Y';
  PrintCommand(MainDialog());
  ASSERT_EQ(port_->asked.size(), 1u);
  EXPECT_EQ(port_->asked[0], "Print all pages (Yes) or just the present (No)");
  ASSERT_TRUE(fs::exists(all));
  EXPECT_EQ(PdfPages(all), 3);
  EXPECT_EQ(CurrentPlot, 2);  // the page shown before
  // In landscape each graph gets its page.
  const fs::path wide = dir_ / "wide.pdf";
  PrintInto(wide, QPageLayout::Landscape);
  PrintCommand(MainDialog());
  EXPECT_EQ(PdfPages(wide), 5);
  // Just the present one.
  const fs::path one = dir_ / "one.pdf";
  PrintInto(one, QPageLayout::Portrait);
  port_->answer = 'N';
  PrintCommand(MainDialog());
  EXPECT_EQ(PdfPages(one), 1);
  EXPECT_EQ(CurrentPlot, 2);
  EXPECT_TRUE(port_->shown.empty());

  // One plot command: no question.
  Graphs(1);
  port_->asked.clear();
  const fs::path single = dir_ / "single.pdf";
  PrintInto(single, QPageLayout::Portrait);
  PrintCommand(MainDialog());
  EXPECT_TRUE(port_->asked.empty());
  EXPECT_EQ(PdfPages(single), 1);

  // Cancelled printer dialog; no graphics.
  SetPrinterDialogRunner([](QPrinter&) { return false; });
  PrintCommand(MainDialog());
  ASSERT_EQ(port_->shown.size(), 1u);
  EXPECT_EQ(port_->shown[0], "Nothing printed");
  solvarion::GraphicsTable.release();
  PrintCommand(MainDialog());
  SaveResultCommand(MainDialog());
  ASSERT_EQ(port_->shown.size(), 3u);
  EXPECT_EQ(port_->shown[1], "No graphics to print");
  EXPECT_EQ(port_->shown[2], "No graphics to save");
}

// Print all pages from the second graph: the page shows the second graph
// afterwards, and Prev and Next step from there.
TEST_F(Printing, PrintingAllPagesLeavesThePageAsItWas) {
  Graphs(5);
  DLGPUTINT(DialogTable[143], 1218, 1, dlg_position);
  CurrentPlot = 1;
  ShowTab(112);
  apptest::ShowTab(112);
  ASSERT_TRUE(apptest::WaitForRedraw());  // the page's redraw
  auto* prev = qobject_cast<QAbstractButton*>(MainDialog().widget(1152));
  auto* next = qobject_cast<QAbstractButton*>(MainDialog().widget(1153));
  ASSERT_TRUE(prev && next);
  ASSERT_TRUE(next->isEnabled());
  next->click();
  ASSERT_TRUE(apptest::WaitForRedraw());
  ASSERT_EQ(CurrentPlot, 2);
  PrintInto(dir_ / "all-pages.pdf", QPageLayout::Landscape);
  port_->answer = 'Y';
  QAction* print = DlgMenuAction(MainDialog(), 30018);
  ASSERT_NE(print, nullptr);
  print->trigger();
  ASSERT_EQ(port_->asked.size(), 1u);
  EXPECT_EQ(PdfPages(dir_ / "all-pages.pdf"), 5);
  ASSERT_TRUE(apptest::WaitForRedraw());
  EXPECT_EQ(CurrentPlot, 2);
  EXPECT_TRUE(next->isEnabled());
  EXPECT_TRUE(prev->isEnabled());
  prev->click();
  ASSERT_TRUE(apptest::WaitForRedraw());
  EXPECT_EQ(CurrentPlot, 1);
  EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
}

// A graph that cannot be drawn (an unknown x name: its message stands in
// the graph's place) leaves Prev and Next to the command shown: from the
// middle one of three both step on, each way.
TEST_F(Printing, PrevAndNextStepPastAGraphThatShowsAMessage) {
  Graphs(3);
  solvarion::PlotCommandList(2) = "PLOT (FOO; PE1)";
  DLGPUTINT(DialogTable[143], 1218, 1, dlg_position);
  CurrentPlot = 1;
  ShowTab(112);
  apptest::ShowTab(112);
  ASSERT_TRUE(apptest::WaitForRedraw());
  auto* prev = qobject_cast<QAbstractButton*>(MainDialog().widget(1152));
  auto* next = qobject_cast<QAbstractButton*>(MainDialog().widget(1153));
  ASSERT_TRUE(prev && next);
  ASSERT_TRUE(next->isEnabled());
  QTest::mouseClick(next, Qt::LeftButton);
  ASSERT_TRUE(apptest::WaitForRedraw());
  ASSERT_EQ(CurrentPlot, 2);
  EXPECT_TRUE(GraphFrame.NoGraphDrawn);
  EXPECT_TRUE(prev->isEnabled());
  EXPECT_TRUE(next->isEnabled());
  QTest::mouseClick(next, Qt::LeftButton);
  ASSERT_TRUE(apptest::WaitForRedraw());
  EXPECT_EQ(CurrentPlot, 3);
  EXPECT_FALSE(next->isEnabled());
  QTest::mouseClick(prev, Qt::LeftButton);
  ASSERT_TRUE(apptest::WaitForRedraw());
  EXPECT_EQ(CurrentPlot, 2);
  EXPECT_TRUE(prev->isEnabled());
  QTest::mouseClick(prev, Qt::LeftButton);
  ASSERT_TRUE(apptest::WaitForRedraw());
  EXPECT_EQ(CurrentPlot, 1);
  EXPECT_FALSE(prev->isEnabled());
}

// A graph of data files alone (no run, no plot expression) is on screen: it
// prints and saves like any other.
TEST_F(Printing, AGraphOfDataAloneIsPrintedAndSaved) {
  const fs::path csv = dir_ / "points.csv";
  std::ofstream(csv) << "t;c\n10;20\n50;40\n90;80\n";
  solvarion::GraphicsTable.release();
  solvarion::RunParameters.PELineCount = 0;
  solvarion::PlotExpressionCount = 0;
  solvarion::RunParameters.PlotCommandCount = 1;
  solvarion::PlotCommandList.allocate(1);
  solvarion::PlotCommandList(1) = "PLOT (DF1(1); DF1(2))";
  solvarion::DataFileList.allocate(1);
  solvarion::DataFileCount = 1;
  solvarion::DataFileList.EntryLine(1) = "DF1:" + csv.string();
  solvarion::DataFileList.FileName(1) = csv.string();
  solvarion::DataFileList.Header(1) = "t;c";
  solvarion::DataFileList.RowCount(1) = 3;
  solvarion::DataFileList.ColumnCount(1) = 2;
  DLGPUTINT(DialogTable[143], 1218, 1, dlg_position);
  ShowTab(112);
  const fs::path pdf = dir_ / "data-alone.pdf";
  PrintInto(pdf, QPageLayout::Landscape);
  DlgMenuAction(MainDialog(), 30018)->trigger();
  EXPECT_EQ(PdfPages(pdf), 1);
  const fs::path emf = dir_ / "data-alone.emf";
  SetFileChooser([emf](bool, QWidget*, const std::string&, const std::string&, const std::string&) { return emf.string(); });
  // The tool bar's Save Result button (its tenth).
  ASSERT_EQ(ToolbarCommand(10), 30028);
  ASSERT_NE(ToolBarWindow(), nullptr);
  ToolBarWindow()->actions().at(9)->trigger();
  SetFileChooser(nullptr);
  EXPECT_TRUE(fs::exists(emf));
  EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
  solvarion::DataFileList.release();
  solvarion::DataFileCount = 0;
  solvarion::ForgetLoadedDataFile();
}

// The graphs of a run name that run's case and time, and so does the PDF
// file proposed for them, after the case was saved under another name.
TEST_F(Printing, GraphsAndTheirPdfNameTheRunTheyDraw) {
  Graphs(1);
  solvarion::GraphicsTableSource = "fricke";
  solvarion::GraphicsTableDate = "13-DEC-2026 08:43";
  const std::string savedCase = CaseName;
  DLGPUTINT(DialogTable[143], 1218, 1, dlg_position);
  ShowTab(112);
  // The case saved under another name since the run: the window shows it.
  DLGPUTTEXT(MainDialog(), 1006, (dir_ / "fricke-k520.slc").string());
  std::string proposed;
  SetPrinterDialogRunner([&](QPrinter& printer) {
    proposed = printer.outputFileName().toStdString();
    return false;
  });
  DlgMenuAction(MainDialog(), 30018)->trigger();
  EXPECT_EQ(proposed, (dir_ / "fricke.pdf").string());
  ASSERT_EQ(port_->shown.size(), 1u);
  EXPECT_EQ(port_->shown[0], "Nothing printed");  // the dialog was cancelled
  DLGPUTTEXT(MainDialog(), 1006, savedCase);
  CaseName = savedCase;
}

TEST_F(Printing, ShownTextFilePrintsAndTheLogStaysOpen) {
  // A text file of 200 lines on the Text Output page.
  std::string text;
  for (int i = 1; i <= 200; ++i) text += "report line " + std::to_string(i) + "\n";
  const fs::path report = dir_ / "water.res";
  std::ofstream(report) << text;
  ASSERT_TRUE(ShowResultFile(report.string(), "Report", false, true));
  const fs::path pdf = dir_ / "report.pdf";
  PrintInto(pdf, QPageLayout::Portrait);
  TitleText = "Report";
  PrintCommand(MainDialog());
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_GE(PdfPages(pdf), 3);  // 200 lines at 10 points do not fit on two A4 pages
  EXPECT_TRUE(port_->shown.empty());
  // The lines themselves are on the paper, the first and the last included.
  const std::string printed = PdfText(pdf);
  EXPECT_NE(printed.find("report line 1\n"), std::string::npos) << printed.substr(0, 400);
  EXPECT_NE(printed.find("report line 117"), std::string::npos);
  EXPECT_NE(printed.find("report line 200"), std::string::npos);

  // The shown log: closed for printing, open again for appending after it.
  solvarion::CH(LogUnit).writeLine("before printing");
  ASSERT_TRUE(ShowResultFile(ModulePaths.LogFile, "Log", false, true));
  ASSERT_TRUE(solvarion::CH(LogUnit).openAppend(ModulePaths.LogFile));
  const fs::path logPdf = dir_ / "log.pdf";
  PrintInto(logPdf, QPageLayout::Portrait);
  PrintCommand(MainDialog());
  EXPECT_EQ(PdfPages(logPdf), 1);
  EXPECT_NE(PdfText(logPdf).find("before printing"), std::string::npos);
  ASSERT_TRUE(solvarion::CH(LogUnit).isOpen());
  solvarion::CH(LogUnit).writeLine("after printing");
  solvarion::CH(LogUnit).close();
  const std::string log = ReadAll(ModulePaths.LogFile);
  EXPECT_LT(log.find("before printing"), log.find("after printing"));
  solvarion::CH(LogUnit).openAppend(ModulePaths.LogFile);

  // A shown file that has gone.
  ShownFileName = (dir_ / "gone.res").string();
  PrintCommand(MainDialog());
  SaveResultCommand(MainDialog());
  ASSERT_EQ(port_->shown.size(), 2u);
  EXPECT_EQ(port_->shown[0], "There is nothing to print");
  EXPECT_EQ(port_->shown[1], "There is nothing ready to save");
}

TEST_F(Printing, TablePageWithoutGraphView) {
  ShowTab(140);
  TableGraphView = false;
  PrintCommand(MainDialog());
  ASSERT_EQ(port_->shown.size(), 2u);
  EXPECT_EQ(port_->shown[0], "Print table - not yet programmed");
  EXPECT_EQ(port_->shown[1], "There is nothing to print");
  SaveResultCommand(MainDialog());
  EXPECT_EQ(port_->shown.size(), 2u);
  // In graph view the table graph prints on one page.
  TableGraphView = true;
  CurrentTable = 1;
  const fs::path pdf = dir_ / "table.pdf";
  PrintInto(pdf, QPageLayout::Portrait);
  PrintCommand(MainDialog());
  EXPECT_EQ(PdfPages(pdf), 1);
  TableGraphView = false;
  CurrentTable = 0;
}

TEST_F(Printing, MetafileHeaderAndRecords) {
  Graphs(4);
  CurrentPlot = 3;
  // No extension: the plot's suffix and ".emf" are added.
  const std::string written = SaveGraphAs((dir_ / "result").string(), "_3", false);
  EXPECT_EQ(written, (dir_ / "result_3.emf").string());
  EXPECT_EQ(PathParts.Name, "result");
  const std::string b = ReadAll(written);
  ASSERT_GE(b.size(), 88u);
  const auto records = Records(b);
  ASSERT_FALSE(records.empty()) << "record sizes do not add up to the file";
  // Header: type 1, " EMF" signature, total size and record count, frame
  // 1024 K by 768 K hundredths of a millimetre (K = 25 on a 320 mm, 1280
  // pixel screen).
  EXPECT_EQ(records.front().type, 1u);
  EXPECT_EQ(U32(b, 40), 0x464D4520u);
  EXPECT_EQ(U32(b, 48), b.size());
  EXPECT_EQ(U32(b, 52), records.size());
  EXPECT_EQ(I32(b, 24), 0);
  EXPECT_EQ(I32(b, 28), 0);
  EXPECT_EQ(I32(b, 32), 1024 * 25);
  EXPECT_EQ(I32(b, 36), 768 * 25);
  // The description "Solvarion", NUL, the file's name, NUL, NUL (UTF-16).
  const std::uint32_t count = U32(b, 60), offset = U32(b, 64);
  ASSERT_LE(offset + 2 * count, b.size());
  std::string description;
  for (std::uint32_t i = 0; i < count; ++i) description += b[offset + 2 * i];
  EXPECT_EQ(description.substr(0, 20), std::string("Solvarion\0result_3\0\0", 20));
  // Drawing records: a pen, the frame of the graph, its caption; then EOF.
  EXPECT_TRUE(Has(records, 38));                                         // EMR_CREATEPEN
  EXPECT_TRUE(Has(records, 37));                                         // EMR_SELECTOBJECT
  EXPECT_TRUE(Has(records, 43));                                         // EMR_RECTANGLE
  EXPECT_TRUE(Has(records, 83) || Has(records, 84));                     // EMR_EXTTEXTOUTA/W
  EXPECT_EQ(records.back().type, 14u);                                   // EMR_EOF

  // A copy for a person to open in another program.
  fs::copy_file(written, std::string(SOLVARION_APP_TEST_OUTPUT) + "/graph.emf", fs::copy_options::overwrite_existing);

  // A name with an extension is written as it stands.
  EXPECT_EQ(SaveGraphAs((dir_ / "result.wmf").string(), "_3", false), (dir_ / "result.wmf").string());
  EXPECT_TRUE(fs::exists(dir_ / "result.wmf"));
  EXPECT_FALSE(fs::exists(dir_ / "result_3.wmf"));

  // Polylines and text drawn through the canvas become their records.
  const fs::path direct = dir_ / "direct.emf";
  {
    MetafileCanvas emf(direct.string(), 25600, 19200, MetafileDescription("direct"), 1024, 768, 40.96);
    ASSERT_TRUE(emf.ok());
    emf.setPen(RGBValue(255, 0, 0), 2, PenStyle::Dash);
    emf.polyline({{10, 10}, {100, 50}, {200, 10}});
    emf.setFont("Arial", 20, true, false, 900);
    emf.text(50, 60, "Time (s)");
    EXPECT_TRUE(emf.close());
  }
  const std::string d = ReadAll(direct);
  const auto dr = Records(d);
  ASSERT_FALSE(dr.empty());
  EXPECT_TRUE(Has(dr, 4) || Has(dr, 87));     // EMR_POLYLINE or EMR_POLYLINE16
  EXPECT_TRUE(Has(dr, 82));                   // EMR_EXTCREATEFONTINDIRECTW
  const bool wide = d.find(std::string("T\0i\0m\0e\0", 8)) != std::string::npos;
  EXPECT_TRUE(wide || d.find("Time (s)") != std::string::npos);
  EXPECT_EQ(dr.back().type, 14u);

  // A folder that does not exist: the message, no file.
  port_->shown.clear();
  EXPECT_EQ(SaveGraphAs((dir_ / "none" / "x.emf").string(), "", false), "");
  ASSERT_EQ(port_->shown.size(), 1u);
  EXPECT_EQ(port_->shown[0], "Unable to create file: " + (dir_ / "none" / "x.emf").string() + "\rNo such file or directory");
}
