// The stand-in's built-in functions, with the usual meaning of the BASIC
// functions of their names: out-of-range positions and counts are clipped,
// searches that find nothing give 0. Each takes the script's arguments as
// its declaration gives them, in the C calling convention.
#include "standin/host/BuiltinFunctions.h"

#include "runtime/ArrayRecord.h"
#include "standin/host/HostState.h"
#include "standin/host/NamedEntries.h"
#include "standin/host/NumberText.h"
#include "standin/host/ScriptRaise.h"
#include "standin/host/ScriptText.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace standin {
namespace {

using Record = QUORstringRecord*;

// A string cut into units: characters of its UTF-8 text, or its own bytes.
struct Units {
  std::string bytes;
  uint32_t encoding;
  // Byte offsets in ascending order. A one-byte character followed by a two-byte one gives 0, 1,
  // 3.
  std::basic_string<uint32_t> starts;  // one past the last unit at the end

  // Relies on the closing offset being there even for an empty string, whose single entry gives a
  // count of 0.
  int32_t Count() const { return static_cast<int32_t>(starts.size()) - 1; }
  // Units [first, first + count), both clipped to the string.
  Record Slice(int32_t first, int32_t count) const {
    // The start is clipped first because the room left for count depends on it. In a string of 5
    // units, start 3 with count 10 gives 2 units, and start 9 becomes 5 and gives none.
    first = std::clamp(first, 0, Count());
    count = std::clamp(count, 0, Count() - first);
    return NewScriptString(std::string_view(bytes).substr(starts[first], starts[first + count] - starts[first]), encoding);
  }
  int32_t UnitAt(size_t byteOffset) const {
    // Turns a byte offset back into a unit index by binary search. An offset inside a character
    // gives the unit after it: with starts 0, 1, 3, both 2 and 3 give 2.
    return static_cast<int32_t>(std::lower_bound(starts.begin(), starts.end(), byteOffset) - starts.begin());
  }
};

template <bool kBytes>
Units UnitsOf(const QUORstringRecord* string) {
  Units units;
  if constexpr (kBytes) {
    // The text begins at the second byte of the buffer, so the first is skipped. A null record
    // counts as an empty ASCII string.
    if (string != nullptr) units.bytes.assign(reinterpret_cast<const char*>(string->buffer) + 1, string->length);
    units.encoding = string != nullptr ? string->encoding : kEncodingASCII;
    // The loop runs up to and including the size, which adds the closing offset that Count and
    // Slice need.
    for (uint32_t i = 0; i <= units.bytes.size(); ++i) units.starts.push_back(i);
  } else {
    units.bytes = ScriptTextUtf8(string);
    units.encoding = kEncodingUTF8;
    units.starts = CharacterStarts(units.bytes);
  }
  return units;
}

// Character-wise matching ignores letter case; byte-wise matching does not.
template <bool kBytes>
std::string Comparable(const std::string& text) {
  return kBytes ? text : FoldCase(text, true);
}

// Matches of one needle in one text, both made comparable once, so a loop
// over every match reads the text once.
template <bool kBytes>
class Search {
 public:
  Search(const Units& haystack, const std::string& needle)
      : mHaystack(haystack), mComparable(Comparable<kBytes>(haystack.bytes)), mNeedle(Comparable<kBytes>(needle)) {}

  // The unit index of the first match at or after unit `from`; -1 for none.
  int32_t From(int32_t from) const {
    // An empty needle must be refused here: it would match at every position, and the loops that
    // advance by the needle's length would never end. A start equal to Count is allowed, since the
    // closing offset is a valid place for find to begin and nothing matches there.
    if (mNeedle.empty() || from > mHaystack.Count()) return -1;
    // The offset comes from the original text but is used in the comparable copy, so folding must
    // leave every character at the same byte offset.
    size_t at = mComparable.find(mNeedle, mHaystack.starts[from]);
    return at == std::string::npos ? -1 : mHaystack.UnitAt(at);
  }

