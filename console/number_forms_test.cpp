#include "console/number_forms.h"

#include "console/run_control.h"
#include "platform/source_location.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

struct FormsCase {
  Working value;
  const char* print;
  const char* field;
};

// The documented examples, then the fraction, exponent and rounding cases.
const FormsCase formsCases[] = {
    {0, " 0 ", "   0"},
    {7, " 7 ", "   7"},
    {9, " 9 ", "   9"},
    {10, " 10 ", "  10"},
    {-1, "-1 ", "  -1"},
    {-32768, "-32768 ", "%-32768 "},
    {32767, " 32767 ", "%32767 "},
    {941, " 941 ", " 941"},
    {9999, " 9999 ", "9999"},
    {10941, " 10941 ", "%10941 "},
    {-5, "-5 ", "  -5"},
    {-999, "-999 ", "-999"},
    {-1234, "-1234 ", "%-1234 "},
    {2.5L, " 2.5 ", "   3"},
    {10000, " 10000 ", "%10000 "},
    {-1000, "-1000 ", "%-1000 "},
    {-0.0L, " 0 ", "   0"},
    {0.5L, " .5 ", "   1"},
    {0.25L, " .25 ", "   0"},
    {-0.5L, "-.5 ", "  -1"},
    {-0.25L, "-.25 ", "  -0"},
    {3.5L, " 3.5 ", "   4"},
    {-2.5L, "-2.5 ", "  -3"},
    {0.0625L, " 6.25E-002 ", "   0"},
    {0.01L, " 1E-002 ", "   0"},
    {0.1L, " .1 ", "   0"},
    {1.0L / 3, " .3333333333333333 ", "   0"},
    {2.0L / 3, " .6666666666666667 ", "   1"},
    {-123.456L, "-123.456 ", "-123"},
    {99.96L, " 99.96 ", " 100"},
    {999.5L, " 999.5 ", "1000"},
    {9999.5L, " 9999.5 ", "%9999.5 "},
    // A hair from a whole number, beyond what a double can tell apart.
    {9998.0L + 0x1p-45L, " 9998 ", "9998"},
    {0x1p-70L, " 8.470329472543003E-022 ", "   0"},
    {-999.5L, "-999.5 ", "%-999.5 "},
    // Whole numbers below 10^16 are exact; from 10^16 on they are rounded.
    {9999999999999999.0L, " 9999999999999999 ", "%9999999999999999 "},
    {1e16L, " 1E+016 ", "%1E+016 "},
    {10000000000000005.0L, " 1E+016 ", "%1E+016 "},  // tie, to the even 0
    {10000000000000015.0L, " 1.000000000000002E+016 ", "%1.000000000000002E+016 "},
    {-1.5e20L, "-1.5E+020 ", "%-1.5E+020 "},
    // Rounding to 16 digits may carry into the next power of ten.
    {999999999999999.99L, " 1000000000000000 ", "%1000000000000000 "},
    {9999999999999999.5L, " 1E+016 ", "%1E+016 "},
    {0.09999999999999999999L, " .1 ", "   0"},
    {1e-300L, " 1E-300 ", "   0"},
    // Long double magnitudes beyond 999 take as many exponent digits as needed.
    {1e1000L, " 1E+1000 ", "%1E+1000 "},
    {std::numeric_limits<Working>::denorm_min(), " 0 ", "   0"},
    {-std::numeric_limits<Working>::denorm_min() * 8, " 0 ", "   0"},
};

TEST(NumberForms, FormsOfValues) {
  for (const FormsCase& c : formsCases) {
    SCOPED_TRACE(c.print);
    Text print = c.print;
    EXPECT_EQ(printForm(c.value), print);
    EXPECT_EQ(signedForm(c.value), print.substr(0, print.size() - 1));
    EXPECT_EQ(fieldForm4(c.value), c.field);
  }
}

TEST(NumberForms, EveryIntegerInTheFieldIsFourColumnsExact) {
  for (int value = -999; value <= 9999; ++value) {
    Text field = fieldForm4(value);
    ASSERT_EQ(field.size(), 4u) << value;
    ASSERT_EQ(std::stoi(field), value);
    ASSERT_EQ(std::stoi(signedForm(value)), value);
  }
}

TEST(NumberForms, EveryIntegerValuePrintsAsItsDecimalDigits) {
  for (int value = -32768; value <= 32767; ++value) {
    const std::string digits = std::to_string(value);
    ASSERT_EQ(printForm(value), (value < 0 ? digits : " " + digits) + " ");
  }
}

TEST(NumberForms, LastCharactersOfSignedFormGiveNamesAndDigits) {
  EXPECT_EQ(signedForm(3 + 10000).substr(2), "0003");
  EXPECT_EQ(signedForm(941 + 10000).substr(2), "0941");
  EXPECT_EQ(signedForm(9999 + 10000).substr(2), "9999");
  EXPECT_EQ(signedForm(7 + 100).substr(2), "07");
  EXPECT_EQ(signedForm(10 + 100).substr(2), "10");
  for (int q = 0; q <= 9; ++q) {
    Text form = signedForm(q);
    EXPECT_EQ(form.size(), 2u);
    EXPECT_EQ(form.back(), char('0' + q));
  }
}

TEST(NumberForms, ResultsFileLinesRead) {
  EXPECT_EQ(Text(cp737Text<"ΒΑΣΗ ΑΡΙΘΜΗΣΗΣ:">) + printForm(7), cp737Text<"ΒΑΣΗ ΑΡΙΘΜΗΣΗΣ: 7 ">);
  EXPECT_EQ(Text(cp737Text<"ΚΛΑΣΜΑ = ">) + fieldForm4(1) + "/" + fieldForm4(7),
            cp737Text<"ΚΛΑΣΜΑ =    1/   7">);
}

TEST(NumberForms, NonFiniteValueIsErrorSixAtTheCaller) {
  const Working values[] = {std::numeric_limits<Working>::infinity(),
                            -std::numeric_limits<Working>::infinity(),
                            std::numeric_limits<Working>::quiet_NaN()};
  for (Working value : values) {
    for (auto form : {&printForm, &signedForm, &fieldForm4}) {
      std::source_location here = std::source_location::current();
      try {
        form(value, here);
        ADD_FAILURE() << "no error for " << value;
      } catch (const RunTimeError& error) {
        EXPECT_EQ(error.number, 6);
        EXPECT_EQ(error.errorPosition, errorPosition(here));
      }
    }
  }
}

}  // namespace
