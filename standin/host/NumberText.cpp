// Writing and reading numbers for the built-in functions: Str, Val and
// Format.
#include "standin/host/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace standin {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits of an &h, &o or &b integer after its marker.
double RadixNumber(std::string_view digits, int radix) {
  // The value grows as a Double, so a long run of digits loses precision instead of wrapping
  // round: FFFFFFFF in radix 16 gives 4294967295.
  double value = 0;
  for (char c : digits) {
    // OR with 0x20 folds A to F onto a to f. Anything that is no hex digit becomes 99, above each
    // radix in use, so the test below ends the number there: "102" in radix 2 reads "10" and gives
    // 2.
    int digit = IsDigit(c) ? c - '0' : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10 : 99;
    if (digit >= radix) break;
    value = value * radix + digit;
  }
  return value;
}

// 0 means the letter is no marker. LeadingNumber then tries the text as a decimal number, which a
// leading & cannot start.
int RadixOf(char marker) {
  switch (marker | 0x20) {
    case 'h': return 16;
    case 'o': return 8;
    case 'b': return 2;
    default: return 0;
  }
}

// A start at or past the end counts 0 digits, so callers may pass the position after a final point
// or sign unchecked.
size_t CountDigits(std::string_view text, size_t at) {
  size_t n = 0;
  while (at + n < text.size() && IsDigit(text[at + n])) ++n;
  return n;
}

// Length of the decimal number at the start of text; 0 when there is none.
size_t DecimalLength(std::string_view text) {
  size_t at = text.size() > 0 && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  size_t whole = CountDigits(text, at);
  at += whole;
  size_t fraction = 0;
  // The point belongs to the number even with no digit after it: "5." has length 2, and so has
  // ".5". A lone "." or sign is turned down below, where both digit counts are 0.
  if (at < text.size() && text[at] == '.') {
    fraction = CountDigits(text, at + 1);
    at += 1 + fraction;
  }
  if (whole + fraction == 0) return 0;
  // An exponent counts only when it has digits. "1e+5" has length 4, but "2em" has length 1 and
  // the e stays outside the number.
  if (at < text.size() && (text[at] | 0x20) == 'e') {
    size_t sign = at + 1 < text.size() && (text[at + 1] == '+' || text[at + 1] == '-') ? 1 : 0;
    size_t exponent = CountDigits(text, at + 1 + sign);
    if (exponent > 0) at += 1 + sign + exponent;
  }
  return at;
}

// One section of a Format pattern, cut at its first and last placeholder. "$#,##0.00 net" gives
// prefix "$", integerPattern "#,##0", fractionPattern "00" and suffix " net".
struct Section {
  std::string prefix, integerPattern, fractionPattern, suffix;
  bool hasPoint = false;
  bool percent = false;
};

bool IsPlaceholder(char c) { return c == '#' || c == '0' || c == '.' || c == ','; }

Section ReadSection(std::string_view text) {
  Section section;
  size_t first = 0;
  while (first < text.size() && !IsPlaceholder(text[first])) ++first;
  size_t last = text.size();
  while (last > first && !IsPlaceholder(text[last - 1])) --last;
  section.prefix = std::string(text.substr(0, first));
  section.suffix = std::string(text.substr(last));
  std::string_view core = text.substr(first, last - first);
  size_t point = core.find('.');
  section.hasPoint = point != std::string_view::npos;
  section.integerPattern = std::string(core.substr(0, point));
  if (section.hasPoint) section.fractionPattern = std::string(core.substr(point + 1));
  // The % stays in the prefix or suffix as text to be written; the flag only tells FormatSection
  // to multiply by 100.
  section.percent = text.find('%') != std::string_view::npos;
  return section;
}

size_t Count(const std::string& text, char c) {
  size_t n = 0;
  for (char x : text) n += x == c;
  return n;
}

