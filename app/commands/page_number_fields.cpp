// The number fields of the value pages and where their values live.
#include "app/commands/page_number_fields.h"

namespace solvarion::ui {

// Built on the first call and kept from then on, so references and row pointers handed out stay
// good while the program runs.
const std::vector<PageNumberField>& PageNumberFields() {
  using R = RunParametersRecord;
  using K = NumberFieldKind;
  // Real rows fill the first member pointer and Count rows the second; the other stays null. Each
  // names a member, not a record, so the reader supplies the record. An omitted last number means
  // 0, no limit held here, as for RADPRS.
  static const std::vector<PageNumberField> fields = {
      {106, 1053, "TOTALDOSE", K::Real, &R::TOTALDOSE, nullptr, "(es12.5)"},
      {106, 1054, "NRR", K::Count, nullptr, &R::NRR},
      {106, 1034, "TTRAIN", K::Real, &R::TTRAIN, nullptr, "(es12.5)"},
      {106, 1028, "RADTIME", K::Real, &R::RADTIME, nullptr, "(es12.5)"},
      {111, 1024, "EPS", K::Real, &R::EPS, nullptr, "(es12.5)"},
      {111, 1025, "FSTSTP", K::Real, &R::FSTSTP, nullptr, "(es14.7)"},
      {111, 1026, "HMAX", K::Real, &R::HMAX, nullptr, "(es14.7)"},
      {111, 1035, "TSTART", K::Real, &R::TSTART, nullptr, "(es14.7)"},
      {111, 1027, "TEND", K::Real, &R::TEND, nullptr, "(es14.7)"},
      {117, 1067, "PRINTS", K::Count, nullptr, &R::PRINTS, "", 100000},
      {117, 1064, "RADPRS", K::Count, nullptr, &R::RADPRS},  // at most PRINTS
      {117, 1071, "DIG", K::Count, nullptr, &R::DIG, "", 12},
      {117, 1085, "LINELE", K::Count, nullptr, &R::LINELE, "", 1023},
      {118, 1066, "TEMP", K::Real, &R::TEMP, nullptr, "(f12.5)"},
      {118, 1068, "R", K::Real, &R::R, nullptr, "(es15.7)"},
      {118, 1069, "CONVERT", K::Real, &R::CONVERT, nullptr, "(ES18.11)"},
      {143, 1325, "MAXPLOTSTEPS", K::Count, nullptr, &R::MAXPLOTSTEPS},  // at least 1
  };
  return fields;
}

const PageNumberField* FindPageNumberField(int page, int id) {
  // Page and id must both match: 117 with 1071 finds DIG, 111 with 1071 finds nothing.
  for (const auto& f : PageNumberFields())
    if (f.page == page && f.id == id) return &f;
  // Text fields are not listed and end here, so callers test for null.
  return nullptr;
}

}  // namespace solvarion::ui
