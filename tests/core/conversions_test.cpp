#include "core/platform/conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <utility>

namespace bk::conv {
namespace {

const NumberFormat kKomma{","};
const NumberFormat kPunkt{"."};

TEST(Conversions, CellText) {
  struct Case {
    sheet::CellValue cell;
    NumberFormat format;
    std::string expected;
  };
  const Case cases[] = {
      {{}, kKomma, ""},
      {{"   "}, kKomma, "   "},
      {{"S235JR"}, kKomma, "S235JR"},
      {{7850.0}, kKomma, "7850"},
      {{0.025}, kKomma, "0,025"},
      {{0.025}, kPunkt, "0.025"},
      {{-0.1}, kKomma, "-0,1"},
      {{6.0}, kKomma, "6"},
      {{-0.0}, kKomma, "0"},
      {{1e20}, kKomma, "1E+20"},
      {{0.1 + 0.2}, kPunkt, "0.30000000000000004"},
      {sheet::CellValue::boolean(true), kKomma, "Wahr"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cellText(c.cell, c.format), c.expected) << c.expected;
  }
  EXPECT_THROW(cellText(sheet::CellValue::error(42), kKomma), AutomationError);
}

// The failure names an error value as the user sees it in the cell, not by its number.
TEST(Conversions, ErrorValuesByTheirGermanNames) {
  const std::pair<int, const char*> cases[] = {
      {2000, "#NULL!"}, {2007, "#DIV/0!"}, {2015, "#WERT!"}, {2023, "#BEZUG!"},
      {2029, "#NAME?"}, {2036, "#ZAHL!"},  {2042, "#NV"},    {2045, "#2045"}};
  for (const auto& [code, name] : cases) {
    EXPECT_EQ(errorText(sheet::ErrorValue{code}), name);
    for (const auto& convert : std::initializer_list<std::function<void()>>{
             [&] { cellText(sheet::CellValue::error(code), kKomma); },
             [&] { toInt16(sheet::CellValue::error(code), kKomma); },
             [&] { toSingle(sheet::CellValue::error(code), kKomma); }}) {
      try {
        convert();
        ADD_FAILURE() << name << " converted";
      } catch (const AutomationError& e) {
        EXPECT_EQ(e.target(), name);
      }
    }
  }
}

TEST(Conversions, WholeNumbersRoundHalfToEven) {
  struct Case {
    sheet::CellValue cell;
    std::int32_t expected;
  };
  const Case cases[] = {
      {{2.5}, 2},       {{3.5}, 4},         {{-2.5}, -2},
      {{7850.5}, 7850}, {{7851.5}, 7852},   {{2.4999}, 2},
      {{}, 0},          {{"12"}, 12},       {{" 12,5 "}, 12},
      {{"13,5"}, 14},   {{32767.0}, 32767}, {{-32768.0}, -32768},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toInt16(c.cell, kKomma), c.expected) << cellText(c.cell, kKomma);
    EXPECT_EQ(toInt32(c.cell, kKomma), c.expected) << cellText(c.cell, kKomma);
  }
  EXPECT_EQ(toInt32(sheet::CellValue{40000.0}, kKomma), 40000);
}

TEST(Conversions, WholeNumberFailures) {
  const sheet::CellValue tooBigFor16[] = {{32767.5}, {40000.0}, {-32768.6}};
  for (const auto& c : tooBigFor16) EXPECT_THROW(toInt16(c, kKomma), AutomationError);
  EXPECT_THROW(toInt32(sheet::CellValue{3e9}, kKomma), AutomationError);
  const sheet::CellValue noNumbers[] = {
      {"abc"}, {"12 kg"}, {"   "}, {"12.5"}, sheet::CellValue::error(7)};
  for (const auto& c : noNumbers) EXPECT_THROW(toInt16(c, kKomma), AutomationError);
  try {
    toInt16(sheet::CellValue{"abc"}, kKomma);
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.target(), "abc");
    EXPECT_NE(std::string(e.what()).find("keine Zahl"), std::string::npos);
  }
}

