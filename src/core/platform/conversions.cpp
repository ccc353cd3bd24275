#include "core/platform/conversions.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace bk::conv {

namespace {

constexpr const char* kMember = "Umwandlung in eine Zahl";

[[noreturn]] void keineZahl(const std::string& text, const std::string& why) {
  throw AutomationError(kMember, text, why);
}

// Turns C-formatted number text ("1.5e-05") into the system's form ("1,5E-05").
std::string localise(std::string text, const NumberFormat& format) {
  std::string out;
  out.reserve(text.size() + 2);
  for (char c : text) {
    if (c == '.') {
      out += format.decimalSeparator;
    } else if (c == 'e') {
      out += 'E';
    } else {
      out += c;
    }
  }
  if (out == "-0") return "0";
  return out;
}

std::string printfG(double value, int digits) {
  if (value == 0.0) return "0";  // also turns -0 into 0
  std::array<char, 64> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%.*g", digits, value);
  return buffer.data();
}

double cellNumber(const sheet::CellValue& cell, const NumberFormat& format) {
  struct Visitor {
    const NumberFormat& format;
    double operator()(std::monostate) const { return 0.0; }
    double operator()(const std::string& text) const { return parseDouble(text, format); }
    double operator()(double number) const { return number; }
    double operator()(bool b) const { return b ? -1.0 : 0.0; }
    double operator()(const sheet::ErrorValue& e) const {
      keineZahl(errorText(e), "die Zelle enthält einen Fehlerwert");
    }
  };
  return std::visit(Visitor{format}, cell.value);
}

template <typename Int>
Int toWhole(const sheet::CellValue& cell, const NumberFormat& format, const char* typeName) {
  const double number = cellNumber(cell, format);
  // nearbyint follows the default rounding mode: to nearest, halves to even.
  const double rounded = std::nearbyint(number);
  if (!std::isfinite(rounded) || rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
      rounded > static_cast<double>(std::numeric_limits<Int>::max())) {
    throw AutomationError(std::string("Umwandlung in eine ganze Zahl (") + typeName + ")",
                          cellText(cell, format), "der Wert liegt außerhalb des Bereichs");
  }
  return static_cast<Int>(rounded);
}

}  // namespace

std::string errorText(const sheet::ErrorValue& error) {
  switch (error.code) {
    case 2000:
      return "#NULL!";
    case 2007:
      return "#DIV/0!";
    case 2015:
      return "#WERT!";
    case 2023:
      return "#BEZUG!";
    case 2029:
      return "#NAME?";
    case 2036:
      return "#ZAHL!";
    case 2042:
      return "#NV";
    default:
      return "#" + std::to_string(error.code);
  }
}

std::string numberText(double value, const NumberFormat& format) {
  if (value == 0.0) return "0";
  std::array<char, 64> buffer{};
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  if (ec != std::errc()) return "0";
  return localise(std::string(buffer.data(), end), format);
}

std::string cellText(const sheet::CellValue& cell, const NumberFormat& format) {
  struct Visitor {
    const NumberFormat& format;
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(const std::string& text) const { return text; }
    std::string operator()(double number) const { return numberText(number, format); }
    std::string operator()(bool b) const { return b ? "Wahr" : "Falsch"; }
    std::string operator()(const sheet::ErrorValue& e) const {
      throw AutomationError("Umwandlung in Text", errorText(e),
                            "die Zelle enthält einen Fehlerwert");
    }
  };
  return std::visit(Visitor{format}, cell.value);
}

std::int16_t toInt16(const sheet::CellValue& cell, const NumberFormat& format) {
  return toWhole<std::int16_t>(cell, format, "16 Bit");
}

std::int32_t toInt32(const sheet::CellValue& cell, const NumberFormat& format) {
  return toWhole<std::int32_t>(cell, format, "32 Bit");
}

float toSingle(const sheet::CellValue& cell, const NumberFormat& format) {
  const double number = cellNumber(cell, format);
  if (std::fabs(number) > static_cast<double>(std::numeric_limits<float>::max())) {
    throw AutomationError("Umwandlung in eine Zahl (einfache Genauigkeit)", cellText(cell, format),
                          "der Wert liegt außerhalb des Bereichs");
  }
  return static_cast<float>(number);
}

