// Names and name lists: where a name ends, which names are well formed, and
// how a keyword's list of names is split.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "engine/base/common.h"
#include "engine/input/species_names.h"

namespace solvarion {
namespace {

struct NameCase {
  const char* text;
  const char* stops;
  int n;
  int ierr;
};

class SpecNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SpecNameTest, LengthAndVerdict) {
  const NameCase& c = GetParam();
  int n = -1, ierr = -1;
  SPECNAME(c.text, c.stops, n, ierr);
  EXPECT_EQ(n, c.n) << c.text;
  EXPECT_EQ(ierr, c.ierr) << c.text;
}

const std::string k24(24, 'A');
const std::string k25(25, 'A');
const std::string k24eq = k24 + "=";
const std::string k25eq = k25 + "=";

// The case's number and its text with each character outside A-Z, a-z and
// 0-9 spelt out: "3_Fe_lp_OH_rp_2_eq_1".
std::string NameCaseName(const ::testing::TestParamInfo<NameCase>& info) {
  struct Spelt {
    char c;
    const char* word;
  };
  static const Spelt spelt[] = {{'=', "eq"}, {'+', "plus"}, {'-', "minus"}, {'[', "lb"}, {']', "rb"},
                                {'(', "lp"}, {')', "rp"},   {'.', "dot"},   {'_', "us"}, {' ', "blank"}};
  std::string name = std::to_string(info.index) + "_";
  for (const char* p = info.param.text; *p; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p))) {
      name += *p;
      continue;
    }
    std::string word = "x";
    for (const Spelt& s : spelt)
      if (s.c == *p) word = s.word;
    if (name.back() != '_') name += '_';
    name += word + "_";
  }
  if (name.back() == '_') name.pop_back();
  return name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, SpecNameTest,
    ::testing::Values(NameCase{"OH=1", "=", 2, 0}, NameCase{"e[-]=1", "=", 4, 0},
                      NameCase{"Fe[+++]=1", "=", 7, 0}, NameCase{"Fe(OH)2=1", "=", 7, 0},
                      NameCase{"X[2][+]=1", "=", 7, 0}, NameCase{"X[+][+]=1", "=", 6, 1},
                      NameCase{"X[+]Y[+]=1", "=", 7, 1}, NameCase{"X[2+]=1", "=", 4, 1},
                      NameCase{"X[]=1", "=", 3, 1}, NameCase{"X([+])=1", "=", 3, 1},
                      NameCase{"2OH=1", "=", 1, 1}, NameCase{"=1", "=", 1, 1},
                      NameCase{"TEMP=1", "=", 4, 1}, NameCase{"TEMP2=1", "=", 5, 1},
                      NameCase{"TIME=1", "=", 4, 1}, NameCase{"Temp=1", "=", 4, 0},
                      NameCase{"temp2=1", "=", 5, 0},
                      // A digit group between two sign groups lifts the rule.
                      NameCase{"X[+][2][+]=1", "=", 10, 0},
                      // Two digit groups in a row are refused like two sign groups.
                      NameCase{"X[2][3]=1", "=", 6, 1},
                      // Mixed signs in one group.
                      NameCase{"X[+-]=1", "=", 4, 1},
                      // Parentheses must nest.
                      NameCase{"A)=1", "=", 2, 1}, NameCase{"A(B=1", "=", 4, 1},
                      NameCase{"Cu(NH3)4[++]=1", "=", 12, 0},
                      // Characters outside the name alphabet.
                      NameCase{"A.B=1", "=", 2, 1}, NameCase{"A_B=1", "=", 2, 1},
                      // Reaction lines: a "+" inside brackets is a charge, after them a stop.
                      NameCase{"OH[-]+H[+]=H2O", "+=;", 5, 0},
                      // Exchange species: the blank beyond the text is the stop.
                      NameCase{"OH", " ", 2, 0}, NameCase{"e[-]", " ", 4, 0},
                      NameCase{"OH", "=", 3, 1},   // runs to the end without a stop
                      NameCase{"X[+", " ", 4, 1},  // group still open at the end
                      NameCase{"", " ", 1, 1}),
    NameCaseName);

