// Listings: lines of up to four fields at four tab stops (left-, right- or
// centre-aligned) with page breaks, printed on a printer canvas or written
// as character lines into a text file; and the printing of a whole text
// file with a header line on every page.
#pragma once
#include <ostream>
#include <string>

#include "app/dialogs/dialog_layer.h"
#include "graphics/canvas.h"

namespace solvarion::ui {

// Where a listing goes: a printer page (a canvas) or a text file target 0-9
// (1 and 2 are files bound with SetListingFile).
struct ListingTarget {
  Canvas* dc = nullptr;
  int file = 0;
  ListingTarget(Canvas& page) : dc(&page) {}  // NOLINT: a page is a target
  ListingTarget(Canvas* page) : dc(page) {}   // NOLINT
  ListingTarget(int fileTarget) : file(fileTarget) {}  // NOLINT
  bool printer() const { return dc != nullptr; }
};
// Binds file target N (0-9) to OUT (nullptr unbinds); lines written to an
// unbound target are dropped.
void SetListingFile(int n, std::ostream* out);

// The four fields: positions in cm with alignment letters L, R or C.
void TAB_STOP(ListingTarget target, float p1, char k1, float p2, char k2, float p3, char k3, float p4, char k4);
// Moves Y to the next line; on a printer, starts a new page (selecting the
// font DSIZE, STYLE again) when the line would not fit above the frame bottom.
void CHECKPAGE(ListingTarget target, int& y, float dsize, const std::string& style);
// One line of up to four fields at LineY (a file line advances LineY).
void LINE_OUT(ListingTarget target, const std::string& t1, const std::string& t2 = std::string(),
              const std::string& t3 = std::string(), const std::string& t4 = std::string());
// CHECKPAGE with the plain font, then one field.
void LINE_OUT_1(ListingTarget target, const std::string& text);
// One field at line LineY of a printer page.
void PRINT_TXT(Canvas& dc, int tab, char kind, const std::string& text);
// One field placed into a composed file line of 200 characters.
void PUT_LINE(std::string& line, int tab, char kind, const std::string& text);
// Prints the text file FILE as the job DOCNAME in the report font, with a
// header line on every page; form feeds break pages.
void PRINTFILE(DialogObject& dialog, const std::string& docName, const std::string& file);

}  // namespace solvarion::ui