std::string singleText(float value, const NumberFormat& format) {
  return localise(printfG(static_cast<double>(value), 7), format);
}

std::string doubleText(double value, const NumberFormat& format) {
  return localise(printfG(value, 15), format);
}

std::string formatNumber(double value, std::string_view pattern, const NumberFormat& format) {
  const auto point = pattern.find('.');
  const int decimals =
      point == std::string_view::npos ? 0 : static_cast<int>(pattern.size() - point - 1);
  if (!std::isfinite(value)) {
    std::array<char, 64> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%f", value);
    return buffer.data();
  }
  // The value's decimal digits as the default text sees them (15 significant), so that a
  // half such as 12.0625 or 1.0005 is a half; then rounded there, halves away from zero.
  std::array<char, 64> scientific{};
  std::snprintf(scientific.data(), scientific.size(), "%.14e", std::fabs(value));
  std::string digits;
  const char* c = scientific.data();
  for (; *c && *c != 'e'; ++c) {
    if (*c >= '0' && *c <= '9') digits += *c;
  }
  const int exponent = *c == 'e' ? std::atoi(c + 1) : 0;
  // digits[0] stands at 10^exponent; keep the integer digits and `decimals` more.
  int integerDigits = exponent + 1;
  if (integerDigits < 1) {
    digits.insert(0, static_cast<std::size_t>(1 - integerDigits), '0');
    integerDigits = 1;
  }
  const auto keep = static_cast<std::size_t>(integerDigits + decimals);
  if (digits.size() < keep + 1) digits.resize(keep + 1, '0');
  const bool up = digits[keep] >= '5';
  digits.resize(keep);
  if (up) {
    std::size_t i = keep;
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits.insert(0, 1, '1');
      ++integerDigits;
    } else {
      ++digits[i - 1];
    }
  }
  std::string text = value < 0 ? "-" : "";
  text += digits.substr(0, static_cast<std::size_t>(integerDigits));
  if (decimals > 0) {
    text += format.decimalSeparator;
    text += digits.substr(static_cast<std::size_t>(integerDigits));
  }
  return text == "-0" ? "0" : text;
}

double parseDouble(std::string_view text, const NumberFormat& format) {
  const std::string original(text);
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  std::string_view body = text.substr(begin, end - begin);
  if (body.empty()) keineZahl(original, "der Text ist keine Zahl");

  // Bring the text into the C form that from_chars reads; '.' is not ours unless it is the
  // system's separator.
  std::string c;
  std::size_t i = 0;
  if (body[0] == '+' || body[0] == '-') {
    if (body[0] == '-') c += '-';
    i = 1;
  }
  const std::string& sep = format.decimalSeparator;
  bool digits = false;
  bool separator = false;
  bool exponent = false;
  while (i < body.size()) {
    const char ch = body[i];
    if (ch >= '0' && ch <= '9') {
      c += ch;
      digits = true;
      ++i;
    } else if (!separator && !exponent && !sep.empty() && body.substr(i, sep.size()) == sep) {
      c += '.';
      separator = true;
      i += sep.size();
    } else if (!exponent && digits && (ch == 'e' || ch == 'E')) {
      c += 'e';
      exponent = true;
      ++i;
      if (i < body.size() && (body[i] == '+' || body[i] == '-')) c += body[i++];
      if (i >= body.size()) keineZahl(original, "der Text ist keine Zahl");
    } else {
      keineZahl(original, "der Text ist keine Zahl");
    }
  }
  if (!digits) keineZahl(original, "der Text ist keine Zahl");
  double value = 0.0;
  auto [ptr, ec] = std::from_chars(c.data(), c.data() + c.size(), value);
  if (ec == std::errc::result_out_of_range) keineZahl(original, "die Zahl ist zu groß");
  if (ec != std::errc() || ptr != c.data() + c.size()) {
    keineZahl(original, "der Text ist keine Zahl");
  }
  return value;
}

}  // namespace bk::conv
