// Edit-descriptor output and the Fortran-style number reads. The expected
// records were checked against a Fortran compiler writing the same formats.
#include "engine/base/fortran_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace solvarion {
namespace {

struct FormatCase {
  const char* format;
  std::vector<FItem> items;
  std::vector<std::string> records;
};

const std::vector<FormatCase>& Cases() {
  static const std::vector<FormatCase> cases = {
    {"(1X,A,T35,'=',I11)", {"NUMBER OF REACTIONS", 42LL}, {" NUMBER OF REACTIONS              =         42"}},
    {"(1X,A,T35,'=',ES11.4)", {"TEMPERATURE", 298.15}, {" TEMPERATURE                      = 2.9815E+02"}},
    {"(1X,A,T35,'=',ES11.4)", {"X", -1.23456e-120}, {" X                                =-1.2346-120"}},
    {"(1X,A,T35,'=',A11)", {"CONVERT", "<RP1"}, {" CONVERT                          =       <RP1"}},
    {"(/,' SOLVARION ERROR STOP:')", {}, {"", " SOLVARION ERROR STOP:"}},
    {"(1X,A)", {""}, {" "}},
    {"(1X,A)", {}, {""}},
    {"(80A1)", {" ", " ", "^"}, {"  ^"}},
    {"(' ERROR OCCURRED AT SIMULATION TIME T =',ES16.8)", {0.0}, {" ERROR OCCURRED AT SIMULATION TIME T =  0.00000000E+00"}},
    {"(' ERROR OCCURRED AT SIMULATION TIME T =',ES16.8)", {1.5e-07}, {" ERROR OCCURRED AT SIMULATION TIME T =  1.50000000E-07"}},
    {"(/,/,1X,17('='),' OUTPUT TABLES: ISOTOPES ',17('='))", {}, {"", "", " ================= OUTPUT TABLES: ISOTOPES ================="}},
    {"(/,1X,15('='),' END OF SOLVARION COMPUTATION ',14('='))", {}, {"", " =============== END OF SOLVARION COMPUTATION =============="}},
    {"(/,' CPU TIME FOR SOLVARION: ',F12.2,' SEC.')", {0.125}, {"", " CPU TIME FOR SOLVARION:         0.12 SEC."}},
    {"(/,' CPU TIME FOR SOLVARION: ',F12.2,' SEC.')", {12345678.987}, {"", " CPU TIME FOR SOLVARION:  12345678.99 SEC."}},
    {"(1X,6(ES11.4,:,1X))", {1.0, 2.0, 3.0}, {"  1.0000E+00  2.0000E+00  3.0000E+00"}},
    {"(1X,6(ES11.4,:,1X))", {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0}, {"  1.0000E+00  2.0000E+00  3.0000E+00  4.0000E+00  5.0000E+00  6.0000E+00", " 7.0000E+00  8.0000E+00"}},
    {"(1X, 6(    ES11.04:, 1X))", {1.0, -2.5e-05, 3e+100, 0.0, -0.0, 6e-100, 7.0}, {"  1.0000E+00 -2.5000E-05  3.0000+100  0.0000E+00 -0.0000E+00  6.0000-100", " 7.0000E+00"}},
    {"(1X,  3ES13.4)", {1.0, 2.0, 3.0, 4.0}, {"    1.0000E+00   2.0000E+00   3.0000E+00", "    4.0000E+00"}},
    {"(4X,  3A13)", {"  TIME", "DG(CS137)", "DA(AVERYLONGNAME)"}, {"             TIME    DG(CS137)DA(AVERYLONGN"}},
    {"(5X,\"TIME\",4(A10,2X),7X,\"TOTAL\")", {"A", "B", "G", "N"}, {"     TIME         A           B           G           N         TOTAL"}},
    {"(/,' PRIMARY YIELDS',/,1X,14('-'),/,' SPECIES',T31,4(A1,:,12X))", {"A", "B", "G", "N"}, {"", " PRIMARY YIELDS", " --------------", " SPECIES                      A            B            G            N"}},
    {"(1X,A,T22,4A13)", {"H2O", "     0.123456", "", "<RP", "x"}, {" H2O                      0.123456                       <RP            x"}},
    {"('***',T5,33('.'),T5,A,T38,'=',ES13.6)", {"TIME AT END OF SIMULATION", 3.5}, {"*** TIME AT END OF SIMULATION........= 3.500000E+00"}},
    {"('***',T5,33('.'),T5,A,T38,'= <',A)", {"CONVERSION FACTOR C", "RPX"}, {"*** CONVERSION FACTOR C..............= <RPX"}},
    {"(T2,A,T26,ES12.5,T49,ES12.5)", {"OH-", -1.5e-12, 0.001}, {" OH-                     -1.50000E-12            1.00000E-03"}},
    {"(T2,A,T14,A,T38,'=',ES11.4,A,ES11.4,A)", {"SSD", "X", 1.0, " +- ", 2.0, " !"}, {" SSD         X                       = 1.0000E+00 +-  2.0000E+00 !"}},
    {"(T10,A,T47,1P,E14.7)", {"SSD(DF1,PE2)", 0.012345678}, {"         SSD(DF1,PE2)                          1.2345678E-02"}},
    {"(A,1P,E14.7)", {"x=", 1e-300}, {"x= 1.0000000-300"}},
    {"(A,1P,E14.7)", {"x=", -9.99999999e+99}, {"x=-1.0000000+100"}},
    {"(6X,'IN ABOVE,  R1 =',D21.13,3X,'R2 =',D21.13)", {1.5, -2.25e-15}, {"      IN ABOVE,  R1 =  0.1500000000000D+01   R2 = -0.2250000000000D-14"}},
    {"(6X,'IN ABOVE MESSAGE,  R1 =',D21.13)", {0.0}, {"      IN ABOVE MESSAGE,  R1 =  0.0000000000000D+00"}},
    {"(6X,'IN ABOVE MESSAGE,  I1 =',I10,3X,'I2 =',I10)", {5LL, -12345LL}, {"      IN ABOVE MESSAGE,  I1 =         5   I2 =    -12345"}},
    {"(I4,':',1X)", {-1LL}, {"  -1:"}},
    {"(I8,A,I2.2)", {125LL, ":", 0LL}, {"     125:00"}},
    {"(I8,A,I2.2)", {3LL, ":", 7LL}, {"       3:07"}},
    {"(I3,A)", {45LL, "%"}, {" 45%"}},
    {"(I6,A)", {2LL, " hr"}, {"     2 hr"}},
    {"(I6.0)", {42LL}, {"    42"}},
    {"(I6.0)", {0LL}, {"      "}},
    {"(A,I0.0)", {"Graph ", 12LL}, {"Graph 12"}},
    {"(A,I0.0)", {"Graph ", 0LL}, {"Graph  "}},
    {"(I0,A)", {3LL, " error(s)"}, {"3 error(s)"}},
    {"(I0)", {-2147483648LL}, {"-2147483648"}},
    {"(I2.2)", {5LL}, {"05"}},
    {"(I2.2)", {123LL}, {"**"}},
    {"(I1)", {10LL}, {"*"}},
    {"(I12)", {9223372036854775807LL}, {"************"}},
    {"(4A,ES23.16)", {"a", "b", "c", "d", 0.3333333333333333}, {"abcd 3.3333333333333331E-01"}},
    {"(ES23.16)", {3.141592653589793}, {" 3.1415926535897931E+00"}},
    {"(es14.7)", {6.02214076e+23}, {" 6.0221408E+23"}},
    {"(es12.5)", {-0.0}, {"-0.00000E+00"}},
    {"(es8.1)", {9.96e+99}, {" 1.0+100"}},
    {"(ES8.1)", {9.94e+99}, {" 9.9E+99"}},
    {"(ES9.2)", {1e-100}, {" 1.00-100"}},
    {"(ES9.2)", {1e-99}, {" 1.00E-99"}},
    {"(ES18.11)", {0.6666666666666666}, {" 6.66666666667E-01"}},
    {"(ES15.8)", {123456789.123}, {" 1.23456789E+08"}},
    {"(ES13.3)", {0.00049995}, {"    4.999E-04"}},
    {"(F20.0)", {12.0}, {"                 12."}},
    {"(F20.0)", {-0.4}, {"                 -0."}},
    {"(F20.0)", {1e+19}, {"********************"}},
    {"(F13.6)", {0.1234565}, {"     0.123456"}},
    {"(F13.6)", {-1234567.5}, {"*************"}},
    {"(f7.2)", {0.005}, {"   0.01"}},
    {"(f7.2)", {0.015}, {"   0.01"}},
    {"(f7.2)", {0.025}, {"   0.03"}},
    {"(f6.1)", {-0.04}, {"  -0.0"}},
    {"(f12.5)", {10000000.0}, {"************"}},
    {"(f10.2)", {-10000000.0}, {"**********"}},
    {"(F8.2)", {99999.995}, {"99999.99"}},
    {"(F5.1)", {9999.9}, {"*****"}},
    {"(F3.0)", {0.4}, {" 0."}},
    {"(F2.0)", {0.4}, {"0."}},
    {"(F1.0)", {0.4}, {"*"}},
    {"(F4.2)", {0.5}, {"0.50"}},
    {"(F3.2)", {0.5}, {".50"}},
    {"(F5.2)", {0.125}, {" 0.12"}},
    {"(F5.2)", {0.375}, {" 0.38"}},
    {"(F3.0)", {2.5}, {" 2."}},
    {"(F3.0)", {3.5}, {" 4."}},
    {"(2F6.2)", {1.0, 2.0}, {"  1.00  2.00"}},
    {"(E12.5)", {123.45}, {" 0.12345E+03"}},
    {"(E11.5)", {123.45}, {"0.12345E+03"}},
    {"(E11.5)", {-123.45}, {"-.12345E+03"}},
    {"(E12.5)", {0.0}, {" 0.00000E+00"}},
    {"(E12.5)", {9.999996}, {" 0.10000E+02"}},
    {"(E12.5E3)", {1e-05}, {"0.10000E-004"}},
    {"(ES12.5E3)", {1e-150}, {"1.00000E-150"}},
    {"(ES12.3E1)", {1000000000000000.0}, {"************"}},
    {"(EN12.3)", {12345.6}, {"  12.346E+03"}},
    {"(EN12.3)", {0.000999999}, {" 999.999E-06"}},
    {"(EN12.3)", {999.9999}, {"   1.000E+03"}},
    {"(EN12.3)", {0.0}, {"   0.000E+00"}},
    {"(-2P,E12.5)", {123.45}, {" 0.00123E+05"}},
    {"(2P,E12.5)", {123.45}, {" 12.3450E+01"}},
    {"(1P,F8.3)", {1.5}, {"  15.000"}},
    {"(1P,F8.3,0P,F8.3)", {1.5, 1.5}, {"  15.000   1.500"}},
    {"(1PE12.4,F8.3)", {1.5, 1.5}, {"  1.5000E+00  15.000"}},
    {"(SP,I4,F6.2,ES10.2,SS,I4)", {5LL, 1.5, 2.0, 6LL}, {"  +5 +1.50 +2.00E+00   6"}},
    {"(L3,L1,L2)", {true, false, true}, {"  TF T"}},
    {"(A5,A)", {"abcdefg", "|"}, {"abcde|"}},
    {"(A8,A)", {"abc", "|"}, {"     abc|"}},
    {"(A,T2,A)", {"abcdef", "X"}, {"aXcdef"}},
    {"(A,TL3,A)", {"abcdef", "XY"}, {"abcXYf"}},
    {"(A,TR3,A)", {"ab", "c"}, {"ab   c"}},
    {"(A,5X)", {"ab"}, {"ab"}},
    {"(A,T20)", {"ab"}, {"ab"}},
    {"(T5,A,T1,A)", {"xyz", "ab"}, {"ab  xyz"}},
    {"()", {}, {""}},
    {"(/)", {}, {"", ""}},
    {"(2/)", {}, {"", "", ""}},
    {"(A,/)", {"x"}, {"x", ""}},
    {"(/,2A)", {"a", "b"}, {"", "ab"}},
    {"(1X,2(I3,1X),A)", {1LL, 2LL, "a", 3LL, 4LL, "b", 5LL}, {"   1   2 a", "  3   4 b", "  5"}},
    {"(1X,I3,2X,A)", {1LL, "a", 2LL, "b"}, {"   1  a", "   2  b"}},
    {"('ab',I3,'cd',I3,'ef')", {1LL}, {"ab  1cd"}},
    {"('ab',I3,'cd',I3,'ef')", {1LL, 2LL}, {"ab  1cd  2ef"}},
    {"('ab',I3,'cd',I3,'ef')", {1LL, 2LL, 3LL}, {"ab  1cd  2ef", "ab  3cd"}},
    {"(2(1X,I2),3(A1))", {1LL, 2LL, "a", "b", "c", "d", "e"}, {"  1  2abc", "de"}},
    {"('#',A,1X,A)", {"x", "y"}, {"#x y"}},
    {"(' #',A,T27,'=',ES13.6)", {"NAME", 1.0}, {" #NAME                    = 1.000000E+00"}},
    {"('it''s ',A,\" say \"\"hi\"\"\")", {"x"}, {"it's x say \"hi\""}},
    {"(3Habc,A)", {"d"}, {"abcd"}},
    {"('ACTIVITY(',A,') =',ES15.8)", {"CS137", 37000000000.0}, {"ACTIVITY(CS137) = 3.70000000E+10"}},
    {"(A,' FILE COULD NOT BE OPENED (ERROR CODE =',I8,')')", {"X.DAT", 2LL}, {"X.DAT FILE COULD NOT BE OPENED (ERROR CODE =       2)"}},
    {"(1X,A2,'-',A3,'-',A4,1X,A5)", {"05", "JAN", "2026", "11:30"}, {" 05-JAN-2026 11:30"}},
    {"(G12.5)", {123.45}, {"  123.45    "}},
    {"(G12.5)", {0.0123}, {" 0.12300E-01"}},
    {"(G12.5)", {10000000000.0}, {" 0.10000E+11"}},
    {"(G12.5)", {0.0}, {"  0.0000    "}},
    {"(G12.5)", {99999.5}, {" 0.10000E+06"}},
    {"(G12.5)", {0.1}, {" 0.10000    "}},
    {"(G12.5)", {0.099999999}, {" 0.10000    "}},
    {"(ES11.4)", {HUGE_VAL}, {"   Infinity"}},
    {"(F10.2)", {-HUGE_VAL}, {" -Infinity"}},
    {"(F5.2)", {-HUGE_VAL}, {" -Inf"}},
    {"(F3.1)", {NAN}, {"NaN"}},
    {"(ES11.4)", {5e-324}, {" 4.9407-324"}},
    {"(ES11.4)", {1.7976931348623157e+308}, {" 1.7977+308"}},
    {"(F30.2)", {1e+25}, {" 10000000000000000905969664.00"}},
  };
  return cases;
}

TEST(FormatRecords, MatchesFortranCharacterForCharacter) {
  for (const auto& c : Cases()) {
    EXPECT_EQ(FormatRecords(c.format, c.items), c.records) << "format " << c.format;
  }
}

TEST(FormatRecords, TabLeftOverwritesAndSkippedEndIsNotWritten) {
  EXPECT_EQ(Fmt("(A,T3,A)", {"abcdef", "XY"}), "abXYef");
  EXPECT_EQ(Fmt("(A,TL2,A,5X)", {"abc", "Z"}), "aZc");
  EXPECT_EQ(Fmt("(T10,A,T1,'>')", {"x"}), ">        x");
  // Tn is a column of the record also right after skipped positions.
  EXPECT_EQ(Fmt("(A,3X,T1,A)", {"abc", "x"}), "xbc");
  EXPECT_EQ(Fmt("(T5,T2,A)", {"x"}), " x");
  // Literal blanks are written, skipped positions at the end are not.
  EXPECT_EQ(Fmt("('ab  ',3X)"), "ab  ");
}

TEST(FormatRecords, GeneralEditingFallsBackToAsterisksOverTheWholeField) {
  EXPECT_EQ(Fmt("(G7.4)", {-0.5}), "*******");
  EXPECT_EQ(Fmt("(G13.9,'|')", {9.62830830279643}), "*************|");
  EXPECT_EQ(Fmt("(G12.5,'|')", {0.5}), " 0.50000    |");
}

TEST(FormatRecords, OuterParenthesesAreOptionalAndBlanksIgnored) {
  EXPECT_EQ(Fmt("1X,I3", {7}), "   7");
  EXPECT_EQ(Fmt(" ( 1 X , I 3 ) ", {7}), "   7");
  EXPECT_EQ(Fmt("(1X, 2(    ES11.04:, 1X))", {1.0, 2.0}), "  1.0000E+00  2.0000E+00");
}

TEST(FormatRecords, FmtJoinsRecordsWithNewlines) {
  EXPECT_EQ(Fmt("(A,/,A)", {"a", "b"}), "a\nb");
  EXPECT_EQ(Fmt("()"), "");
  EXPECT_EQ(FormatRecords("()", {}).size(), 1u);
}

TEST(FormatRecords, RealDescriptorsWidenIntegers) {
  EXPECT_EQ(Fmt("(F6.2,ES10.3)", {3, 2}), "  3.00 2.000E+00");
  EXPECT_EQ(Fmt("(I3)", {std::size_t{12}}), " 12");
  EXPECT_EQ(Fmt("(3A1)", {'^', 'x', 'y'}), "^xy");
}

TEST(FormatRecords, RefusesMalformedFormatsAndWrongItems) {
  EXPECT_THROW(Fmt("(I3", {1}), std::invalid_argument);
  EXPECT_THROW(Fmt("(I3))", {1}), std::invalid_argument);
  EXPECT_THROW(Fmt("('abc)"), std::invalid_argument);
  EXPECT_THROW(Fmt("(Q5)", {1}), std::invalid_argument);
  EXPECT_THROW(Fmt("(F8)", {1.0}), std::invalid_argument);
  EXPECT_THROW(Fmt("(I3)", {1.5}), std::invalid_argument);
  EXPECT_THROW(Fmt("(A)", {1}), std::invalid_argument);
  EXPECT_THROW(Fmt("(L2)", {1}), std::invalid_argument);
  // Items left over with no data descriptor to take them would loop forever.
  EXPECT_THROW(Fmt("('x')", {1}), std::invalid_argument);
  EXPECT_THROW(Fmt("(I3,2('x'))", {1, 2}), std::invalid_argument);
}

// Formats are parsed once and kept: the same format with other items, a bad
// format refused every time, and many distinct formats (built from data)
// still give their own records.
TEST(FortranFormat, KeptFormatsGiveTheSameRecordsAsFreshOnes) {
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(Fmt("(1X,A,I4,ES11.3)", {"N", k, 0.5 * k}), Fmt("(1X, A, I4, ES11.3)", {"N", k, 0.5 * k}));
    EXPECT_THROW(Fmt("(I3", {k}), std::invalid_argument);
  }
  EXPECT_EQ(Fmt("(1X,A,I4,ES11.3)", {"N", 7, 2.5}), " N   7  2.500E+00");
  for (int w = 1; w <= 1200; ++w) {
    const std::string format = "(I" + std::to_string(w % 600 + 1) + ")";
    ASSERT_EQ(Fmt(format, {7}).size(), static_cast<std::size_t>(w % 600 + 1)) << format;
  }
  EXPECT_EQ(Fmt("(1X,A,I4,ES11.3)", {"N", 8, 0.25}), " N   8  2.500E-01");
}

