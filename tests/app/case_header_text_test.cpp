// The case's first identification line under the tabs (the case header) and
// the Identification page show the case's text as the user wrote it: a case is Latin-1 bytes, so "é" written as the
// byte 0xE9 shows as "é", whether or not the line holds other characters.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <filesystem>
#include <fstream>
#include <string>

#include "app_test_support.h"
#include "case/case_document.h"
#include "window_press.h"

namespace fs = std::filesystem;

namespace {

class CaseHeaderText : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("caseheader", saved_, dir_)); }
  static void TearDownTestSuite() {
    solvarion::ui::SetFileChooser({});
    solvarion::CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  static inline fs::path dir_;
  static inline solvarion::ui::SettingsRecord saved_;
};

}  // namespace

TEST_F(CaseHeaderText, ALatin1ByteOfTheIdentificationIsShownAsItsCharacter) {
  struct Line {
    std::string bytes;
    QString shown;
  };
  const Line lines[] = {
      {"Caf\xE9 au lait", QString::fromUtf8("Café au lait")},
      {"CASE: \xE9t\xE9 \xB5M", QString::fromUtf8("CASE: été µM")},
      {"Essai d'\xE9t\xE9 - 25 \xB0" "C", QString::fromUtf8("Essai d'été - 25 °C")},
  };
  for (const Line& l : lines) {
    SCOPED_TRACE(l.bytes);
    const fs::path c = dir_ / "header.slc";
    std::ofstream(c, std::ios::binary | std::ios::trunc)
        << "$IDENTIFICATION\n " << l.bytes << "\n$CHEMICAL REACTIONS\nRE1: A = B; A=1\n"
        << "$CONCENTRATIONS\nCON(A) = 1.0E-3\n$INTEGRATION\nTEND = 1\n$ENDDATA\n";
    apptest::Record();
    solvarion::CaseChanged = false;
    press::LoadCase(c);
    auto* header = qobject_cast<QLabel*>(solvarion::ui::MainDialog().widget(1038));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->text().trimmed(), l.shown) << header->text().toStdString();
    // The Identification page shows the same line.
    press::Tab(154);
    QWidget* page = solvarion::ui::DialogTable[154].widget(1048);
    ASSERT_NE(page, nullptr);
    QString text;
    if (auto* e = qobject_cast<QPlainTextEdit*>(page)) text = e->toPlainText();
    if (auto* e = qobject_cast<QTextEdit*>(page)) text = e->toPlainText();
    EXPECT_EQ(text.trimmed(), l.shown) << text.toStdString();
  }
}
