// Numbers as text, the way the host's built-in functions write and read
// them.
#pragma once

#include <string>
#include <string_view>

namespace standin {

// The shortest text that reads back as the same Double; whole numbers
// without a decimal point ("3", "-0.5", "1e+20", "NaN", "INF", "-INF").
std::string ShortestNumberText(double value);

// The number the text begins with, after leading blanks: decimal with an
// optional sign, fraction and exponent, or &h, &o, &b integers; 0 when none.
double LeadingNumber(std::string_view text);

// A value through a pattern of # (optional digit), 0 (digit), . (decimal
// point), , (thousands separator) and % (percent); up to three sections
// separated by ";" for positive, negative and zero values; any other
// character is copied.
std::string FormatNumber(double value, std::string_view pattern);

}  // namespace standin