std::string GroupThousands(const std::string& digits) {
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the digits left, this one included, are a multiple of 3:
    // "1234567" gets one at 6 left and one at 3 left. The test on i keeps "123" from becoming
    // ",123".
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

// Expects a value without its sign, which FormatNumber deals with. 1234.5 through "#,##0.00" is
// printed as "1234.50", split at the point, grouped to "1,234" and joined to "1,234.50".
std::string FormatSection(double magnitude, const Section& section) {
  if (section.percent) magnitude *= 100;
  size_t fractionMax = Count(section.fractionPattern, '0') + Count(section.fractionPattern, '#');
  size_t fractionMin = Count(section.fractionPattern, '0');
  size_t integerMin = Count(section.integerPattern, '0');
  // A Double has up to 309 digits before the point, which leaves room here for 89 decimals and the
  // final null; snprintf cuts off the rest.
  std::vector<char> buffer(400);
  std::snprintf(buffer.data(), buffer.size(), "%.*f", static_cast<int>(fractionMax), magnitude);
  std::string digits(buffer.data());
  size_t point = digits.find('.');
  std::string integer = digits.substr(0, point);
  // Zeros are now stripped from both outer ends and put back only as far as the pattern's 0s ask:
  // 0.5 gives ".5" through "#.##" and "0.50" through "0.00".
  std::string fraction = point == std::string::npos ? "" : digits.substr(point + 1);
  while (!integer.empty() && integer[0] == '0') integer.erase(0, 1);
  while (integer.size() < integerMin) integer.insert(0, "0");
  while (fraction.size() > fractionMin && fraction.back() == '0') fraction.pop_back();
  // Grouping follows the padding so that added zeros are grouped too: 5 through "0,000" becomes
  // "0005", then "0,005".
  if (section.integerPattern.find(',') != std::string::npos) integer = GroupThousands(integer);
  std::string text = section.prefix + integer;
  if (!fraction.empty()) text += "." + fraction;
  return text + section.suffix;
}

// There is at least one section, possibly empty, so callers may use the first unchecked. The
// sections are views into the pattern and must not outlive it.
std::vector<std::string_view> SplitSections(std::string_view pattern) {
  std::vector<std::string_view> sections;
  size_t start = 0;
  for (size_t at; (at = pattern.find(';', start)) != std::string_view::npos; start = at + 1)
    sections.push_back(pattern.substr(start, at - start));
  sections.push_back(pattern.substr(start));
  return sections;
}

}  // namespace

std::string ShortestNumberText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  char text[32];
  // A whole Int32 reads back from its own digits: the search below would
  // end there, after a formatting and a reading per digit.
  if (value >= -2147483648.0 && value < 2147483648.0 &&
      static_cast<double>(static_cast<int32_t>(value)) == value)
    return std::string(text, std::to_chars(text, text + sizeof text, static_cast<int32_t>(value)).ptr);
  // 17 significant digits bring back any Double, so the loop ends at 17 without testing it.
  int precision = 1;
  for (; precision < 17; ++precision) {
    std::snprintf(text, sizeof text, "%.*g", precision, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  // The digits of the integer part are written out (32000, not 3.2e+04)
  // up to the magnitude of a Double's exact integers.
  int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
  // 5e9 is found at precision 1 with exponent 9; precision 10 makes %g write "5000000000" instead
  // of "5e+09". 1e20 stays beyond the limit and keeps its exponent.
  if (exponent >= precision && exponent < 16) precision = exponent + 1;
  std::snprintf(text, sizeof text, "%.*g", precision, value);
  return text;
}

double LeadingNumber(std::string_view text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return 0;
  text = text.substr(start);
  if (text.size() >= 2 && text[0] == '&' && RadixOf(text[1]) != 0)
    return RadixNumber(text.substr(2), RadixOf(text[1]));
  size_t length = DecimalLength(text);
  if (length == 0) return 0;
  // Only the measured part reaches strtod, which by itself would also accept "inf", "nan" and
  // "0x10". The copy supplies the final null that a view lacks.
  return std::strtod(std::string(text.substr(0, length)).c_str(), nullptr);
}

std::string FormatNumber(double value, std::string_view pattern) {
  if (pattern.empty() || std::isnan(value) || std::isinf(value)) return ShortestNumberText(value);
  std::vector<std::string_view> sections = SplitSections(pattern);
  if (value == 0 && sections.size() >= 3) return FormatSection(0, ReadSection(sections[2]));
  // A negative section shows the sign in its own way, so it gets the bare magnitude: -5 through
  // "0;(0)" gives "(5)". With one section the minus goes before the prefix: -5 through "$0" gives
  // "-$5".
  if (value < 0 && sections.size() >= 2) return FormatSection(-value, ReadSection(sections[1]));
  std::string text = FormatSection(std::fabs(value), ReadSection(sections[0]));
  return value < 0 ? "-" + text : text;
}

}  // namespace standin