TEST(ReadFortranReal, AcceptsTheFortranForms) {
  struct R { const char* text; double value; };
  const R ok[] = {
      {"1.5-3", 1.5e-3}, {"1.5+3", 1.5e3}, {"1.5D2", 150.0}, {"1.5d2", 150.0}, {"1.5E-2", 0.015},
      {"1.5e+2", 150.0}, {"1.5Q2", 150.0}, {"12", 12.0}, {".5", 0.5}, {"5.", 5.0}, {"-.5e1", -5.0},
      {"+7", 7.0}, {"1 2 . 5", 12.5}, {"  -  3 ", -3.0}, {"1.5 -3", 1.5e-3}, {"1.5E 3", 1.5e3},
      {"-0", -0.0}, {"1e-400", 0.0}, {"0.000000000000000000000000001e330", 1e303},
      {"1.7976931348623157E308", 1.7976931348623157e308}, {"0.1", 0.1}, {"2.2250738585072014E-308", 2.2250738585072014e-308},
  };
  for (const auto& r : ok) {
    double v = -999.0;
    EXPECT_TRUE(ReadFortranReal(r.text, v)) << r.text;
    EXPECT_EQ(v, r.value) << r.text;
  }
  const char* bad[] = {"1E", "1.5e+", "1,5", "1.2.3", "1.5E+-3", "+-", ".e", "1.5x", "inf", "nan",
                       "Infinity", "1e999", "\t5", "1.5-", "1d5.0", "0x10", "0.000000000000000000000000001e400",
                       // doubled signs: no mantissa before a sign exponent
                       "--3", "-+2", "++2", "+-1", ".-3", "- - 1",
                       // a mantissa without a digit is no number, never 0
                       "", "   ", ".", "+", "-", "+.", "-.", " . ", "E5", "d5", "-E5", ".E5", "-.E5", "+.D-3", "Q2"};
  for (const char* t : bad) {
    double v = 0.0;
    EXPECT_FALSE(ReadFortranReal(t, v)) << t;
  }
}

