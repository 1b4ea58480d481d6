// The print job: choosing a printer (or a PDF file), the print frame from
// the page margins, the document and its pages, and releasing it all. The
// pages are canvases, so graphs, listings and texts print through the same
// drawing routines as on the screen.
#pragma once
#include <string>

#include "graphics/canvas.h"
#include "graphics/text_placement.h"

namespace solvarion::ui {

// Why the last STARTPRINT gave no printer.
enum class PrintStartFailure { None, Cancelled, SetupError, NoRoom };
extern PrintStartFailure LastPrintStartFailure;

// Shows the printer dialog; true with DC the first page's canvas and
// PrintJobState filled. False when cancelled (no message), when the printer
// could not be started ("Print setup error #" in the status bar and "Nothing
// printed - missing printer?"), or when the margins leave no room on the
// page (nothing said: the callers say "Nothing printed").
// Where printing into a PDF file is proposed: beside the present case, with
// its name (or NAME, when given: the case or job whose results are printed)
// and ".pdf"; blank without a case file.
std::string ProposedPdfName(const std::string& name = std::string());
bool STARTPRINT(Canvas*& dc, const std::string& docName = std::string(), const std::string& pdfName = std::string());
// Transparent text in black; the document DOCNAME (trimmed) begins.
void STARTDOCUMENT(Canvas* dc, const std::string& docName);
// STARTPRINT and STARTDOCUMENT: DOTSPERCM, WIDTH, HEIGHT of the page and
// STATUS 0; STATUS -1 and nothing else changed when there is no printer.
void STARTPRINT_DC(Canvas*& dc, float& dotsPerCm, int& width, int& height, int& status, const std::string& docName,
                   const std::string& pdfName = std::string());
// Ends the page and starts the next; the caller selects its font again.
void NEWPAGE(Canvas* dc);
// Ends the last page and the document and releases the printer.
void ENDDOCUMENT(Canvas* dc);
// Releases whatever the job still holds (each thing once).
void STOPPRINT();

}  // namespace solvarion::ui
