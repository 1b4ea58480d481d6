/*
 * Checks how numbers travel through an edit field: the setters format a value into text, and the
 * getters parse the text back and report success. Each test works on field 1 of a small dialog
 * that is loaded but never shown, so the text lives in the DialogObject alone. Output variables
 * start with a marker value, which shows whether a refused read left them untouched.
 */
#include <gtest/gtest.h>

#include <climits>
#include <fstream>

#include "app/dialogs/dialog_values.h"
#include "app_test_support.h"

using namespace solvarion::ui;

namespace {

// Field 1 is the edit that values pass through. The folder has to be set before DLGLOAD can find
// template 995, and TearDown resets it for later tests.
struct ValuesTest : ::testing::Test {
  void SetUp() override {
    auto dir = apptest::TempDir("val");
    std::ofstream(dir / "995.dlg") << "dialog 995 \"v\" 100 100\nedit 1 \"\" 0 0 10 10\nstatic 2 \"\" 0 0 1 1\n";
    SetTemplateFolder(dir.string());
    ASSERT_TRUE(DLGLOAD(995, dlg));
  }
  void TearDown() override { SetTemplateFolder(""); }
  // Returns the stored text as it stands, so tests see exactly what a setter wrote.
  std::string Field() {
    std::string t;
    DLGREADTEXT(dlg, 1, t);
    return t;
  }
  DialogObject dlg;
};

}  // namespace

// A count is read from its whole text, never from its first characters.
TEST_F(ValuesTest, IntegersWrittenAtMinimumWidthAndReadWhole) {
  for (auto [v, text] : std::vector<std::pair<int, std::string>>{{0, "0"}, {-123, "-123"}, {INT_MAX, "2147483647"}}) {
    EXPECT_TRUE(DLGSETIVALUE(dlg, 1, v));
    EXPECT_EQ(Field(), text);
  }
  struct Case { const char* text; bool ok; int value; };
  // Refused texts expect 7, the starting value of v, so a failed read must not write.
  // "12345678901" is all digits but exceeds an int, "4 2" and "1234567890 5" have something after
  // the first number, and an empty field counts as 0.
  for (const Case& c : std::vector<Case>{{"  42", true, 42}, {"4 2", false, 7}, {"", true, 0}, {"4.2", false, 7},
                                         {"-17", true, -17}, {"12345678901", false, 7}, {"1234567890", true, 1234567890}, {"2,000", false, 7},
                                         {"1234567890 5", false, 7}, {"x", false, 7},
                                         {"-", false, 7}}) {
    SCOPED_TRACE(c.text);
    DLGPUTTEXT(dlg, 1, c.text);
    int v = 7;
    EXPECT_EQ(DLGGETIVALUE(dlg, 1, v), c.ok);
    EXPECT_EQ(v, c.value);
  }
  int v = 0;
  EXPECT_FALSE(DLGGETIVALUE(dlg, 99, v));
}

TEST_F(ValuesTest, FixedPointWriteIsTidied) {
  struct Case { float value; const char* text; bool ok; };
  // Zeros at the end are dropped but the point stays: 2.0 is formatted as "2.00" and becomes "2.",
  // 2.5 becomes "2.5", 0.05 is unchanged. 1.0e9 needs 13 characters in a width of 10, so the field
  // fills with asterisks, yet the call still returns true.
  for (const Case& c : std::vector<Case>{{2.0f, "2.", true}, {2.5f, "2.5", true}, {1.25f, "1.25", true},
                                         {0.0f, "0.", true}, {10.0f, "10.", true}, {0.05f, "0.05", true},
                                         {-1.5f, "-1.5", true}, {2.55f, "2.55", true}, {0.5f, "0.5", true},
                                         {-0.25f, "-0.25", true}, {1.0e9f, "**********", true}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DLGSETREAL(dlg, 1, "(f10.2)", c.value), c.ok);
    EXPECT_EQ(Field(), c.text);
  }
  EXPECT_FALSE(DLGSETREAL(dlg, 1, "(f30.2)", 1.0f));  // wider than the text
}

TEST_F(ValuesTest, FixDotZeroRule) {
  // Zeros are overwritten with blanks, never removed, so the length is kept: "2.00" becomes "2."
  // and two blanks. Without a point nothing changes, so the zero of "10" survives, as do
  // asterisks.
  for (auto [in, out] : std::vector<std::pair<std::string, std::string>>{
           {"      2.00", "      2.  "}, {"    100.00 ", "    100.   "}, {"      0.05", "      0.05"},
           {"**********", "**********"}, {"   10 ", "   10 "}}) {
    std::string t = in + " ";
    FIX_DOT_ZERO(t);
    EXPECT_EQ(t, out + " ") << in;
  }
}