TEST(ReadFortranInt, AcceptsSignAndDigitsOnly) {
  long long v = -1;
  EXPECT_TRUE(ReadFortranInt(" 1 2", v));
  EXPECT_EQ(v, 12);
  EXPECT_TRUE(ReadFortranInt("+7", v));
  EXPECT_EQ(v, 7);
  EXPECT_TRUE(ReadFortranInt("-2147483648", v));
  EXPECT_EQ(v, -2147483648LL);
  EXPECT_TRUE(ReadFortranInt("", v));
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(ReadFortranInt("-9223372036854775808", v));
  EXPECT_EQ(v, std::numeric_limits<long long>::min());
  EXPECT_TRUE(ReadFortranInt(" - 5 ", v));
  EXPECT_EQ(v, -5);
  EXPECT_TRUE(ReadFortranInt("9223372036854775807", v));
  EXPECT_EQ(v, std::numeric_limits<long long>::max());
  EXPECT_TRUE(ReadFortranInt("  0000000000000000000000000000042", v));
  EXPECT_EQ(v, 42);
  for (const char* t : {"+", "-", " + ", "3.0", "1E3", "12a", "5 +", "1\t2", "--1", "9223372036854775808",
                        "-9223372036854775809", "99999999999999999999", "92233720368547758070"}) {
    EXPECT_FALSE(ReadFortranInt(t, v)) << t;
  }
}

}  // namespace
}  // namespace solvarion