 private:
  // Held by reference, so the Units must outlive the search.
  const Units& mHaystack;
  std::string mComparable;
  std::string mNeedle;
};

template <bool kBytes>
int32_t InStr(int32_t start, Record haystack, Record needle) {
  Units text = UnitsOf<kBytes>(haystack);
  // The script's position counts from 1, the search from 0. A start of 0 or less means the
  // beginning, and the -1 for no match becomes 0 when 1 is added back.
  int32_t found = Search<kBytes>(text, UnitsOf<kBytes>(needle).bytes).From(std::max(start, 1) - 1);
  return found + 1;
}

// The same search as InStr, with the haystack passed first instead of the start.
template <bool kBytes>
int32_t ExtendsInStr(Record haystack, int32_t start, Record needle) {
  return InStr<kBytes>(start, haystack, needle);
}

template <bool kBytes>
Record Left(Record text, int32_t count) { return UnitsOf<kBytes>(text).Slice(0, count); }

template <bool kBytes>
Record Right(Record text, int32_t count) {
  Units units = UnitsOf<kBytes>(text);
  // Clipping before the subtraction keeps it in range: 10 of 4 units starts at 0, and a negative
  // count starts at the end and takes nothing.
  count = std::clamp(count, 0, units.Count());
  return units.Slice(units.Count() - count, count);
}

template <bool kBytes>
Record Mid3(Record text, int32_t start, int32_t count) {
  // A start below 1 is moved to 1 without shortening the count, so start 0 and count 2 on "hello"
  // give "he".
  return UnitsOf<kBytes>(text).Slice(std::max(start, 1) - 1, count);
}

template <bool kBytes>
Record Mid2(Record text, int32_t start) {
  Units units = UnitsOf<kBytes>(text);
  // The full count is more than can remain after the start; Slice cuts it to the rest.
  return units.Slice(std::max(start, 1) - 1, units.Count());
}

template <bool kBytes>
int32_t Len(Record text) {
  if constexpr (kBytes) return text != nullptr ? static_cast<int32_t>(text->length) : 0;
  return static_cast<int32_t>(ScriptCharacterCount(text));
}

int32_t Asc(Record text) {
  std::string utf8 = ScriptTextUtf8(text);
  if (utf8.empty()) return 0;
  auto lead = static_cast<unsigned char>(utf8[0]);
  // The second offset is the length of the first character in bytes. It exists because the text is
  // not empty.
  size_t length = CharacterStarts(utf8)[1];
  if (length == 1) return lead;
  // The shift leaves just the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
  // 0x07 for four. For C3 A9 the lead gives 3, and 3 * 64 + 0x29 is 233.
  int32_t code = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) code = (code << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
  return code;
}

int32_t AscB(Record text) { return text != nullptr && text->length > 0 ? text->buffer[1] : 0; }

Record Chr(int32_t code) {
  // As unsigned, a negative code lies above every range below, so it gives an empty string just as
  // codes from 0x110000 do.
  auto c = static_cast<uint32_t>(code);
  std::string utf8;
  if (c < 0x80) {
    utf8 += static_cast<char>(c);
  } else if (c < 0x800) {
    utf8 += static_cast<char>(0xC0 | (c >> 6));
    utf8 += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    utf8 += static_cast<char>(0xE0 | (c >> 12));
    utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x110000) {
    utf8 += static_cast<char>(0xF0 | (c >> 18));
    utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (c & 0x3F));
  }
  return NewScriptString(utf8);
}

Record ChrB(int32_t code) {
  // Only the low 8 bits count, so 321 gives the same byte as 65. A byte from 0x80 up is not ASCII,
  // so its string is marked as having no encoding.
  char byte = static_cast<char>(code & 0xFF);
  return NewScriptString(std::string_view(&byte, 1), (code & 0x80) != 0 ? kEncodingUnset : kEncodingASCII);
}

// Fields of a text between delimiters (matched case-blind); an empty text
// has no fields, an empty delimiter leaves the text one field.
std::basic_string<int32_t> FieldStarts(const Units& text, const std::string& delimiter, int32_t& delimiterUnits) {
  // Holds the unit index where each field begins. "a,b,,c" with "," gives 0, 2, 4, 5, so the third
  // field is empty. A delimiter at the very end adds a start equal to Count, which makes a last
  // empty field. Callers find a field's end by taking delimiterUnits from the next start.
  std::basic_string<int32_t> starts;
  delimiterUnits = static_cast<int32_t>(CharacterStarts(delimiter).size()) - 1;
  if (text.Count() == 0) return starts;
  starts.push_back(0);
  Search<false> search(text, delimiter);
  for (int32_t at = search.From(0); at >= 0; at = search.From(at + delimiterUnits)) starts.push_back(at + delimiterUnits);
  return starts;
}

