// Host encodings map to Windows code pages: ASCII to 20127, UTF-8 to 65001,
// an unset encoding to the system page, and 0xFFFF0000 + n to page n.
// UTF-16 (little-endian) text is taken and given as it stands.
#include "standin/host/TextConversion.h"

#include "host/QUORstringRecord.h"
#include "standin/win32/Win32.h"

#include <cstring>
#include <optional>

namespace standin {
namespace {

constexpr UINT kCodePageASCII = 20127;
constexpr UINT kCodePageUTF8 = 65001;

std::optional<UINT> CodePageOf(uint32_t encoding) {
  if (encoding == kEncodingASCII) return kCodePageASCII;
  if (encoding == kEncodingUTF8) return kCodePageUTF8;
  if (encoding == kEncodingUnset) return GetACP();
  if ((encoding & 0xFFFF0000) == kEncodingCodePageBase) return encoding & 0xFFFF;
  return std::nullopt;
}

std::u16string ToUTF16(std::string_view bytes, UINT codePage) {
  if (bytes.empty()) return {};
  int length = static_cast<int>(bytes.size());
  int units = MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
  std::u16string wide(units, u'\0');
  if (units) MultiByteToWideChar(codePage, 0, bytes.data(), length, wide.data(), units);
  return wide;
}

std::string FromUTF16(const std::u16string& wide, UINT codePage) {
  if (wide.empty()) return {};
  int length = static_cast<int>(wide.size());
  int size = WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  std::string bytes(size, '\0');
  if (size)
    WideCharToMultiByte(codePage, 0, wide.data(), length, bytes.data(), size, nullptr, nullptr);
  return bytes;
}

// UTF-16 text of a record, whose bytes need not be aligned for char16_t.
std::u16string UnitsOf(std::string_view bytes) {
  std::u16string wide(bytes.size() / 2, u'\0');
  std::memcpy(wide.data(), bytes.data(), wide.size() * 2);
  return wide;
}

}  // namespace

std::string ConvertText(std::string_view bytes, uint32_t fromEncoding, uint32_t toEncoding) {
  if (fromEncoding == toEncoding) return std::string(bytes);
  bool fromWide = fromEncoding == kEncodingUTF16;
  bool toWide = toEncoding == kEncodingUTF16;
  std::optional<UINT> from = CodePageOf(fromEncoding);
  std::optional<UINT> to = CodePageOf(toEncoding);
  if ((!fromWide && !from) || (!toWide && !to)) return std::string(bytes);
  std::u16string wide = fromWide ? UnitsOf(bytes) : ToUTF16(bytes, *from);
  if (toWide) return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
  return FromUTF16(wide, *to);
}

}  // namespace standin
