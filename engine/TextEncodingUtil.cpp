// Text encodings: joins, conversions through the system's code pages, the
// code-page table and the system encoding.
#include "engine/TextEncodingUtil.h"

#include <cstring>
#include <new>
#include <string>

#include "engine/EngineAssert.h"
#include "engine/JapaneseEncodings.h"
#include "engine/WideBuffer.h"
#include "engine/utility.h"
#include "standin/win32/Win32.h"

namespace {

// Converts text between encodings by way of UTF-16: ConvertRecord maps both encoding numbers to
// code pages, widens the source text and narrows it to the target page. EUC-JP and ISO-2022-JP
// take an extra step through Shift-JIS on whichever side they appear. ConvertStringEncoding stands
// in front of it with a relabelling shortcut and a one-entry cache, and MakeCommonEncoding reaches
// it only when two strings cannot be joined as they stand. The system encoding and its page are
// worked out on first use and kept in file-level variables.
constexpr uint32_t kCodePageUTF8 = 65001;
constexpr uint32_t kCodePageUTF16 = 1200;
constexpr uint32_t kCodePageUSASCII = 20127;
constexpr uint32_t kCodePageFallback = 1252;
constexpr uint32_t kCodePageShiftJis = 932;
// Japanese encodings without a Windows code page of their own.
constexpr uint32_t kCodePageEUCJP = 900000;
// Neither Japanese number may reach the system's conversion functions. Both exceed 0xFFFF, so an
// encoding that carries its page in the low half cannot name them.
constexpr uint32_t kCodePageISO2022JP = 900001;

// The page takes 32 bits because 900000 and 900001 do not fit in 16. Bases may share a page, as
// 0x420 and 0xA01 share 932, so the table can be read from base to page only.
struct BaseCodePage {
  uint16_t base;
  uint32_t codePage;
};

// Code page of each base encoding that has one (the Unicode, ASCII and
// unset bases are decided in BaseToCodePage).
constexpr BaseCodePage kBaseCodePages[] = {
    {0x0, 10000},
    {0x1, 10001},
    {0x2, 10002},
    {0x3, 10003},
    {0x4, 10004},
    {0x5, 10005},
    {0x6, 10006},
    {0x7, 10007},
    {0x15, 10021},
    {0x19, 10008},
    {0x1D, 10029},
    {0x23, 10081},
    {0x24, 10082},
    {0x25, 10079},
    {0x26, 10010},
    {0x201, 28591},
    {0x202, 28592},
    {0x203, 28593},
    {0x204, 28594},
    {0x205, 28595},
    {0x206, 708},
    {0x207, 28597},
    {0x208, 28598},
    {0x209, 28599},
    {0x20F, 28605},
    {0x400, 437},
    {0x405, 737},
    {0x406, 775},
    {0x410, 850},
    {0x411, 851},
    {0x412, 852},
    {0x413, 855},
    {0x414, 857},
    {0x415, 860},
    {0x416, 861},
    {0x417, 862},
    {0x418, 863},
    {0x419, 864},
    {0x41A, 865},
    {0x41B, 866},
    {0x41C, 869},
    {0x41D, 874},
    {0x420, 932},
    {0x421, 936},
    {0x422, 949},
    {0x423, 950},
    {0x500, 1252},
    {0x501, 1250},
    {0x502, 1251},
    {0x503, 1253},
    {0x504, 1254},
    {0x505, 1255},
    {0x506, 1256},
    {0x507, 1257},
    {0x508, 1258},
    {0x510, 1361},
    {0x631, 936},
    {0xA01, 932},
    {0xA02, 20866},
    {0xC01, 37},
    {0xC02, 37},
    {0x820, kCodePageISO2022JP},
    {0x920, kCodePageEUCJP},
};

uint32_t gSystemEncoding = kEncodingUnset;
uint32_t gSystemCodePage = 0;

// The one-entry cache of ConvertStringEncoding. Holding the source keeps
// its record alive, so its address cannot be reused while cached; its
// encoding is kept too, as a record may be relabelled in place.
QUORstring gLastSource;
uint32_t gLastSourceEncoding = kEncodingUnset;
QUORstring gLastResult;

bool IsUnicodeBase(uint32_t base) { return base == 0x100 || base == 0x101 || base == 0x103; }

// Tests the whole number, unlike IsUnicodeBase, which is given the low half: a Unicode base with
// higher bits set falls outside this range.
bool IsUTF16Family(uint32_t encoding) { return encoding >= 0x100 && encoding <= 0x1FF; }

// Encodings whose bytes below 0x80 are not the ASCII characters: EBCDIC,
// and ISO-2022-JP, whose escapes switch 7-bit bytes to double-byte text.
bool SevenBitIsNotASCII(uint32_t encoding) {
  uint32_t base = encoding & 0xFFFF;
  return base == 0xC01 || base == 0xC02 || base == 0x820;
}

// Whether s's bytes stand for the same text in the target encoding, so
// that a relabelled copy is its conversion.
bool CarriesOverUnconverted(const QUORstring& s, uint32_t target) {
  // UTF-16 spends two bytes on each ASCII character and EBCDIC gives the letters other values, so
  // even pure ASCII text needs a real conversion to these targets.
  if ((target >= 0x100 && target <= 0x200) || SevenBitIsNotASCII(target)) return false;
  uint32_t from = s.Encoding();
  if (from == kEncodingASCII) return true;
  return !SevenBitIsNotASCII(from) && s.IsASCII();
}

// Pages answered without asking the system whether it knows them.
bool IsAlwaysValid(uint32_t codePage) {
  return codePage == kCodePageUTF8 || codePage == kCodePageUTF16 || codePage == kCodePageEUCJP ||
         codePage == kCodePageISO2022JP;
}

uint32_t SystemCodePage() {
  if (gSystemCodePage == 0) {
    uint32_t page = 0;
    // This cannot loop back through BaseToCodePage: the system encoding has 0xFFFF in its high
    // half, so EncodingToCodePage reads the page straight from the low half.
    gSystemCodePage = EncodingToCodePage(&page, SystemTextEncoding()) ? page : kCodePageFallback;
  }
  return gSystemCodePage;
}

bool BaseToCodePage(uint32_t encoding, uint32_t* codePage) {
  // The high half is ignored when a row is chosen, so variants of a base share its page. UTF-8
  // shares its low half with a UTF-16 base, which is why it is recognised by the whole number.
  uint32_t base = encoding & 0xFFFF;
  if (IsUnicodeBase(base)) {
    *codePage = encoding == kEncodingUTF8 ? kCodePageUTF8 : kCodePageUTF16;
    return true;
  }
  if (base == kEncodingASCII) {
    *codePage = IsValidCodePage(kCodePageUSASCII) ? kCodePageUSASCII : GetACP();
    return true;
  }
  if (base == kEncodingUnset) {
    *codePage = SystemCodePage();
    return true;
  }
  for (const BaseCodePage& row : kBaseCodePages) {
    if (row.base == base) {
      *codePage = row.codePage;
      return true;
    }
  }
  return false;
}

// The text as UTF-16 code units; false when the system conversion fails.
bool WideText(const char* text, uint32_t length, uint32_t from, uint32_t fromPage,
              WideBuffer* wide) {
  // The system call takes a signed length, in which a larger value would turn negative, and -1
  // would mean text that ends at a zero.
  if (length > INT32_MAX) return false;
  if (from == kEncodingUTF16) {
    // An odd last byte is dropped: 5 bytes give 2 units, and 4 bytes are copied.
    if (!wide->Resize(length / 2)) return false;
    CopyBytes(wide->data(), text, wide->size() * 2);
    return true;
  }
  // The first call, with no buffer, only measures; the second converts and must produce the same
  // count. A count of 0 is the system's sign of failure, and empty text ends here too.
  int count = MultiByteToWideChar(fromPage, 0, text, static_cast<int>(length), nullptr, 0);
  if (count <= 0 || !wide->Resize(static_cast<uint32_t>(count))) return false;
  return MultiByteToWideChar(fromPage, 0, text, static_cast<int>(length), wide->data(), count) ==
         count;
}

QUORstringRecord* WideRecord(const WideBuffer& wide, uint32_t encoding) {
  QUORstring result;
  result.SetWide(wide.data(), wide.size());
  result.SetEncoding(encoding);
  return result.RetainRecord();
}

// Measures, allocates a record of exactly that size, then converts straight into it. Characters
// the target page lacks become a default character and do not make the conversion fail. The caller
// owns the one reference.
QUORstringRecord* MultiByteRecord(const WideBuffer& wide, uint32_t toPage, uint32_t encoding) {
  int count = static_cast<int>(wide.size());
  int n = WideCharToMultiByte(toPage, 0, wide.data(), count, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return nullptr;
  QUORstringRecord* record = NewStringRecord(static_cast<uint32_t>(n));
  if (record == nullptr) return nullptr;
  int written =
      WideCharToMultiByte(toPage, 0, wide.data(), count,
                          reinterpret_cast<char*>(RecordText(record)), n, nullptr, nullptr);
  // The record is not yet owned by any handle here, so it has to be released by hand.
  if (written != n) {
    QUORstringRecord::Release(record);
    return nullptr;
  }
  record->encoding = encoding;
  return record;
}

// EUC-JP and ISO-2022-JP have no system conversion: their text is carried
// over to and from Shift-JIS (code page 932) byte by byte.
bool IsJapaneseBytePage(uint32_t codePage) {
  return codePage == kCodePageEUCJP || codePage == kCodePageISO2022JP;
}

bool JapaneseToShiftJis(uint32_t codePage, const char* text, uint32_t length,
                        std::string* shiftJis) {
  try {
    std::string source(text, length);
    *shiftJis = codePage == kCodePageEUCJP ? EucJpToShiftJis(source) : Iso2022JpToShiftJis(source);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

QUORstringRecord* JapaneseRecord(const WideBuffer& wide, uint32_t toPage, uint32_t encoding) {
  // The intermediate record holds Shift-JIS bytes under the final encoding's label. That does no
  // harm only because it stays inside this function. A failed conversion shows up as length 0.
  QUORstring shiftJis = QUORstring::AdoptRecord(MultiByteRecord(wide, kCodePageShiftJis, encoding));
  if (shiftJis.Length() == 0) return nullptr;
  QUORstring result;
  try {
    std::string source(shiftJis.CString(), shiftJis.Length());
    std::string bytes =
        toPage == kCodePageEUCJP ? ShiftJisToEucJp(source) : ShiftJisToIso2022Jp(source);
    result.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  result.SetEncoding(encoding);
  return result.RetainRecord();
}

// The converted text replaces the string only when the conversion worked.
bool ConvertInto(QUORstring* s, uint32_t target, QUORstring* converted) {
  if (s->Encoding() == target) {
    *converted = *s;
    return true;
  }
  *converted = ConvertStringEncoding(*s, target);
  // Empty can stand for failure because MakeCommonEncoding has already returned for empty strings.
  return converted->Length() != 0;
}

}  // namespace

// Packs the page under a high half of 0xFFFF, which EncodingToCodePage unpacks: page 1252 is
// 0x4E4, and subtracting 0x10000 wraps to 0xFFFF04E4.
uint32_t EncodingFromName(const char* /*name*/) { return GetACP() - 0x10000u; }

uint32_t SystemTextEncoding() {
  if (gSystemEncoding == kEncodingUnset) gSystemEncoding = EncodingFromName("System");
  return gSystemEncoding;
}

bool EncodingToCodePage(uint32_t* codePage, uint32_t encoding) {
  uint32_t page = 0;
  bool found;
  if ((encoding >> 16) == 0xFFFF && encoding != 0xFFFFFFFF) {
    page = encoding & 0xFFFF;
    found = true;
  } else {
    found = BaseToCodePage(encoding, &page);
  }
  // *codePage is written only on success, so a caller's earlier value survives a refusal.
  if (!found || !(IsAlwaysValid(page) || IsValidCodePage(page))) return false;
  *codePage = page;
  return true;
}

uint32_t CombineEncodings(uint32_t a, uint32_t b) {
  if (a == b) return a;
  bool aNarrow = a == kEncodingASCII || a == kEncodingUTF8;
  bool bNarrow = b == kEncodingASCII || b == kEncodingUTF8;
  // Equal encodings have already returned, so this pair is one ASCII and one UTF-8 text, and ASCII
  // bytes are valid UTF-8 as they are.
  if (aNarrow && bNarrow) return kEncodingUTF8;
  if (a == kEncodingASCII && !IsUTF16Family(b)) return b;
  if (b == kEncodingASCII && !IsUTF16Family(a)) return a;
  return kEncodingUnset;
}

bool JoinsAsTheyStand(uint32_t a, uint32_t b, uint32_t* joined) {
  // An unset label joins with anything and leaves the join unset. The caller must therefore test
  // the return value, since *joined is kEncodingUnset both here and when a conversion is needed.
  if (a == b || a == kEncodingUnset || b == kEncodingUnset) {
    *joined = a == b ? a : kEncodingUnset;
    return true;
  }
  *joined = CombineEncodings(a, b);
  return *joined != kEncodingUnset;
}

uint32_t MakeCommonEncoding(QUORstring* s1, QUORstring* s2) {
  if (!ENGINE_ASSERT(s1 && s2)) return kEncodingUnset;
  // An empty string has no say in the result, whatever its label; when both are empty, the second
  // one's encoding is returned.
  if (s1->Length() == 0) return s2->Encoding();
  if (s2->Length() == 0) return s1->Encoding();
  uint32_t e1 = s1->Encoding();
  uint32_t e2 = s2->Encoding();
  uint32_t joined;
  if (JoinsAsTheyStand(e1, e2, &joined)) return joined;
  // UTF-16 is chosen only when one side already has it and neither is UTF-8. Bases 0x201 and 0x500
  // meet in UTF-8, and so do UTF-8 and UTF-16.
  bool wide =
      (e1 == kEncodingUTF16 || e2 == kEncodingUTF16) && e1 != kEncodingUTF8 && e2 != kEncodingUTF8;
  uint32_t target = wide ? kEncodingUTF16 : kEncodingUTF8;
  // Both or neither: a half-converted pair would be joined as mixed text.
  QUORstring c1, c2;
  if (!ConvertInto(s1, target, &c1) || !ConvertInto(s2, target, &c2)) return kEncodingUnset;
  *s1 = c1;
  *s2 = c2;
  return target;
}

QUORstring ConvertStringEncoding(const QUORstring& s, uint32_t target) {
  uint32_t from = s.Encoding();
  // Text with an unset label comes back as it is, so the result does not necessarily carry the
  // target encoding.
  if (target == kEncodingUnset || s.Length() == 0 || from == kEncodingUnset || from == target) {
    return s;
  }
  // A failed conversion leaves an empty result, which is never served from here, so the next call
  // tries again.
  if (gLastSource.Record() == s.Record() && gLastSourceEncoding == from &&
      gLastResult.Length() != 0 && gLastResult.Encoding() == target) {
    return gLastResult;
  }
  // The cache changes only once the conversion is done: a conversion that
  // throws must not leave it pairing s with the last one's result.
  QUORstring result;
  if (CarriesOverUnconverted(s, target)) {
    result.SetBytes(s.CString(), s.Length());
    result.SetEncoding(target);
  } else {
    result = QUORstring::AdoptRecord(ConvertRecord(s.Record(), from, target));
  }
  gLastSource = s;
  gLastSourceEncoding = from;
  gLastResult = result;
  return gLastResult;
}

QUORstringRecord* ConvertRecord(QUORstringRecord* record, uint32_t from, uint32_t to) {
  if (record == nullptr) return nullptr;
  if (from == to) {
    // The extra reference makes the caller's duty the same on every successful path: release one.
    ++record->refCount;
    return record;
  }
  uint32_t fromPage = 0;
  uint32_t toPage = 0;
  if (!EncodingToCodePage(&fromPage, from) || !EncodingToCodePage(&toPage, to)) return nullptr;
  const char* text = QUORstringRecord::CString(record);
  uint32_t length = record->length;
  // Declared out here because text may point into it until WideText has run.
  std::string shiftJis;
  if (IsJapaneseBytePage(fromPage)) {
    if (!JapaneseToShiftJis(fromPage, text, length, &shiftJis)) return nullptr;
    text = shiftJis.data();
    length = static_cast<uint32_t>(shiftJis.size());
    fromPage = kCodePageShiftJis;
  }
  WideBuffer wide;
  if (!WideText(text, length, from, fromPage, &wide) || wide.size() == 0) return nullptr;
  if (toPage == kCodePageUTF16) return WideRecord(wide, to);
  if (IsJapaneseBytePage(toPage)) return JapaneseRecord(wide, toPage, to);
  return MultiByteRecord(wide, toPage, to);
}

const ASCIIValidator& ASCIIValidator::Instance() {
  static const ASCIIValidator instance;
  return instance;
}

bool ASCIIValidator::IsValid(const uint8_t* bytes, uint32_t length) const {
  for (uint32_t i = 0; i < length; ++i) {
    if (bytes[i] >= 0x80) return false;
  }
  return true;
}

int32_t NextByte(const QUORstringRecord* record, uint32_t* position) {
  // The position stays put at the end, so further calls keep returning -1. The text starts at
  // buffer[1], one byte past the position.
  if (record == nullptr || *position >= record->length) return -1;
  int32_t byte = record->buffer[1 + *position];
  ++*position;
  return byte;
}
