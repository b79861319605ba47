// Script strings in the stand-in's functions: UTF-8 views of records, new
// result records, characters of UTF-8 text and case folding.
#include "standin/host/ScriptText.h"

#include <cstring>
#include <new>

#include "standin/host/StringStore.h"
#include "standin/host/TextConversion.h"

namespace standin {
namespace {

// The lead byte of a UTF-8 sequence and its length; 1 for a stray byte.
uint32_t SequenceLength(std::string_view utf8, uint32_t at) {
  auto lead = static_cast<unsigned char>(utf8[at]);
  uint32_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (at + length > utf8.size()) return 1;
  for (uint32_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(utf8[at + i]) & 0xC0) != 0x80) return 1;
  return length;
}

// Latin-1 letters U+00C0 to U+00FE (but the two signs U+00D7, U+00F7) are
// encoded C3 80..BE; lower and upper case lie 0x20 apart.
void FoldLatin1(unsigned char& second, bool upper) {
  if (second == 0x97 || second == 0xB7) return;
  if (upper && second >= 0xA0 && second <= 0xBE) second -= 0x20;
  if (!upper && second >= 0x80 && second <= 0x9E) second += 0x20;
}

std::string_view RecordBytes(const QUORstringRecord* string) {
  return std::string_view(reinterpret_cast<const char*>(string->buffer) + 1, string->length);
}

bool IsUtf8Already(const QUORstringRecord* string) {
  return string->encoding == kEncodingUTF8 || string->encoding == kEncodingASCII;
}

}  // namespace

std::string ScriptTextUtf8(const QUORstringRecord* string) {
  if (string == nullptr) return {};
  if (IsUtf8Already(string)) return std::string(RecordBytes(string));
  return ConvertText(RecordBytes(string), string->encoding, kEncodingUTF8);
}

QUORstringRecord* NewScriptString(std::string_view bytes, uint32_t encoding) {
  if (bytes.empty()) return nullptr;
  QUORstringRecord* record = MakeStringRecord(bytes.data(), static_cast<uint32_t>(bytes.size()), encoding);
  if (record == nullptr) throw std::bad_alloc();
  return record;
}

std::basic_string<uint32_t> CharacterStarts(std::string_view utf8) {
  std::basic_string<uint32_t> starts;
  uint32_t at = 0;
  while (at < utf8.size()) {
    starts.push_back(at);
    at += SequenceLength(utf8, at);
  }
  starts.push_back(static_cast<uint32_t>(utf8.size()));
  return starts;
}

uint32_t CharacterCount(std::string_view utf8) {
  uint32_t count = 0;
  uint32_t at = 0;
  while (at < utf8.size()) {
    // ASCII, four bytes at a time: each is a character of its own.
    uint32_t word = 0;
    if (utf8.size() - at >= sizeof word) {
      std::memcpy(&word, utf8.data() + at, sizeof word);
      if ((word & 0x80808080u) == 0) {
        count += sizeof word;
        at += sizeof word;
        continue;
      }
    }
    at += SequenceLength(utf8, at);
    count += 1;
  }
  return count;
}

uint32_t ScriptCharacterCount(const QUORstringRecord* string) {
  if (string == nullptr) return 0;
  if (IsUtf8Already(string)) return CharacterCount(RecordBytes(string));
  return CharacterCount(ScriptTextUtf8(string));
}

std::string FoldCase(std::string_view utf8, bool upper) {
  std::string folded(utf8);
  for (size_t i = 0; i < folded.size(); ++i) {
    auto& c = reinterpret_cast<unsigned char&>(folded[i]);
    if (upper && c >= 'a' && c <= 'z') c -= 0x20;
    if (!upper && c >= 'A' && c <= 'Z') c += 0x20;
    if (c == 0xC3 && i + 1 < folded.size())
      FoldLatin1(reinterpret_cast<unsigned char&>(folded[++i]), upper);
  }
  return folded;
}

int32_t CompareText(std::string_view a, std::string_view b, bool ignoreCase) {
  std::string left = ignoreCase ? FoldCase(a, true) : std::string(a);
  std::string right = ignoreCase ? FoldCase(b, true) : std::string(b);
  int order = left.compare(right);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

}  // namespace standin
