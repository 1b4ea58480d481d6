// The number fields of the value pages (Irradiation, Integration Parameters,
// Output Control, Miscellaneous) and Max plotsteps of Graphics Setup. A
// field is judged when its text is complete: while it is typed a text that
// reads whole is taken over quietly and nothing else happens (no message, no rewritten field), so "1.0613E-7"
// typed key by key is 1.0613E-7; leaving the field judges the whole text,
// refuses it with a message naming the field and shows the kept value.
#pragma once
#include <vector>

#include "app/dialogs/dialog_layer.h"
#include "engine/base/common.h"

namespace solvarion::ui {

enum class NumberFieldKind { Real, Count };

struct PageNumberField {
  int page = 0;
  int id = 0;
  const char* key = "";  // the case setting KEY= the field holds
  NumberFieldKind kind = NumberFieldKind::Real;
  // Where the value lives (one of the two).
  double RunParametersRecord::*real = nullptr;
  int RunParametersRecord::*count = nullptr;
  const char* format = "(es12.5)";  // how a kept real is shown again
  int most = 0;                     // counts: the largest value (0: none)
};

// Every number field of the value pages; a field of these pages that is
// bound to the page handler and not listed here holds a text.
const std::vector<PageNumberField>& PageNumberFields();
const PageNumberField* FindPageNumberField(int page, int id);

}  // namespace solvarion::ui