namespace solvarion {
namespace {

// Every real descriptor without its own exponent width, at every exponent a
// double has: kept, the letter stands before every exponent, the field is
// one column wider only where the format would drop it, and the text reads
// back as the number the format writes.
TEST(FormatRecords, KeptLetterStandsBeforeEveryExponent) {
  const char* const formats[] = {"(ES11.4)", "(ES12.5)", "(ES14.7)", "(ES23.16)", "(E12.5)",  "(1P,E14.7)", "(D21.13)",
                                 "(EN12.3)", "(G12.5)",  "(es8.1)",  "(1X,ES12.5)", "(2X,A,T47,ES14.7)"};
  int widened = 0;
  for (const char* format : formats) {
    const bool text = std::string(format).find(",A,") != std::string::npos;
    for (int e = -323; e <= 308; ++e) {
      for (const double m : {1.0, -2.5, 9.999999999}) {
        const double x = m * std::pow(10.0, e);
        if (!std::isfinite(x) || x == 0.0) continue;
        const std::vector<FItem> items = text ? std::vector<FItem>{"S", x} : std::vector<FItem>{x};
        const std::string plain = Fmt(format, items);
        const std::string kept = FmtKeepingLetter(format, items);
        // A mantissa's digit right before the exponent's sign: no letter.
        if (!std::regex_search(plain, std::regex("[0-9][+-][0-9]{3}$"))) {
          EXPECT_EQ(kept, plain) << format << " " << x;
          continue;
        }
        ++widened;
        ASSERT_EQ(kept.size(), plain.size() + 1) << format << " " << x << " [" << kept << "]";
        const auto km = kept.find_last_of("+-");
        EXPECT_TRUE(kept[km - 1] == 'E' || kept[km - 1] == 'D') << format << " " << kept;
        double a = 0.0, b = 0.0;
        const std::size_t from = text ? std::string(format).find("T47") != std::string::npos ? 46 : 0 : 0;
        ASSERT_TRUE(ReadFortranReal(plain.substr(from), a)) << plain;
        ASSERT_TRUE(ReadFortranReal(kept.substr(from), b)) << kept;
        EXPECT_EQ(a, b) << format << " " << plain << " " << kept;
      }
    }
  }
  EXPECT_GT(widened, 1000);
}

}  // namespace
}  // namespace solvarion