TEST(Conversions, SingleAndItsText) {
  struct Case {
    sheet::CellValue cell;
    NumberFormat format;
    std::string expected;
  };
  const Case cases[] = {
      {{0.025}, kKomma, "0,025"},
      {{0.025}, kPunkt, "0.025"},
      {{-0.016}, kKomma, "-0,016"},
      {{}, kKomma, "0"},
      {{1.0 / 3.0}, kPunkt, "0.3333333"},
      {{1234567.8}, kPunkt, "1234568"},
      {{0.1}, kPunkt, "0.1"},
      {{"0,04"}, kKomma, "0,04"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(singleText(toSingle(c.cell, c.format), c.format), c.expected) << c.expected;
  }
  EXPECT_THROW(toSingle(sheet::CellValue{1e300}, kKomma), AutomationError);
}

TEST(Conversions, DoubleText) {
  struct Case {
    double value;
    NumberFormat format;
    std::string expected;
  };
  const Case cases[] = {
      {0.0982 * 1000, kPunkt, "98.2"}, {0.0982 * 1000, kKomma, "98,2"}, {20.0, kKomma, "20"},
      {12.5, kKomma, "12,5"},          {1500.0, kKomma, "1500"},        {-0.0, kKomma, "0"},
      {0.1 + 0.2, kPunkt, "0.3"},      {123.457, kPunkt, "123.457"},
  };
  for (const auto& c : cases) EXPECT_EQ(doubleText(c.value, c.format), c.expected);
}

TEST(Conversions, FormatPatterns) {
  struct Case {
    double value;
    const char* pattern;
    NumberFormat format;
    std::string expected;
  };
  const Case cases[] = {
      {19.99951, "#0.000", kKomma, "20,000"},
      {12.5, "#0.000", kKomma, "12,500"},
      {0.5, "#0.000", kPunkt, "0.500"},
      {0.000123456789, "#0.000000000", kPunkt, "0.000123457"},
      {0.0000125, "#0.000000000", kKomma, "0,000012500"},
      {0.09817, "0.0000", kKomma, "0,0982"},
      {1.5, "0.0000", kPunkt, "1.5000"},
      // Halves go away from zero, also where the binary value lies just below the half.
      {12.0625, "#0.000", kKomma, "12,063"},
      {-12.0625, "#0.000", kKomma, "-12,063"},
      {12.0615, "#0.000", kKomma, "12,062"},
      {1.0005, "#0.000", kPunkt, "1.001"},
      {2.675, "0.00", kPunkt, "2.68"},
      {0.5, "0", kKomma, "1"},
      {2.5, "0", kKomma, "3"},
      {-2.5, "0", kKomma, "-3"},
      {12.0624999, "#0.000", kKomma, "12,062"},
      {9.9995, "#0.000", kKomma, "10,000"},
      {0.00005, "0.0000", kKomma, "0,0001"},
      {1e20, "#0.0", kPunkt, "100000000000000000000.0"},
      {-0.3, "0", kKomma, "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatNumber(c.value, c.pattern, c.format), c.expected)
        << c.value << " " << c.pattern;
  }
}

TEST(Conversions, ParseDouble) {
  struct Case {
    const char* text;
    NumberFormat format;
    double expected;
  };
  const Case cases[] = {
      {"20", kKomma, 20.0},         {"12,5", kKomma, 12.5}, {"12.5", kPunkt, 12.5},
      {" -0,025 ", kKomma, -0.025}, {"+3", kKomma, 3.0},    {"1,5E-3", kKomma, 0.0015},
      {"1e3", kPunkt, 1000.0},      {",5", kKomma, 0.5},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(parseDouble(c.text, c.format), c.expected) << c.text;
  const char* bad[] = {"", "   ", "abc", "12.5", "1,2,3", "12 mm", "-", "e5", "1e", "1e400"};
  for (const char* text : bad) EXPECT_THROW(parseDouble(text, kKomma), AutomationError) << text;
}

}  // namespace
}  // namespace bk::conv
