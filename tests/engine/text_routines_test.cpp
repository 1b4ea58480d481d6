// Text routines: letter case of Latin-1 bytes, keyword matching, squeezing,
// cutting, the number readers with their sign modes, joining, substitution.
#include "engine/base/text_routines.h"

#include <gtest/gtest.h>

#include <string>

namespace solvarion {
namespace {

// Pins down the text routines by literal inputs and results, with the boundary cases next to the
// ordinary ones. Some routines edit their string in place, while others return a new one; the
// number readers return a value and report through ierr. No state passes between the tests. Bytes
// builds strings from character codes, so bytes above 127 can be written as plain numbers.
std::string Bytes(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s += static_cast<char>(c);
  return s;
}

TEST(TextCase, CapsAndLowcaseFollowLatin1Ranges) {
  // Codes 224 to 254 move down by 32, as 224 to 192 and 254 to 222. The shift skips no code, so
  // the division sign 247 becomes the multiplication sign 215. 223 and 255 lie outside the range
  // and stay.
  std::string s = Bytes({'a', 'z', 'A', '1', 223, 224, 247, 254, 255, 192, 215});
  CAPS(s);
  EXPECT_EQ(s, Bytes({'A', 'Z', 'A', '1', 223, 192, 215, 222, 255, 192, 215}));
  // '@', '[', 191 and 223 stand just outside the capital ranges and must not move.
  std::string t = Bytes({'A', 'Z', 'a', '@', '[', 191, 192, 215, 222, 223});
  LOWCASE(t);
  EXPECT_EQ(t, Bytes({'a', 'z', 'a', '@', '[', 191, 224, 247, 254, 223}));
  EXPECT_EQ(CAPS_COPY("tend=10 !x"), "TEND=10 !X");
}

// Only the text is raised to capitals, so a key with a small ASCII letter can never match. "TEN"
// is compared with "TEND" as "TEN" plus a blank and fails on the last character.
TEST(TextCase, CequalComparesOnlyTheKeysLength) {
  EXPECT_TRUE(CEQUAL("tend=10", "TEND="));
  EXPECT_TRUE(CEQUAL("TENDX", "TEND"));
  EXPECT_TRUE(CEQUAL("Re", "RE"));
  EXPECT_FALSE(CEQUAL("TEN", "TEND"));   // a shorter text is blank-padded
  EXPECT_TRUE(CEQUAL("DF", "DF  "));     // blanks of the key are compared too
  EXPECT_TRUE(CEQUAL("\xe9t\xfe!", "\xc9T\xde!"));  // Latin-1 small letters as capitals
  EXPECT_FALSE(CEQUAL("\xff", "\xdf"));             // but not y with diaeresis
  EXPECT_FALSE(CEQUAL("A", "a"));                   // the key is compared as it stands
  EXPECT_TRUE(CEQUAL("anything", ""));
  EXPECT_FALSE(CEQUAL("DFX", "DF "));
  EXPECT_FALSE(CEQUAL("xtend", "TEND"));
}

TEST(TextSqueeze, CompressHeadIsTheSqueezedLinesBeginning) {
  for (const char* text : {"", "   ", "  X + Y =\tZ  ", "$ END DATA", "\t\tCON( A ) = 1.0E-3 ! note", "ABCDEFGHIJK"})
    for (std::size_t n : {0u, 1u, 3u, 8u, 40u})
      EXPECT_EQ(COMPRESS_HEAD(text, n), COMPRESS(text).substr(0, n)) << '"' << text << "\" " << n;
}

TEST(TextSqueeze, CompressRemovesBlanksAndTabs) {
  EXPECT_EQ(COMPRESS("  X + Y =\tZ  "), "X+Y=Z");
  EXPECT_EQ(COMPRESS("TABLE TIME TEMP"), "TABLETIMETEMP");
  EXPECT_EQ(COMPRESS("   "), "");
  EXPECT_EQ(COMPRESS("A\t"), "A");
}

// Mode 0 cuts at the first character in the set, mode 1 at the first one outside it. "5.5E9,EA=1"
// in mode 1 is therefore cut at the comma. Without a cut, HEAD gives the whole text and TAIL
// nothing, so the two always join to the original line.
TEST(TextCut, HeadAndTailSplitAtTheSamePosition) {
  EXPECT_EQ(HEAD("CON(A)=1 ! start", 0, "!"), "CON(A)=1 ");
  EXPECT_EQ(HEAD("5.5E9,EA=1", 1, "0123456789+-.DEde"), "5.5E9");
  EXPECT_EQ(HEAD("1.5D-3", 1, "0123456789+-.DEde"), "1.5D-3");
  EXPECT_EQ(HEAD("CON(A)=1", 1, "="), "");
  EXPECT_EQ(HEAD("abc", 0, "!"), "abc");
  EXPECT_EQ(TAIL("CON(A)=1 ! start", "!"), "! start");
  EXPECT_EQ(TAIL("abc", 0, "!"), "");
  EXPECT_EQ(TAIL("a;b!c", 0, "!;"), ";b!c");
  EXPECT_EQ(TAIL("   x y", 1, " "), "x y");
  EXPECT_EQ(TAIL("   ", 1, " "), "");
  const std::string line = "K=5;X=2";
  EXPECT_EQ(HEAD(line, 0, ";") + TAIL(line, 0, ";"), line);
}

TEST(TextNumbers, DecimalReadsFortranFormsWithSignRules) {
  // Mode 1 wants a value above 0, mode 2 also takes 0, and mode 3 takes either sign. An ierr of -1
  // marks a readable number with a refused sign, whose value is still returned; 1 marks text that
  // is no number. "1.5-3" has an exponent without its letter, and blanks inside a number are
  // dropped.
  struct D { const char* text; int mode; double value; int ierr; };
  const D cases[] = {
      {"-5", 1, -5.0, -1}, {"-5", 2, -5.0, -1}, {"-5", 3, -5.0, 0},
      {"1.5D2", 1, 150.0, 0}, {"12", 1, 12.0, 0}, {"1.5-3", 1, 1.5e-3, 0},
      {"0", 1, 0.0, -1}, {"0.0", 2, 0.0, 0}, {"+2.5e1", 3, 25.0, 0}, {"1 000", 1, 1000.0, 0},
  };
  for (const auto& c : cases) {
    // 99 is none of the expected codes, so a reader that leaves ierr unset fails the check.
    int ierr = 99;
    double v = DECIMAL(c.text, c.mode, ierr);
    EXPECT_EQ(ierr, c.ierr) << c.text << " mode " << c.mode;
    EXPECT_EQ(v, c.value) << c.text;
  }
  // A value left out, or one whose mantissa has no digit, is no number in
  // any mode: a case line never runs it as 0.
  for (const char* bad : {"e5", "E5", "1,5", "1.2.3", "1.5x", "abc", "1E", "inf", "", "   ", ".", "+", "-", "+.",
                          " E5", ".E5", "-.E5", "-.", " . "}) {
    for (int mode : {1, 2, 3}) {
      int ierr = 99;
      DECIMAL(bad, mode, ierr);
      EXPECT_EQ(ierr, 1) << '"' << bad << "\" mode " << mode;
    }
  }
  int ierr = 99;
  DECIMAL(std::string(99, '1'), 3, ierr);  // the widest readable field
  EXPECT_EQ(ierr, 0);
  // A value near 1e99 fits a double easily; it is the hundredth character that is refused.
  DECIMAL(std::string(100, '1'), 3, ierr);
  EXPECT_EQ(ierr, 1);
  DECIMAL("1" + std::string(400, '0'), 3, ierr);  // beyond the range of a real
  EXPECT_EQ(ierr, 1);
}

TEST(TextNumbers, IntvalueReadsSignAndDigitsOnly) {
  // Unlike DECIMAL, an empty text reads as 0 here, which mode 1 refuses with -1 and mode 2
  // accepts. The smallest int is written as a subtraction because 2147483648 itself does not fit
  // an int.
  struct I { const char* text; int mode; int value; int ierr; };
  const I cases[] = {
      {"3", 1, 3, 0}, {"+7", 1, 7, 0}, {"", 1, 0, -1}, {"", 2, 0, 0}, {"-4", 2, -4, -1},
      {"-4", 3, -4, 0}, {" 1 2 ", 1, 12, 0}, {"2147483647", 1, 2147483647, 0},
      {"-2147483648", 3, -2147483647 - 1, 0},
  };
  for (const auto& c : cases) {
    int ierr = 99;
    int v = INTVALUE(c.text, c.mode, ierr);
    EXPECT_EQ(ierr, c.ierr) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  // Mode 3 allows both signs, so each refusal comes from the form or the range; two of the texts
  // lie one beyond either end of int.
  for (const char* bad : {"3.0", "1E3", "1,5", "E", "+", "2147483648", "-2147483649", "0x1"}) {
    int ierr = 99;
    INTVALUE(bad, 3, ierr);
    EXPECT_EQ(ierr, 1) << bad;
  }
}

// Trailing blanks of both parts go before the length is checked, while leading blanks of the
// second part stay. With the default limit of 1023, 1022 characters plus "y   " just fit, but 1023
// plus "y" leave only "&".
TEST(TextJoin, ConcaDropsTrailingBlanksOrMarksOverflow) {
  std::string a = "RATE = ";
  CONCA(a, "  1.5E+00  ");
  EXPECT_EQ(a, "RATE =  1.5E+00");
  std::string full(1023, 'x');
  CONCA(full, "y");
  EXPECT_EQ(full, "&");
  std::string fits(1022, 'x');
  CONCA(fits, "y   ");
  EXPECT_EQ(fits.size(), 1023u);
  std::string small = "abc";
  CONCA(small, "de", 4);
  EXPECT_EQ(small, "&");
  std::string blankB = "abc  ";
  CONCA(blankB, "   ");
  EXPECT_EQ(blankB, "abc");
}

// pos grows by the count asked for, even when the text is shorter: dropping 5 from "B" takes it
// from 7 to 12.
TEST(TextEdit, DropBlksubNchar) {
  std::string t = "2A+B";
  int pos = 4;
  DROP(3, t, pos);
  EXPECT_EQ(t, "B");
  EXPECT_EQ(pos, 7);
  DROP(0, t, pos);
  EXPECT_EQ(t, "B");
  EXPECT_EQ(pos, 7);
  DROP(5, t, pos);
  EXPECT_EQ(t, "");
  EXPECT_EQ(pos, 12);

  std::string h = "#A##B#";
  BLKSUB(h);
  EXPECT_EQ(h, " A  B ");

  EXPECT_EQ(NCHAR("SO4--", '-'), 2);
  EXPECT_EQ(NCHAR("H+", '-'), 0);
}

// A blank already there is not doubled, and a set character at the very end gets none.
TEST(TextEdit, SpacingPutsOneBlankAfterSetCharacters) {
  std::string s = "A;B;;C";
  SPACING(s, ";");
  EXPECT_EQ(s, "A; B; ; C");
  std::string t = "X=1, Y=2,Z=3;W";
  SPACING(t, ";,");
  EXPECT_EQ(t, "X=1, Y=2, Z=3; W");
  std::string end = "A;";
  SPACING(end, ";");
  EXPECT_EQ(end, "A;");
  // A full line loses what is pushed beyond its last column.
  std::string full = std::string(1020, 'a') + ";bc";
  SPACING(full, ";");
  EXPECT_EQ(full.size(), 1023u);
  EXPECT_EQ(full.substr(1018), "aa; b");
}

// Characters are exchanged by their position in the two lists, each one once: in "abba" every a
// turns into b and every b into a. A source character with no partner in a shorter target list
// becomes a blank here.
TEST(TextEdit, ReplaceEndsEvenWhenTargetsOverlapSources) {
  std::string s = "1;2\t3";
  REPLACE(s, ";\t", "  ");
  EXPECT_EQ(s, "1 2 3");
  std::string swap = "abba";
  REPLACE(swap, "ab", "ba");  // would never end when searched again from the front
  EXPECT_EQ(swap, "baab");
  std::string shortTo = "a;b\tc";
  REPLACE(shortTo, ";\t", " ");
  EXPECT_EQ(shortTo, "a b c");
}

}  // namespace
}  // namespace solvarion
