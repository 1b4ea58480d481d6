// Radio groups follow the template's group marks: controls that stand
// between the radios of a group (a field beside its radio) do not split it,
// and every template's groups keep at most one radio checked.
#include <gtest/gtest.h>

#include <QDir>
#include <QRadioButton>

#include <fstream>

#include "app/dialogs/dialog_layer.h"
#include "app/dialogs/dialog_template.h"
#include "app_test_support.h"

using namespace solvarion::ui;

namespace {

bool Checked(DialogObject& d, int id) {
  bool on = false;
  DLGREADLOGICAL(d, id, on);
  return on;
}

// Radios with their own fields between them, and a second group after them.
constexpr const char* ModeDialog = R"(dialog 993 "Modes" 300 200
radio 10 "Free" 10 10 100 20 group
radio 11 "Hidden" 10 10 100 20 hidden
radio 12 "Step" 10 40 100 20
edit 13 "" 120 40 100 20
radio 14 "Count" 10 70 100 20
edit 15 "" 120 70 100 20
radio 16 "Fixed" 10 100 100 20
static 17 "note" 10 130 100 20
radio 20 "Other" 10 160 100 20 group
radio 21 "Another" 120 160 100 20
)";

TEST(RadioGroups, FieldsBetweenRadiosDoNotSplitTheGroup) {
  apptest::App();
  auto dir = apptest::TempDir("radio");
  std::ofstream(dir / "993.dlg") << ModeDialog;
  SetTemplateFolder(dir.string());
  DialogObject d;
  ASSERT_TRUE(DLGLOAD(993, d));
  DLGPUTLOGICAL(d, 20, true);
  for (int id : {12, 14, 10, 11, 16, 12}) {
    DLGPUTLOGICAL(d, id, true);
    for (int other : {10, 11, 12, 14, 16}) EXPECT_EQ(Checked(d, other), other == id) << id << " then " << other;
    EXPECT_TRUE(Checked(d, 20)) << "the next group keeps its state";
  }
  // A click in the window checks the radio and clears its whole group.
  ASSERT_TRUE(DLGMODELESS(d, 0));
  auto* count = qobject_cast<QRadioButton*>(d.widget(14));
  ASSERT_NE(count, nullptr);
  count->click();
  EXPECT_TRUE(Checked(d, 14));
  EXPECT_FALSE(Checked(d, 12));
  EXPECT_FALSE(qobject_cast<QRadioButton*>(d.widget(12))->isChecked());
  EXPECT_TRUE(Checked(d, 20));
  SetTemplateFolder("");
}

// Every dialog of the program: checking any radio leaves it the only one
// checked between two group marks, and radios of other groups untouched.
TEST(RadioGroups, EveryTemplateKeepsOneRadioPerGroup) {
  apptest::App();
  SetTemplateFolder("");
  const QStringList names = QDir(":/dialogs").entryList({"*.dlg"});
  ASSERT_FALSE(names.isEmpty());
  int groupsSeen = 0;
  for (const QString& name : names) {
    const int id = name.section('.', 0, 0).section('-', 0, 0).toInt();
    DialogObject d;
    ASSERT_TRUE(DLGLOAD(id, d)) << name.toStdString();
    // The groups by the marks: a mark opens the next group.
    std::vector<int> groupOf;
    std::vector<int> radios;
    int group = 0;
    for (const ControlRecord& c : d.controls) {
      if (c.groupStart) ++group;
      if (c.cls == ControlClass::RadioButton) {
        radios.push_back(c.id);
        groupOf.push_back(group);
      }
    }
    if (!radios.empty()) groupsSeen += groupOf.back() - groupOf.front() + 1;
    for (std::size_t i = 0; i < radios.size(); ++i) {
      // Check the first radio of every group, then radio I.
      for (std::size_t j = 0; j < radios.size(); ++j)
        if (j == 0 || groupOf[j] != groupOf[j - 1]) DLGPUTLOGICAL(d, radios[j], true);
      DLGPUTLOGICAL(d, radios[i], true);
      for (std::size_t j = 0; j < radios.size(); ++j) {
        const bool firstOfGroup = j == 0 || groupOf[j] != groupOf[j - 1];
        const bool expected = groupOf[j] == groupOf[i] ? j == i : firstOfGroup;
        EXPECT_EQ(Checked(d, radios[j]), expected) << name.toStdString() << ": checked " << radios[i] << ", radio "
                                                   << radios[j];
      }
    }
  }
  EXPECT_GT(groupsSeen, 10);
}

}  // namespace