int32_t CountFields(Record text, Record delimiter) {
  int32_t delimiterUnits = 0;
  return static_cast<int32_t>(FieldStarts(UnitsOf<false>(text), ScriptTextUtf8(delimiter), delimiterUnits).size());
}

Record NthField(Record text, Record delimiter, int32_t index) {
  Units units = UnitsOf<false>(text);
  int32_t delimiterUnits = 0;
  std::basic_string<int32_t> starts = FieldStarts(units, ScriptTextUtf8(delimiter), delimiterUnits);
  // An index outside the fields gives a null record, not a new empty string.
  if (index < 1 || index > static_cast<int32_t>(starts.size())) return nullptr;
  int32_t first = starts[index - 1];
  // The last field has no following start and runs to the end of the text.
  int32_t end = index < static_cast<int32_t>(starts.size()) ? starts[index] - delimiterUnits : units.Count();
  return units.Slice(first, end - first);
}

template <bool kBytes, bool kAll>
Record Replace(Record source, Record old, Record replacement) {
  Units text = UnitsOf<kBytes>(source);
  std::string oldText = UnitsOf<kBytes>(old).bytes;
  std::string newText = UnitsOf<kBytes>(replacement).bytes;
  // Counted in units and not bytes, because it is added to match positions, which are unit
  // indexes.
  int32_t oldUnits = static_cast<int32_t>(UnitsOf<kBytes>(old).Count());
  std::string result;
  int32_t copied = 0;
  Search<kBytes> search(text, oldText);
  // The search goes on behind the match in the source, so inserted text is never searched.
  // Replacing "aa" with "b" in "aaa" matches once at 0 and gives "ba".
  for (int32_t at = search.From(0); at >= 0; at = search.From(at + oldUnits)) {
    result += text.bytes.substr(text.starts[copied], text.starts[at] - text.starts[copied]) + newText;
    copied = at + oldUnits;
    if (!kAll) break;
  }
  // Adds what follows the last match. With no match, or an empty old text, copied is still 0 and
  // the whole source comes back.
  result += text.bytes.substr(text.starts[copied]);
  // The result carries the source's encoding. In the byte-wise form the bytes of the replacement
  // go in unconverted.
  return NewScriptString(result, text.encoding);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

template <bool kLeft, bool kRight>
Record Trim(Record text) {
  std::string utf8 = ScriptTextUtf8(text);
  // Working by bytes cannot split a character, because the four blanks are ASCII and ASCII bytes
  // do not occur inside longer UTF-8 characters.
  size_t first = 0, end = utf8.size();
  while (kLeft && first < end && IsBlank(utf8[first])) ++first;
  while (kRight && end > first && IsBlank(utf8[end - 1])) --end;
  return NewScriptString(std::string_view(utf8).substr(first, end - first));
}

template <bool kUpper>
Record ChangeCase(Record text) { return NewScriptString(FoldCase(ScriptTextUtf8(text), kUpper)); }

Record Titlecase(Record text) {
  // Everything is lowered first, then each character at the start or after a blank is raised:
  // "hELLO wORLD" gives "Hello World". Other punctuation starts no word, so "o'neil" gives
  // "O'neil".
  std::string utf8 = FoldCase(ScriptTextUtf8(text), false);
  std::basic_string<uint32_t> starts = CharacterStarts(utf8);
  std::string titled;
  bool wordStart = true;
  for (size_t i = 0; i + 1 < starts.size(); ++i) {
    std::string character = utf8.substr(starts[i], starts[i + 1] - starts[i]);
    titled += wordStart ? FoldCase(character, true) : character;
    wordStart = IsBlank(character[0]);
  }
  return NewScriptString(titled);
}

int32_t StrComp(Record a, Record b, int32_t mode) {
  // Mode 0 compares the stored bytes without converting them. Every other number, not just 1,
  // compares the UTF-8 texts.
  if (mode == 0) return CompareText(UnitsOf<true>(a).bytes, UnitsOf<true>(b).bytes, false);
  return CompareText(ScriptTextUtf8(a), ScriptTextUtf8(b), true);
}

// The digits of the value's 32 bits in a power-of-two radix.
template <uint32_t kBits>
Record RadixText(int32_t value) {
  // Unsigned, so the shift brings in zeros and the loop ends for negative values too; -1 gives
  // FFFFFFFF in hex.
  auto bits = static_cast<uint32_t>(value);
  std::string digits;
  // The body runs once before the test, so 0 gives "0". The lowest digit comes first and later
  // ones go in front: 10 in octal gives 2, then 1, and so "12".
  do {
    digits.insert(digits.begin(), "0123456789ABCDEF"[bits & ((1u << kBits) - 1)]);
    bits >>= kBits;
  } while (bits != 0);
  return NewScriptString(digits, kEncodingASCII);
}

// The elements of a one-dimensional array of the given kind; none for null.
template <typename Element>
std::vector<Element> ArrayElements(const ArrayRecord* array) {
  // The bound is the last index, not a count: -1 means empty and 2 means three elements. String
  // elements are copied as pointers, so the array still holds the strings.
  if (array == nullptr || array->buffer == nullptr || array->upperBounds[0] < 0) return {};
  const auto* first = static_cast<const Element*>(array->buffer);
  return std::vector<Element>(first, first + array->upperBounds[0] + 1);
}

Record Join(ArrayRecord* fields, Record delimiter) {
  std::string joined;
  std::string separator = ScriptTextUtf8(delimiter);
  std::vector<QUORstringRecord*> texts = ArrayElements<QUORstringRecord*>(fields);
  for (size_t i = 0; i < texts.size(); ++i) joined += (i == 0 ? "" : separator) + ScriptTextUtf8(texts[i]);
  return NewScriptString(joined);
}

// The fields between the delimiters (matched case-blind), or each
// character when the delimiter is empty, in a new String array of the
// script engine's; null when no engine gives arrays.
ArrayRecord* Split(Record source, Record delimiter) {
  using CreateArray = ArrayRecord* (*)(int32_t dimensions, int32_t kind, ...);
  auto create = reinterpret_cast<CreateArray>(FindPluginExport("CreateArray"));
  // Tested before any field is made, so nothing has to be freed on this way out.
  if (create == nullptr) return nullptr;
  Units text = UnitsOf<false>(source);
  std::string separator = ScriptTextUtf8(delimiter);
  std::vector<Record> fields;
  if (separator.empty()) {
    for (int32_t i = 0; i < text.Count(); ++i) fields.push_back(text.Slice(i, 1));
  } else {
    int32_t separatorUnits = static_cast<int32_t>(CharacterStarts(separator).size()) - 1;
    std::basic_string<int32_t> starts = FieldStarts(text, separator, separatorUnits);
    for (size_t i = 0; i < starts.size(); ++i) {
      int32_t end = i + 1 < starts.size() ? starts[i + 1] - separatorUnits : text.Count();
      fields.push_back(text.Slice(starts[i], end - starts[i]));
    }
  }
  // The engine takes the last index, so no fields at all ask for an array with bound -1.
  ArrayRecord* array = create(1, kArrayString, static_cast<int32_t>(fields.size()) - 1);
  if (array == nullptr || array->buffer == nullptr) {
    // No array took the field strings, so they are freed here.
    for (Record field : fields) std::free(field);
    return array;
  }
  // The pointers themselves move into the array, so the fields must not be freed after this.
  std::copy(fields.begin(), fields.end(), static_cast<Record*>(array->buffer));
  return array;
}

// The largest (or smallest) of all the arguments; NaN among them wins.
template <bool kLargest>
double Extreme(double first, double second, ArrayRecord* others) {
  std::vector<double> values = ArrayElements<double>(others);
  values.push_back(first);
  values.push_back(second);
  // There is always a first value, since the two fixed arguments were added even when the array is
  // null.
  double result = values.front();
  for (double value : values) {
    // Comparisons with NaN are false, so without this test a NaN would be passed over, or stay the
    // result if it came first.
    if (std::isnan(value)) return value;
    if (kLargest ? value > result : value < result) result = value;
  }
  return result;
}

Record Str(double value) { return NewScriptString(ShortestNumberText(value), kEncodingASCII); }
double Val(Record text) { return LeadingNumber(ScriptTextUtf8(text)); }
Record Format(double value, Record pattern) { return NewScriptString(FormatNumber(value, ScriptTextUtf8(pattern))); }

double MonotonicSeconds() {
  timespec now{};
  // This clock does not jump when the system time is set, so differences between two readings stay
  // meaningful.
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double Microseconds() { return MonotonicSeconds() * 1e6; }
// Sixtieths of a second.
int32_t Ticks() { return static_cast<int32_t>(static_cast<int64_t>(MonotonicSeconds() * 60)); }

// The link names do not follow one scheme. For Asc, Chr, Left, Len, Mid and Right the plain name
// is the byte-wise form and "DBCS" marks the character-wise one; for InStr and Replace the plain
// name is character-wise and a final B marks bytes. Str and Val are each offered under two names.
const NamedEntry kBuiltinFunctions[] = {
    OfferGuarded<&Asc>("StringDBCSAsc"),
    OfferGuarded<&AscB>("StringAsc"),
    OfferGuarded<&RadixText<1>>("RuntimeBin"),
    OfferGuarded<&Val>("runCDbl"),
    OfferGuarded<&Chr>("StringDBCSChr"),
    OfferGuarded<&ChrB>("StringChr"),
    OfferGuarded<&CountFields>("StringCountFields"),
    OfferGuarded<&Str>("runCStr"),
    OfferGuarded<&Format>("StringFormat"),
    OfferGuarded<&RadixText<4>>("RuntimeHex"),
    OfferGuarded<&Join>("StringJoin"),
    OfferGuarded<&InStr<false>>("StringInStr"),
    OfferGuarded<&InStr<true>>("StringInStrB"),
    OfferGuarded<&ExtendsInStr<false>>("StringExtendsInStr"),
    OfferGuarded<&ExtendsInStr<true>>("StringExtendsInStrB"),
    OfferGuarded<&Left<false>>("StringDBCSLeft"),
    OfferGuarded<&Left<true>>("StringLeft"),
    OfferGuarded<&Len<false>>("StringDBCSLen"),
    OfferGuarded<&Len<true>>("StringLen"),
    OfferGuarded<&ChangeCase<false>>("StringLCase"),
    OfferGuarded<&Trim<true, false>>("runLTrim"),
    OfferGuarded<&Extreme<true>>("RuntimeMax"),
    OfferGuarded<&Microseconds>("RuntimeMicroseconds"),
    OfferGuarded<&Mid3<false>>("StringDBCSMid3"),
    OfferGuarded<&Mid2<false>>("StringDBCSMid2"),
    OfferGuarded<&Mid3<true>>("StringMid3"),
    OfferGuarded<&Mid2<true>>("StringMid2"),
    OfferGuarded<&Extreme<false>>("RuntimeMin"),
    OfferGuarded<&NthField>("StringNthField"),
    OfferGuarded<&RadixText<3>>("RuntimeOct"),
    OfferGuarded<&Replace<false, false>>("StringReplace"),
    OfferGuarded<&Replace<false, true>>("StringReplaceAll"),
    OfferGuarded<&Replace<true, false>>("StringReplaceB"),
    OfferGuarded<&Replace<true, true>>("StringReplaceAllB"),
    OfferGuarded<&Right<false>>("StringDBCSRight"),
    OfferGuarded<&Right<true>>("StringRight"),
    OfferGuarded<&Trim<false, true>>("runRTrim"),
    OfferGuarded<&Split>("StringSplit"),
    OfferGuarded<&Str>("StringStrDouble"),
    OfferGuarded<&StrComp>("StringStrCompare"),
    OfferGuarded<&Ticks>("RuntimeTicks"),
    OfferGuarded<&Titlecase>("StringTitleCase"),
    OfferGuarded<&Trim<true, true>>("runTrim"),
    OfferGuarded<&ChangeCase<true>>("StringUCase"),
    OfferGuarded<&Val>("StringVal"),
};

}  // namespace

void* FindBuiltinFunction(const char* linkName) { return FindNamedEntry(kBuiltinFunctions, linkName); }

}  // namespace standin
