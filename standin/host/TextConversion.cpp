// Decodes text into code points and encodes it again; malformed input and
// characters the target cannot hold become U+FFFD or '?'.
#include "standin/host/TextConversion.h"

#include "host/QUORstringRecord.h"

#include <vector>

namespace standin {
namespace {

enum class Form { ASCII, UTF8, UTF16, Latin1, Opaque };

constexpr uint32_t kCodePageWestern = kEncodingCodePageBase + 1252;
constexpr uint32_t kCodePageLatin1 = kEncodingCodePageBase + 28591;
constexpr char32_t kReplacement = 0xFFFD;

Form FormOf(uint32_t encoding) {
  switch (encoding) {
    case kEncodingASCII: return Form::ASCII;
    case kEncodingUTF8: return Form::UTF8;
    case kEncodingUTF16: return Form::UTF16;
    case kEncodingUnset:  // the system code page
    case kCodePageWestern:
    case kCodePageLatin1: return Form::Latin1;
    default: return Form::Opaque;
  }
}

// Length of a UTF-8 sequence from its lead byte, 0 for a byte that cannot lead.
int SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

std::vector<char32_t> DecodeUTF8(std::string_view bytes) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < bytes.size();) {
    auto lead = static_cast<uint8_t>(bytes[i]);
    int length = SequenceLength(lead);
    if (length == 0 || i + length > bytes.size()) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      auto next = static_cast<uint8_t>(bytes[i + k]);
      valid = valid && (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
    bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    if (!valid || overlong || surrogate || c > 0x10FFFF) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    out.push_back(c);
    i += length;
  }
  return out;
}

std::vector<char32_t> DecodeUTF16(std::string_view bytes) {
  std::vector<char32_t> out;
  auto unit = [&](size_t i) {
    return static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                 static_cast<uint8_t>(bytes[i + 1]) << 8);
  };
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char16_t u = unit(i);
    bool high = u >= 0xD800 && u <= 0xDBFF;
    if (high && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF) {
      out.push_back(0x10000 + ((u - 0xD800) << 10) + (unit(i + 2) - 0xDC00));
      i += 2;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      out.push_back(kReplacement);
    } else {
      out.push_back(u);
    }
  }
  return out;
}

std::vector<char32_t> Decode(std::string_view bytes, Form form) {
  switch (form) {
    case Form::UTF8: return DecodeUTF8(bytes);
    case Form::UTF16: return DecodeUTF16(bytes);
    default: {
      std::vector<char32_t> out;
      for (char b : bytes) {
        auto byte = static_cast<uint8_t>(b);
        out.push_back(form == Form::ASCII && byte >= 0x80 ? kReplacement : byte);
      }
      return out;
    }
  }
}

void AppendUTF8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendUTF16(std::string& out, char32_t c) {
  auto unit = [&](char32_t u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  };
  if (c < 0x10000) {
    unit(c);
  } else {
    unit(0xD800 + ((c - 0x10000) >> 10));
    unit(0xDC00 + ((c - 0x10000) & 0x3FF));
  }
}

std::string Encode(const std::vector<char32_t>& text, Form form) {
  std::string out;
  char32_t singleByteLimit = form == Form::ASCII ? 0x80 : 0x100;
  for (char32_t c : text) {
    if (form == Form::UTF8)
      AppendUTF8(out, c);
    else if (form == Form::UTF16)
      AppendUTF16(out, c);
    else
      out += c < singleByteLimit ? static_cast<char>(c) : '?';
  }
  return out;
}

}  // namespace

std::string ConvertText(std::string_view bytes, uint32_t fromEncoding, uint32_t toEncoding) {
  Form from = FormOf(fromEncoding);
  Form to = FormOf(toEncoding);
  if (from == to || from == Form::Opaque || to == Form::Opaque) return std::string(bytes);
  return Encode(Decode(bytes, from), to);
}

}  // namespace standin
