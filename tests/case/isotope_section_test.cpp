// Isotope yield values as text: what is written and shown reads back to the
// very same number.
#include <gtest/gtest.h>

#include "case/isotope_section.h"
#include "engine/base/text_routines.h"

using namespace solvarion;

TEST(IsotopeYieldText, ReadsBackExactly) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {2.7, "2.700000"},        {0.0, "0.000000"},  {-0.5, "-0.500000"},
      {1.0e-7, "1E-07"},        {2.5e-3, "0.002500"}, {1.0e10, "1E+10"},
      {0.1 + 0.2, "0.30000000000000004"}, {1.2345678e-5, "1.2345678E-05"},
  };
  for (const auto& c : cases) {
    const std::string text = YieldValueText(c.value);
    EXPECT_EQ(text, c.text) << c.value;
    int ierr = 0;
    EXPECT_EQ(DECIMAL(text, SIGN_ANY, ierr), c.value) << text;
    EXPECT_EQ(ierr, 0) << text;
  }
}
