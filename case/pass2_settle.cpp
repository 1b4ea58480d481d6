// Second pass, last stage: number format, output sets, dose-rate selection,
// dose unit (kept as written), conversion factor, gas constant and temperature.
#include "case/case_document.h"
#include "case/case_reader.h"
#include "case/case_text.h"
#include "engine/base/fortran_format.h"
#include "engine/base/messages.h"
#include "engine/base/text_routines.h"
#include "engine/input/isotope_reader.h"
#include "engine/input/species_names.h"
#include "engine/input/line_checks.h"

namespace solvarion {

using namespace casetext;

namespace {

// The command text as SPECLIST takes it: without comment, blanks squeezed.
std::string SetCommand(const std::string& text) { return COMPRESS(text.substr(0, text.find('!'))); }

// Splits one set into its list. The count becomes the number of names the
// list really received: the reader's count (commas + 1) is an upper bound
// that a comment with commas, or an empty item, would otherwise leave as
// blank names.
void SplitSet(const std::string& text, Array1<std::string>& list, int& count) {
  if (IsBlank(text) || count <= 0) return;
  const std::string before = ErrorText;
  ErrorText.clear();
  for (auto& e : list) e.clear();
  SPECLIST(SetCommand(text), list);
  if (!ErrorSet()) ErrorText = before;
  int n = 0;
  for (int i = 1; i <= list.size(); ++i)
    if (!IsBlank(list(i))) list(++n) = list(i);
  for (int i = n + 1; i <= list.size(); ++i) list(i).clear();
  count = n;
}

}  // namespace

void SettleOutputAndUnits() {
  auto& p = RunParameters;
  // 1. Number format.
  p.NumberFormat = "ES" + Fmt("(I2.2)", {p.DIG + 6}) + "." + Fmt("(I2.2)", {p.DIG - 1});
  // 2. Output sets.
  SplitSet(DoseRateTexts[9], MaxconList, p.MaxconCount);
  SplitSet(DoseRateTexts[3], PrintOnlyList, p.PrintOnlyCount);
  SplitSet(DoseRateTexts[1], PrintOnlyRPList, p.PrintOnlyRPCount);
  SplitSet(DoseRateTexts[8], DerivativeList, p.DerivativeCount);
  for (int i = 1; i <= p.PrintOnlyRPCount; ++i) PrintOnlyRPList(i) = Left("<" + PrintOnlyRPList(i), LineLength);
  // 3. Dose-rate selection.
  const int ni = p.IsotopeCount;
  DoseRateSelection.release();
  DoseRateSelection.allocate(1, 4, 1, std::max(ni, 0));
  for (int t = 1; t <= 4; ++t) {
    const std::string& text = DoseRateTexts[static_cast<std::size_t>(3 + t)];
    if (IsBlank(text) || ni <= 0) continue;
    // Room for every name the command holds; only the first NI are looked at.
    int n = 1;
    for (char c : text)
      if (c == ',') ++n;
    Array1<std::string> names(1, std::max(n, ni));
    const std::string before = ErrorText;
    ErrorText.clear();
    SPECLIST(SetCommand(text), names);
    if (!ErrorSet()) ErrorText = before;
    for (int k = 1; k <= ni && k <= names.size() && !IsBlank(names(k)); ++k) {
      int found = 0;
      for (int j = 1; j <= ni && found == 0; ++j)
        if (Trimmed(IsotopeNames(j)) == Trimmed(names(k))) found = j;
      if (found > 0) {
        DoseRateSelection(t, found) = 1;
      } else {
        LogError("Undefined Isotope in line: ");
        LogLine(Trimmed(text));
      }
    }
  }
  // 4. Dose unit.
  if (!DoseUnitText.empty()) DoseUnitText[0] = Upper(DoseUnitText.substr(0, 1))[0];
  DoseUnitLetter = DoseUnitText.empty() || DoseUnitText[0] == ' ' ? 'G' : DoseUnitText[0];
  // A case in krad stays in krad: the run takes TOTALDOSE, the isotopes'
  // dose rates and its factor C in that unit, and the writer keeps the unit.
  // Converting some of them here would change what the case computes.
  // 5. Conversion factor.
  // The comment of the line is not part of the value (the writer keeps it).
  const std::string convert = Trimmed(LeftAdjust(ConvertValueText.substr(0, ConvertValueText.find('!'))));
  if (convert.empty() || convert == "<") {
    ConvertDefault = true;
    ConvertByUnit = false;
  } else if (convert[0] == '<') {
    ConvertDefault = false;
    ConvertByUnit = true;
    ConvertUnitText = Trimmed(LeftAdjust(convert.substr(1)));
  } else {
    ConvertDefault = false;
    ConvertByUnit = false;
    double x = 0.0;
    // A CONVERT= value stands whatever the dose unit, as in the run.
    if (ReadLineReal(convert, SIGN_ANY, x)) p.CONVERT = x;
  }
  // 6. Gas constant.
  if (p.R == 0.0) {
    LogError("R = <value> is missing - R Units set to Joule * K-1 * mol-1");
    p.R = WindowGasConstant;
    CaseChanged = true;
  }
  // 7. Temperature with a temperature table.
  if (p.TABLETIMETEMP && p.TEMP != 0.0) {
    WARN("TIMETEMP and TEMP may not both be specified - TEMP is removed");
    LogLine("With TIMETEMP specified, TEMP must be unspecified");
    p.TEMP = 0.0;
    CaseChanged = true;
  }
}

}  // namespace solvarion
