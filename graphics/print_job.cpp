// The print job on Qt's printer: the dialog (which also prints into PDF
// files), the frame from the margins, pages and release.
#include "graphics/print_job.h"

#include "graphics/drawing_fonts.h"
#include "graphics/painter_canvas.h"

#include <QFile>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include <unistd.h>

#include "app/commands/file_dialogs.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/window/fonts.h"
#include "app/window/shell.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"
#include "engine/base/user_files.h"
#include "graphics/print_results.h"

namespace solvarion::ui {

PrintStartFailure LastPrintStartFailure = PrintStartFailure::None;

namespace {

PrinterDialogRunner& PrinterDialog() {
  static PrinterDialogRunner runner = [](QPrinter& printer) {
    QPrintDialog dialog(&printer, MainWindow());
    return dialog.exec() == QDialog::Accepted;
  };
  return runner;
}

// What the job holds: printer, painter and the page canvas.
struct PrintJob {
  std::unique_ptr<QPrinter> printer;
  std::unique_ptr<QPainter> painter;
  std::unique_ptr<PainterCanvas> canvas;
  // Printing into a file: Qt writes a file of its own beside the one the
  // user chose, which the one writer of the user's files puts in place when
  // the document is complete (a full disk leaves the old file whole).
  std::string target;
  std::string draft;
};
PrintJob& Job() {
  static PrintJob job;
  return job;
}

int Nint(float v) { return static_cast<int>(std::lround(v)); }

}  // namespace

std::string ProposedPdfName(const std::string& name) {
  const std::string casePath = Trim(CaseName);
  if (casePath.empty() || casePath == "Untitled") return {};
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(casePath, ec);
  if (ec) return {};
  if (!Trim(name).empty()) return path.replace_filename(Trim(name) + ".pdf").string();
  return path.replace_extension(".pdf").string();
}

namespace {

}  // namespace

void SetPrinterDialogRunner(PrinterDialogRunner runner) {
  if (runner) PrinterDialog() = std::move(runner);
}

bool STARTPRINT(Canvas*& dc, const std::string& docName, const std::string& pdfName) {
  STOPPRINT();
  dc = nullptr;
  LastPrintStartFailure = PrintStartFailure::Cancelled;
  PrintJob& job = Job();
  job.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  job.printer->setFullPage(true);
  // The title whole (a shown title may hold a line break); printing into a
  // file is proposed beside the case, under its name.
  std::string title;
  const std::string given = Trim(docName);
  for (std::size_t i = 0; i < given.size(); ++i) {
    const bool lineBreak = given.compare(i, 2, "\r\n") == 0;
    title += lineBreak ? ' ' : given[i];
    if (lineBreak) ++i;
  }
  job.printer->setDocName(QString::fromLatin1(title.c_str()));
  const std::string pdf = ProposedPdfName(pdfName);
  if (!pdf.empty()) job.printer->setOutputFileName(DialogPath(pdf));
  if (!PrinterDialog()(*job.printer)) {
    STOPPRINT();
    return false;
  }
  if (!job.printer->outputFileName().isEmpty()) {
    job.target = ChosenPath(job.printer->outputFileName(), pdf);
    const std::filesystem::path target(job.target);
    const std::string draftName = "." + target.filename().string() + "." + std::to_string(::getpid()) + ".draft";
    job.draft = (target.parent_path() / draftName).string();
    // Qt opens the draft by a QString, which cannot hold a folder name that
    // is no UTF-8 (a Latin-1 "caf\xE9"): such a draft is written in the
    // temporary folder instead (it is copied into place all the same).
    std::error_code ec;
    if (QFile::encodeName(DialogPath(job.draft)).toStdString() != job.draft) {
      const std::filesystem::path temporary = std::filesystem::temp_directory_path(ec);
      // A name of its own, made here (never one another user could have
      // laid a link at).
      std::string name = (temporary / "solvarion-pdf-XXXXXX").string();
      const int fd = ec ? -1 : ::mkstemp(name.data());
      if (fd >= 0) {
        ::close(fd);
        job.draft = name;
      }
    }
    job.printer->setOutputFileName(DialogPath(job.draft));
  }
  auto& s = PrintJobState;
  s.DotsPerCm = static_cast<float>(job.printer->logicalDpiX()) / 2.54f;
  s.PageWidth = job.printer->width();
  s.PageHeight = job.printer->height();
  const auto& m = Settings.PageMargins;
  s.PageLeft = static_cast<int>(static_cast<float>(m[LeftMargin]) * s.DotsPerCm);
  s.PageRight = s.PageWidth - Nint(static_cast<float>(m[RightMargin]) * s.DotsPerCm);
  s.PageTop = static_cast<int>(static_cast<float>(m[TopMargin]) * s.DotsPerCm);
  s.PageBottom = s.PageHeight - Nint(static_cast<float>(m[BottomMargin]) * s.DotsPerCm);
  // Margins that meet or cross leave no frame: print nothing (and start no
  // document) rather than drawing off the page.
  if (s.PageRight <= s.PageLeft || s.PageBottom <= s.PageTop || m[LeftMargin] < 0 || m[RightMargin] < 0 ||
      m[TopMargin] < 0 || m[BottomMargin] < 0) {
    STOPPRINT();
    LastPrintStartFailure = PrintStartFailure::NoRoom;
    return false;
  }
  job.painter = std::make_unique<QPainter>();
  if (!job.painter->begin(job.printer.get())) {
    STOPPRINT();
    LastPrintStartFailure = PrintStartFailure::SetupError;
    STATUS("Print setup error #1");
    WARN("Nothing printed - missing printer?");
    return false;
  }
  job.canvas = std::make_unique<PainterCanvas>(*job.painter);
  // The product is truncated as it stands, not stored in single precision first.
  s.PrintPenWidth = static_cast<int>(static_cast<double>(s.DotsPerCm) * static_cast<double>(0.0254f));
  job.canvas->setPen(0, s.PrintPenWidth, PenStyle::Solid);
  GraphicsFontState.Font.reset();  // a job starts without a printing font
  LastPrintStartFailure = PrintStartFailure::None;
  dc = job.canvas.get();
  return true;
}

void STARTDOCUMENT(Canvas* dc, const std::string& docName) {
  PrintJob& job = Job();
  if (job.printer) job.printer->setDocName(QString::fromLatin1(Trim(docName).c_str()));
  if (job.painter) job.painter->setBackgroundMode(Qt::TransparentMode);
  if (dc) dc->setTextColour(0);
}

void STARTPRINT_DC(Canvas*& dc, float& dotsPerCm, int& width, int& height, int& status, const std::string& docName,
                   const std::string& pdfName) {
  Canvas* page = nullptr;
  if (!STARTPRINT(page, docName, pdfName)) {
    status = -1;
    return;
  }
  dc = page;
  dotsPerCm = PrintJobState.DotsPerCm;
  width = PrintJobState.PageWidth;
  height = PrintJobState.PageHeight;
  STARTDOCUMENT(dc, docName);
  status = 0;
}

void NEWPAGE(Canvas*) {
  GraphicsFontState.Font.reset();
  if (Job().printer && Job().painter && Job().painter->isActive()) Job().printer->newPage();
}

void ENDDOCUMENT(Canvas*) {
  GraphicsFontState.Font.reset();
  PrintJob& job = Job();
  job.canvas.reset();
  const bool started = job.painter && job.painter->isActive();
  const bool ended = started && job.painter->end() && job.printer->printerState() != QPrinter::Error;
  job.painter.reset();
  job.printer.reset();
  if (started && !job.target.empty()) {
    if (!ended)
      WARN("Unable to create file: " + job.target);
    else if (!CopyToUserFile(job.draft, job.target))
      WARN(WithWriteFailure("Unable to create file: " + job.target));
  }
  std::error_code ec;
  if (!job.draft.empty()) std::filesystem::remove(job.draft, ec);
  job.target.clear();
  job.draft.clear();
}

void STOPPRINT() { ENDDOCUMENT(nullptr); }

}  // namespace solvarion::ui