TEST_F(ValuesTest, ScientificWriteIsUntidied) {
  struct Case { const char* fmt; double value; const char* text; };
  // Zeros stay here, as in "0.50000". An exponent of three digits pushes out its letter, so
  // 1.0e-100 is written as "1.00000-100".
  for (const Case& c : std::vector<Case>{{"(es12.5)", 1.0e-5, "1.00000E-05"}, {"(es13.6)", -2.5, "-2.500000E+00"},
                                         {"(f12.5)", 0.5, "0.50000"}, {"(es13.6)", 1.5, "1.500000E+00"},
                                         {"(es13.6)", 0.001, "1.000000E-03"}, {"(es12.5)", 1.0e-100, "1.00000-100"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(DLGSETREAL8(dlg, 1, c.fmt, c.value));
    EXPECT_EQ(Field(), c.text);
  }
  EXPECT_FALSE(DLGSETREAL8(dlg, 1, "(es30.16)", 1.0));
  EXPECT_FALSE(DLGSETREAL8(dlg, 1, "(nonsense)", 1.0));
}

// The numbers of a graph keep their exponent letter where the format would
// drop it; the rest is written as DLGSETREAL8 writes it.
TEST_F(ValuesTest, GraphNumbersKeepTheExponentLetter) {
  struct Case { const char* fmt; double value; const char* text; };
  // With its letter, 1.0e-100 takes exactly the 12 characters of the format. 9.99999e99 is the
  // largest case with a two-digit exponent, where the ordinary form already has the letter.
  for (const Case& c : std::vector<Case>{{"(es12.5)", 1.0e-100, "1.00000E-100"}, {"(es13.5)", -2.0e150, "-2.00000E+150"},
                                         {"(es13.5)", 1.5, "1.50000E+00"}, {"(es13.5)", 9.99999e99, "9.99999E+99"},
                                         {"(f12.5)", 0.5, "0.50000"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(DLGSETREAL8E(dlg, 1, c.fmt, c.value));
    EXPECT_EQ(Field(), c.text);
  }
  EXPECT_FALSE(DLGSETREAL8E(dlg, 1, "(nonsense)", 1.0));
}

TEST_F(ValuesTest, RealReadsOf32And64Bits) {
  struct Case { const char* text; bool ok; float value; };
  // An empty field gives 0 in this 32-bit read, unlike the 64-bit read below, which keeps the old
  // value.
  for (const Case& c : std::vector<Case>{{"2", true, 2.0f}, {"2.5", true, 2.5f}, {"1e3", true, 1000.0f},
                                         {"abc", false, -9.0f}, {"", true, 0.0f}, {"2,5", false, -9.0f}}) {
    SCOPED_TRACE(c.text);
    DLGPUTTEXT(dlg, 1, c.text);
    float x = -9.0f;
    EXPECT_EQ(DLGGETREAL(dlg, 1, x), c.ok);
    EXPECT_FLOAT_EQ(x, c.value);
  }
  struct Case8 { const char* text; bool ok; double value; };
  // A typed number is read whole or refused, a comma too: the run takes
  // none in the value of a setting.
  for (const Case8& c : std::vector<Case8>{{"1.5d-3", true, 0.0015}, {"2,3", false, -9.0}, {"1,000", false, -9.0}, {"1.5 abc", false, -9.0},
                                           {"1.5abc", false, -9.0}, {"Tend", false, -1.0}, {"true", false, -1.0},
                                           {"1.5+3", true, 1500.0}, {"1e", false, -9.0}, {"1e-", false, -9.0},
                                           {"2*5", false, -9.0}, {",7", false, -9.0}, {"/", false, -9.0},
                                           {"-.", false, -9.0}, {".", false, -9.0}, {"+", false, -9.0},
                                           {"1..2", false, -9.0}}) {
    SCOPED_TRACE(c.text);
    DLGPUTTEXT(dlg, 1, c.text);
    double x = -9.0;
    EXPECT_EQ(DLGGETREAL8(dlg, 1, x), c.ok);
    EXPECT_DOUBLE_EQ(x, c.value);
  }
  // A blank field becomes "0.0", keeps the value, and reads as true even
  // right after a failed read.
  double x = 3.0;
  // x must still be 3.0 at the end, so neither the refused read nor the blank one may write to it.
  DLGPUTTEXT(dlg, 1, "bad");
  EXPECT_FALSE(DLGGETREAL8(dlg, 1, x));
  DLGPUTTEXT(dlg, 1, "   ");
  EXPECT_TRUE(DLGGETREAL8(dlg, 1, x));
  EXPECT_EQ(x, 3.0);
  EXPECT_EQ(Field(), "0.0");
}
