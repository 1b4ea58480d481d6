/*
 * Puts texts into fields of loaded dialogs, runs the value check on each and compares the warnings
 * raised, the OK flag and the text left in the field. The fixture loads the dialogs and a
 * recording port anew for each test, and the tests go through its one helper, which clears the
 * port's messages before the check. Which rule applies depends on the dialog and the field id, so
 * the same text can pass in one field and be refused in another.
 */
#include <gtest/gtest.h>

#include "app/dialogs/dialog_values.h"
#include "app/dialogs/field_checks.h"
#include "app_test_support.h"

using namespace solvarion::ui;

namespace {

struct FieldChecks : ::testing::Test {
  void SetUp() override {
    apptest::App();
    port = apptest::Record();
    for (int id : {106, 111, 113, 150}) ASSERT_TRUE(DLGLOAD(id, dialogs[id]));
  }
  // Returns the field's text as the check left it, so a cut or replaced text shows in the result.
  // Messages are cleared after the text is put and before the check, so those left in the port
  // come from the check alone. OK is not reset here: it carries its value from one call into the
  // next.
  std::string Typed(DialogObject& d, int id, const std::string& text, bool positive, bool& ok) {
    DLGPUTTEXT(d, id, text);
    port->shown.clear();
    if (positive) CHECK_VALUE_P(d, id, false, ok);
    else CHECK_VALUE(d, id, false, ok);
    std::string now;
    DLGREADTEXT(d, id, now);
    return now;
  }
  std::shared_ptr<apptest::RecordingPort> port;
  std::map<int, DialogObject> dialogs;
};

}  // namespace

TEST_F(FieldChecks, UnfinishedNumbersPassWhileTyped) {
  // Starts false, so the first step passes only if the check itself sets it.
  bool ok = false;
  for (const char* step : {"1", "1e", "1e-", "1e-5"}) {
    Typed(dialogs[111], 1024, step, true, ok);
    EXPECT_TRUE(ok) << step;
    EXPECT_TRUE(port->shown.empty()) << step;
  }
  // Only silence is tested for these beginnings of a number; what they do to OK is left open.
  for (const char* t : {"+", "+.", "."}) {
    Typed(dialogs[111], 1027, t, true, ok);
    EXPECT_TRUE(port->shown.empty()) << t;
    Typed(dialogs[113], 1076, t, false, ok);
    EXPECT_TRUE(port->shown.empty()) << t;
  }
  Typed(dialogs[113], 1076, "-.", false, ok);
  EXPECT_TRUE(port->shown.empty());
  Typed(dialogs[106], 1053, "5-", true, ok);  // passes without being read
  EXPECT_TRUE(port->shown.empty());
}

TEST_F(FieldChecks, RefusedTextsWarnAndAreCutOrKept) {
  bool ok = true;
  EXPECT_EQ(Typed(dialogs[106], 1053, "-", true, ok), "");
  EXPECT_FALSE(ok);
  EXPECT_EQ(port->shown, std::vector<std::string>{"Negative values are not allowed here"});

  // Two words are no number: refused as every other text, nothing of it
  // taken (the page shows the case's value again).
  EXPECT_NE(Typed(dialogs[111], 1024, "1.5 2", true, ok), "1.5");
  EXPECT_EQ(port->shown, std::vector<std::string>{"You must enter a proper (real) value"});

  // A comma is no part of a setting's value: the run refuses it, so does
  // the field.
  Typed(dialogs[111], 1024, "1,5", true, ok);
  EXPECT_TRUE(ok);  // the real rule warns but leaves OK alone
  EXPECT_EQ(port->shown, std::vector<std::string>{"You must enter a proper (real) value"});

  Typed(dialogs[111], 1024, "1e5x", true, ok);
  EXPECT_TRUE(ok);  // the real rule warns but leaves OK alone
  EXPECT_EQ(port->shown, std::vector<std::string>{"You must enter a proper (real) value"});

  // The rule changes with the field: 1054 wants a whole number, so 2.5 is refused and 0 passes,
  // while 1034 asks for a nonnegative real.
  Typed(dialogs[106], 1054, "2.5", true, ok);
  EXPECT_EQ(port->shown, std::vector<std::string>{"You must enter a positive integer value or 0"});
  Typed(dialogs[106], 1054, "0", true, ok);
  EXPECT_TRUE(port->shown.empty());
  Typed(dialogs[106], 1034, "abc", true, ok);
  EXPECT_EQ(port->shown, std::vector<std::string>{"You must enter a proper nonnegative (real) value"});
}

TEST_F(FieldChecks, RulesOfTheEditorDialogs) {
  bool ok = false;
  Typed(dialogs[113], 1075, "<k1", false, ok);
  EXPECT_TRUE(port->shown.empty());
  Typed(dialogs[113], 1076, "<k1", false, ok);
  EXPECT_EQ(port->shown, std::vector<std::string>{"You must enter a proper (real) value"});

  // The refused "x" is replaced by this value in the field's own format, 1.0 giving 1.00000E+00.
  EditedSymbolValue = 1.0;
  EXPECT_EQ(Typed(dialogs[150], 1185, "x", false, ok), "1.00000E+00");
  EXPECT_EQ(port->shown, std::vector<std::string>{"You must enter a proper (real) value"});

  DialogObject& other = dialogs[113];
  other.templateId = 113;
  DialogObject unknown;
  ASSERT_TRUE(DLGLOAD(136, unknown));
  // Even a plain 5 brings the message, since it is about the field having no rule and not about
  // the text.
  Typed(unknown, 1030, "5", false, ok);
  EXPECT_EQ(port->shown, std::vector<std::string>{"Value-check missing"});
}

TEST_F(FieldChecks, AutomaticStepRowsTakeTheirDisplay) {
  bool ok = false;
  // These flags are global and outlive the test. The checks below are EXPECTs, which go on after a
  // failure, so the restoring at the end is reached.
  const bool savedInfinite = MaxStepInfinite, savedAuto = FirstStepAuto;
  MaxStepInfinite = true;
  FirstStepAuto = false;
  Typed(dialogs[111], 1026, "5", true, ok);
  // Starts as the opposite of what is expected, so a read that sets nothing fails the test.
  bool visible = true;
  DLGREADLOGICAL(dialogs[111], 1026, visible, dlg_visible);
  EXPECT_FALSE(visible);
  DLGREADLOGICAL(dialogs[111], 1323, visible, dlg_visible);
  EXPECT_TRUE(visible);
  DLGREADLOGICAL(dialogs[111], 1025, visible, dlg_visible);
  EXPECT_TRUE(visible);  // the first-step row stays as it was
  MaxStepInfinite = savedInfinite;
  FirstStepAuto = savedAuto;
}
