// The number fields of the value pages and where their values live.
#include "app/commands/page_number_fields.h"

namespace solvarion::ui {

const std::vector<PageNumberField>& PageNumberFields() {
  using R = RunParametersRecord;
  using K = NumberFieldKind;
  static const std::vector<PageNumberField> fields = {
      {106, 1053, K::Real, &R::TOTALDOSE, nullptr, "(es12.5)"},
      {106, 1054, K::Count, nullptr, &R::NRR},
      {106, 1034, K::Real, &R::TTRAIN, nullptr, "(es12.5)"},
      {106, 1028, K::Real, &R::RADTIME, nullptr, "(es12.5)"},
      {111, 1024, K::Real, &R::EPS, nullptr, "(es12.5)"},
      {111, 1025, K::Real, &R::FSTSTP, nullptr, "(es14.7)"},
      {111, 1026, K::Real, &R::HMAX, nullptr, "(es14.7)"},
      {111, 1035, K::Real, &R::TSTART, nullptr, "(es14.7)"},
      {111, 1027, K::Real, &R::TEND, nullptr, "(es14.7)"},
      {117, 1067, K::Count, nullptr, &R::PRINTS, "", 100000},
      {117, 1064, K::Count, nullptr, &R::RADPRS},  // at most PRINTS
      {117, 1071, K::Count, nullptr, &R::DIG, "", 12},
      {117, 1085, K::Count, nullptr, &R::LINELE, "", 1023},
      {118, 1066, K::Real, &R::TEMP, nullptr, "(f12.5)"},
      {118, 1068, K::Real, &R::R, nullptr, "(es15.7)"},
      {118, 1069, K::Real, &R::CONVERT, nullptr, "(ES18.11)"},
      {143, 1325, K::Count, nullptr, &R::MAXPLOTSTEPS},  // at least 1
  };
  return fields;
}

const PageNumberField* FindPageNumberField(int page, int id) {
  for (const auto& f : PageNumberFields())
    if (f.page == page && f.id == id) return &f;
  return nullptr;
}

}  // namespace solvarion::ui
