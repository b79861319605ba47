// wsprintfA: Windows' small formatter. Its format is rewritten into one that
// vsnprintf reads alike: supported conversions stay, anything else is text.
#include "standin/win32/Win32.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kMaxOutput = 1024;  // bytes, the NUL included

// The l prefix (long, as wide as int here) goes with the integer forms only:
// wsprintf's %ls and %lc take wide text, which this stand-in does not print.
bool IsConversion(char type, bool longPrefix) {
    return type != '\0' && std::strchr(longPrefix ? "diuxX" : "diuxXsc", type) != nullptr;
}

void AppendLiteral(std::string& out, char c) {
    out += c;
    if (c == '%') out += '%';
}

// Copies one conversion directive starting after its '%'; returns the position after it.
const char* RewriteDirective(const char* directive, std::string& out) {
    const char* p = directive;
    while (*p == '-' || *p == '#' || *p == '0') ++p;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    if (*p == '.') {
        ++p;
        while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    }
    const bool longPrefix = *p == 'l';
    if (longPrefix) ++p;
    if (IsConversion(*p, longPrefix)) {
        out += '%';
        out.append(directive, p + 1);
        return p + 1;
    }
    // Any other conversion prints its character, as wsprintf does for unknown ones.
    if (*p == '\0') return p;
    AppendLiteral(out, *p);
    return p + 1;
}

std::string RewriteFormat(const char* format) {
    std::string out;
    for (const char* p = format; *p != '\0';) {
        if (*p == '%') {
            p = RewriteDirective(p + 1, out);
        } else {
            out += *p++;
        }
    }
    return out;
}

}  // namespace

int wsprintfA(char* out, const char* format, ...) {
    const std::string printfFormat = RewriteFormat(format);
    va_list args;
    va_start(args, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int written = std::vsnprintf(out, kMaxOutput, printfFormat.c_str(), args);
#pragma GCC diagnostic pop
    va_end(args);
    if (written < 0) {
        out[0] = '\0';
        return 0;
    }
    return std::min(written, kMaxOutput - 1);
}
