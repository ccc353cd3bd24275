#pragma once

// The number/text conversions every caller shares. Each takes the system's number format
// explicitly, so nothing depends on the C library's current locale.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/platform/spreadsheet.h"
#include "core/platform/system.h"

namespace bk::conv {

// A number as its shortest decimal text that reads back as the same number.
std::string numberText(double value, const NumberFormat& format);

// An error value as the spreadsheet application shows it in a German office ("#NV").
std::string errorText(const sheet::ErrorValue& error);

// A cell value as text: a number as numberText, empty as "", a boolean as "Wahr"/"Falsch".
// An error value does not convert.
std::string cellText(const sheet::CellValue& cell, const NumberFormat& format);

// Whole numbers, rounded to the nearest with halves to the even neighbour. An empty cell is
// 0; text converts when it is a number in the system's format; anything else, and a result
// outside the type's range, throws AutomationError.
std::int16_t toInt16(const sheet::CellValue& cell, const NumberFormat& format);
std::int32_t toInt32(const sheet::CellValue& cell, const NumberFormat& format);

// Single precision; an empty cell is 0.
float toSingle(const sheet::CellValue& cell, const NumberFormat& format);

// The default text of a single: at most 7 significant digits, no trailing zeros.
std::string singleText(float value, const NumberFormat& format);

// The default text of a double: at most 15 significant digits, no trailing zeros, no
// separator for a whole number.
std::string doubleText(double value, const NumberFormat& format);

// A number formatted with a pattern of the kind "#0.000", "0.0000": at least one integer
// digit, exactly as many decimals as the pattern has zeros after its point.
std::string formatNumber(double value, std::string_view pattern, const NumberFormat& format);

// Text to double by the system's format: blanks around it allowed, the system's decimal
// separator, an optional exponent. Anything else throws AutomationError.
double parseDouble(std::string_view text, const NumberFormat& format);

}  // namespace bk::conv
