// Stand-ins for the printing pipeline and the renderers of the graph and
// table areas, which define the real routines; each is weak so that their
// definition replaces it. The pipeline works (Qt's printer dialog, which also
// prints into PDF files); the renderers only frame their box.
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <fstream>
#include <memory>

#include "app/shell/fonts.h"
#include "app/shell/settings_file.h"
#include "app/shell/shell.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"
#include "graphics/canvas.h"
#include "graphics/print_results.h"

namespace solvarion::ui {


namespace {

PrinterDialogRunner& PrinterDialog() {
  static PrinterDialogRunner runner = [](QPrinter& printer) {
    QPrintDialog dialog(&printer, MainWindow());
    return dialog.exec() == QDialog::Accepted;
  };
  return runner;
}

// The print job in progress: printer, painter and the page canvas.
struct PrintJob {
  std::unique_ptr<QPrinter> printer;
  std::unique_ptr<QPainter> painter;
  std::unique_ptr<PainterCanvas> canvas;
};
PrintJob& Job() {
  static PrintJob job;
  return job;
}

}  // namespace

void SetPrinterDialogRunner(PrinterDialogRunner runner) {
  if (runner) PrinterDialog() = std::move(runner);
}

[[gnu::weak]] void STARTPRINT_DC(Canvas*& dc, float& r, int& w, int& h, bool& status, const std::string& docName) {
  STOPPRINT();
  dc = nullptr;
  status = true;
  PrintJob& job = Job();
  job.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  job.printer->setDocName(QString::fromLatin1(docName.substr(0, 40).c_str()));
  job.printer->setFullPage(true);
  if (!PrinterDialog()(*job.printer)) {
    STOPPRINT();
    return;
  }
  job.painter = std::make_unique<QPainter>();
  if (!job.painter->begin(job.printer.get())) {
    STOPPRINT();
    return;
  }
  job.painter->setBackgroundMode(Qt::TransparentMode);
  job.painter->setPen(Qt::black);
  GraphicsFontState.Font.reset();  // forgotten, not deleted, at the start of a job
  job.canvas = std::make_unique<PainterCanvas>(*job.painter);
  dc = job.canvas.get();
  r = static_cast<float>(job.printer->resolution() / 2.54);
  w = job.printer->width();
  h = job.printer->height();
  status = false;
}

[[gnu::weak]] void NEWPAGE(Canvas*) {
  GraphicsFontState.Font.reset();
  if (Job().printer) Job().printer->newPage();
}

[[gnu::weak]] void ENDDOCUMENT(Canvas*) {
  GraphicsFontState.Font.reset();
  if (Job().painter && Job().painter->isActive()) Job().painter->end();
}

[[gnu::weak]] void STOPPRINT() {
  PrintJob& job = Job();
  job.canvas.reset();
  if (job.painter && job.painter->isActive()) job.painter->end();
  job.painter.reset();
  job.printer.reset();
}

[[gnu::weak]] void PRINTFILE(DialogObject&, const std::string& docName, const std::string& file) {
  std::ifstream in(Trim(file), std::ios::binary);
  if (!in) {
    WARN("There is nothing to print");
    return;
  }
  Canvas* dc = nullptr;
  float r = 0;
  int w = 0, h = 0;
  bool cancelled = true;
  STARTPRINT_DC(dc, r, w, h, cancelled, Trim(docName));
  if (cancelled || !dc) return;
  const auto& m = Settings.PageMargins;
  int points = 10;
  try {
    points = std::max(1, std::stoi(Trim(Settings.Fonts[ReportFont].Size)));
  } catch (...) {
  }
  std::string face = Trim(Settings.Fonts[ReportFont].Face);
  if (face.empty()) face = "Courier New";
  const int height = static_cast<int>(points * r * 2.54 / 72.0);
  const int left = static_cast<int>(r * m[LeftMargin]), top = static_cast<int>(r * m[TopMargin]);
  const int bottom = h - static_cast<int>(r * m[BottomMargin]);
  int page = 1, y = top;
  auto footer = [&] {
    dc->setFont(face, height, false, false, 0);
    dc->text(w / 2 - dc->textExtent("- " + std::to_string(page) + " -").x / 2, bottom + height / 2,
             "- " + std::to_string(page) + " -");
  };
  dc->setFont(face, height, false, false, 0);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (y + height > bottom) {
      footer();
      NEWPAGE(dc);
      dc->setFont(face, height, false, false, 0);
      ++page;
      y = top;
    }
    dc->text(left, y, line);
    y += height;
  }
  footer();
  ENDDOCUMENT(dc);
  STOPPRINT();
}

namespace {
void FrameBox(Canvas& dc, int x0, int yb, int x1, int yt, const std::string& caption) {
  dc.setPen(0, 1, PenStyle::Solid);
  dc.setBrush(-1);
  dc.rectangle(x0, yt, x1, yb);
  dc.setFont("Arial", std::max(8, (yb - yt) / 20), false, false, 0);
  dc.setTextColour(0);
  dc.text(x0 + (x1 - x0) / 20, yt + (yb - yt) / 20, caption);
}
}  // namespace

[[gnu::weak]] void PLOT_GRAPH(Canvas& dc, float, int x0, int yb, int x1, int yt, bool) {
  FrameBox(dc, x0, yb, x1, yt, "Graph " + std::to_string(CurrentPlot));
}

[[gnu::weak]] void PLOT_TABLE(Canvas& dc, float, int x0, int yb, int x1, int yt, bool) {
  FrameBox(dc, x0, yb, x1, yt, "Table " + std::to_string(CurrentTable));
}

}  // namespace solvarion::ui
