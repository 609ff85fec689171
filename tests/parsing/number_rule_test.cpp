/*
 * Feeds fixed texts to ConvertNumber and checks the signed 32-bit result. One table holds texts
 * that convert, the other holds texts that are refused. In both loops the output variable starts
 * at 12345, so a row tests the stored number as well as the returned flag.
 */
#include "parsing/number_rule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace quillmark {
namespace {

struct NumberCase {
  std::string_view text;
  std::int32_t value;
};

// Eight significant hex digits fill all 32 bits, which are then read as signed: $80000000 gives
// INT32_MIN. A decimal text has to fit the signed range instead.
TEST(ConvertNumberTest, DecimalAndHexadecimalForms) {
  constexpr NumberCase kCases[] = {
      {"0", 0},
      {"2", 2},
      {"+2", 2},
      {"-2", -2},
      {"-0", 0},
      {"007", 7},
      {" 2", 2},  // leading blanks are skipped
      {"   -12", -12},
      {"$2", 2},
      {"x2", 2},
      {"X1f", 31},
      {"0x7D0", 2000},
      {"0XaBc", 2748},
      {" $10", 16},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"+2147483647", INT32_MAX},
      {"0000000000002147483647", INT32_MAX},
      {"x7FFFFFFF", INT32_MAX},
      {"xFFFFFFFF", -1},  // eight hex digits: their 32 bits, signed
      {"$80000000", INT32_MIN},
      {"x000000001", 1},  // leading zeros are not significant
  };
  for (const NumberCase& c : kCases) {
    SCOPED_TRACE(c.text);
    // No row expects 12345, so a call that returned true without storing anything would still
    // fail.
    std::int32_t value = 12345;
    ASSERT_TRUE(ConvertNumber(c.text, value));
    EXPECT_EQ(value, c.value);
  }
}

TEST(ConvertNumberTest, RejectsEverythingElseAndLeavesValue) {
  // The rows at the limits miss by one: 2147483648 is INT32_MAX + 1, and x123456789 has nine
  // significant hex digits where eight fit.
  constexpr std::string_view kCases[] = {
      "",
      " ",
      "   ",
      "X",
      "x",
      "$",
      "0x",
      "0X",
      "2 ",
      "+",
      "-",
      "+-2",
      "--2",
      "- 2",
      "2a",
      "1.5",
      "\t2",
      "x 2",
      "xG",
      "x-1",
      "0x0x1",
      "$+1",
      "2147483648",
      "-2147483649",
      "+2147483648",
      "99999999999",
      "x123456789",
      "$FFFFFFFFF",
      "1,000",
      "7FFFFFFF",  // hex digits need a prefix
  };
  for (std::string_view text : kCases) {
    SCOPED_TRACE(text);
    std::int32_t value = 12345;
    EXPECT_FALSE(ConvertNumber(text, value));
    EXPECT_EQ(value, 12345);
  }
}

}  // namespace
}  // namespace quillmark