TEST(SpecName, LongestNameAndOneTooLong) {
  int n = 0, ierr = 0;
  SPECNAME(k24eq, "=", n, ierr);
  EXPECT_EQ(n, 24);
  EXPECT_EQ(ierr, 0);
  SPECNAME(k25eq, "=", n, ierr);
  EXPECT_EQ(n, 25);
  EXPECT_EQ(ierr, 1);
  // A long text without any stop ends at 25 all the same.
  SPECNAME(std::string(5000, 'B'), "=", n, ierr);
  EXPECT_EQ(n, 25);
  EXPECT_EQ(ierr, 1);
}

TEST(SpecName, NonAsciiBytesAreNotLetters) {
  int n = 0, ierr = 0;
  SPECNAME("\xC4X=1", "=", n, ierr);  // Latin-1 A-umlaut first
  EXPECT_EQ(n, 1);
  EXPECT_EQ(ierr, 1);
  SPECNAME(std::string("A\0B=1", 5), "=", n, ierr);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(ierr, 1);
}

class SpecListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ErrorText.clear();
    ErrorLine.clear();
  }
  Array1<std::string> list_;
  Array1<int> pos_;
  void Make(int n) {
    list_.allocate(n);
    pos_.allocate(n);
  }
};

TEST_F(SpecListTest, ItemsAndPositions) {
  Make(3);
  SPECLIST("MAXCON(A,B,D)", list_, pos_);
  EXPECT_FALSE(ErrorSet());
  EXPECT_EQ(list_(1), "A");
  EXPECT_EQ(list_(2), "B");
  EXPECT_EQ(list_(3), "D");
  EXPECT_EQ(pos_(1), 1);
  EXPECT_EQ(pos_(2), 3);
  EXPECT_EQ(pos_(3), 5);
}

TEST_F(SpecListTest, NamesWithParenthesesAndEmptyItems) {
  Make(2);
  SPECLIST("MAXCON(Fe(OH)2,X)", list_, pos_);
  EXPECT_FALSE(ErrorSet());
  EXPECT_EQ(list_(1), "Fe(OH)2");
  EXPECT_EQ(list_(2), "X");
  EXPECT_EQ(pos_(2), 9);
  Make(3);
  SPECLIST("PRINTONLY(A,,B)", list_, pos_);
  EXPECT_FALSE(ErrorSet());
  EXPECT_EQ(list_(1), "A");
  EXPECT_EQ(list_(2), "");
  EXPECT_EQ(list_(3), "B");
}

TEST_F(SpecListTest, EmptyOrUnclosedListStoresNothingSilently) {
  for (const char* text : {"MAXCON()", "MAXCON(A,B", "MAXCON( )"}) {
    Make(2);
    SPECLIST(text, list_, pos_);
    EXPECT_FALSE(ErrorSet()) << text;
    EXPECT_EQ(list_(1), "") << text;
    EXPECT_EQ(list_(2), "") << text;
  }
}

TEST_F(SpecListTest, RefusedLists) {
  struct Case {
    const char* text;
    int entries;
    const char* first;  // what stays stored before the error
  };
  for (const Case& c : {Case{"MAXCON(A,B)X", 2, ""}, Case{"MAXCON(A,B,A)", 3, "A"},
                        // More items than the caller made room for: refused, nothing written past.
                        Case{"PRINTONLY(A(),B)", 0, nullptr}, Case{"MAXCON(A,B,C)", 2, "A"}}) {
    ErrorText.clear();
    Make(c.entries);
    EXPECT_NO_THROW(SPECLIST(c.text, list_, pos_)) << c.text;
    EXPECT_EQ(ErrorText, "ILLEGAL COMMAND SYNTAX OR DUPLICATE ITEM:") << c.text;
    EXPECT_EQ(ErrorLine, c.text);
    if (c.first) {
      EXPECT_EQ(list_(1), c.first) << c.text;
    }
  }
}

TEST_F(SpecListTest, ShortOverloadFillsTheList) {
  Array1<std::string> list(1, 2);
  SPECLIST("DERIVATIVE(OH,e[-])", list);
  EXPECT_FALSE(ErrorSet());
  EXPECT_EQ(list(1), "OH");
  EXPECT_EQ(list(2), "e[-]");
}

}  // namespace
}  // namespace solvarion
