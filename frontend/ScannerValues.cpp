// Values of literal tokens: how each literal is typed and computed, and the
// operand pool the scanner makes its constants in.
#include "frontend/ScannerValues.h"

#include <locale.h>
#include <cstdlib>
#include <cstring>
#include <string>

#include "codegen/InterRep.h"
#include "frontend/OperandPool.h"
#include "frontend/ParseStart.h"
#include "frontend/Scanner.h"
#include "frontend/SrcContext.h"
#include "semantics/SemBase.h"

SemRef gPlaceholderValue;

namespace {

QUORstring UTF8Text(const char* bytes, uint32_t length) {
  QUORstring text;
  text.SetBytes(bytes, length);
  if (length != 0) text.SetEncoding(kEncodingUTF8);
  return text;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte an escape of a backslash and c stands for; a character without
// an escape meaning stands for itself.
char EscapedByte(char c) {
  switch (c) {
    case 'a': return 7;
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case 'v': return 11;
    default: return c;
  }
}

// Every escape yields one byte: \xHH the byte of two hexadecimal digits
// (without them, "x" itself); a backslash at the very end stands for itself.
std::string ReplaceEscapes(const char* bytes, uint32_t length) {
  std::string text;
  for (uint32_t i = 0; i < length; ++i) {
    char c = bytes[i];
    if (c != '\\' || i + 1 == length) {
      text += c;
      continue;
    }
    char escaped = bytes[++i];
    if (escaped == 'x' && i + 2 < length && HexValue(bytes[i + 1]) >= 0 && HexValue(bytes[i + 2]) >= 0) {
      text += static_cast<char>(HexValue(bytes[i + 1]) * 16 + HexValue(bytes[i + 2]));
      i += 2;
      continue;
    }
    text += EscapedByte(escaped);
  }
  return text;
}

// The pool's operands of the string literals met so far, by their bytes,
// so that a text met again finds its operand without being made a string
// first. One slot per hash, holding the last text filed there. The slots
// hold for one pool: the fallback pool, or one compile's (each compile has
// its own number, whatever its address).
class StringLiteralSlots {
 public:
  TacAddr* Operand(const char* bytes, uint32_t length) {
    uint32_t pool = gContext != nullptr ? gContext->mCompileNumber : 0;
    if (pool != mPool) {
      mPool = pool;
      ++mGeneration;
    }
    Slot& slot = mSlots[SlotOf(bytes, length)];
    if (slot.generation == mGeneration && Holds(*slot.operand, bytes, length)) return slot.operand;
    slot.operand = CurrentOperandPool().StringConstant(UTF8Text(bytes, length));
    slot.generation = mGeneration;
    return slot.operand;
  }

 private:
  struct Slot {
    uint32_t generation = 0;
    TacConstant* operand = nullptr;
  };
  static constexpr uint32_t kSlotCount = 256;

  static uint32_t SlotOf(const char* bytes, uint32_t length) {
    uint32_t hash = length;
    for (uint32_t i = 0; i < length; ++i) hash = hash * 31 + static_cast<uint8_t>(bytes[i]);
    return (hash * 0x9E3779B1u) >> 24;
  }
  // The text UTF8Text makes of the bytes, encoding and all.
  static bool Holds(const TacConstant& operand, const char* bytes, uint32_t length) {
    const QUORstring& text = operand.GetValue().uString;
    return text.Length() == length && (length == 0 || text.Encoding() == kEncodingUTF8) &&
           std::memcmp(text.CString(), bytes, length) == 0;
  }

  Slot mSlots[kSlotCount];
  uint32_t mPool = 0;
  uint32_t mGeneration = 1;  // no slot's yet
};

StringLiteralSlots sStringLiterals;

TacAddr* Literal(const ConstantValue& value, uint8_t mainType) {
  return CurrentOperandPool().Constant(value, DataType(static_cast<MainType>(mainType)));
}

}  // namespace

// A pool of its own lets the scanner run outside a compilation; its Boolean
// literals need the shared operands, so they are made with it.
OperandPool& FallbackOperandPool() {
  MakeSharedOperands();
  static OperandPool sFallbackPool;  // until the library is unloaded
  return sFallbackPool;
}

TacAddr* DecimalLiteral(uint64_t value) {
  int64_t signedValue = static_cast<int64_t>(value);
  if (signedValue >= INT32_MIN && signedValue <= INT32_MAX) {
    return CurrentOperandPool().Int32Constant(static_cast<int32_t>(signedValue));
  }
  return Literal(ConstantValue(static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32)), kSInt64Type);
}

TacAddr* RadixLiteral(uint64_t value) {
  uint32_t high = static_cast<uint32_t>(value >> 32);
  return Literal(ConstantValue(static_cast<uint32_t>(value), high), high == 0 ? kUInt32Type : kUInt64Type);
}

// Read in the C locale, whatever locale the host has set.
TacAddr* RealLiteral(const char* text) {
  static const locale_t sCLocale = newlocale(LC_ALL_MASK, "C", locale_t());
  return Literal(ConstantValue(strtod_l(text, nullptr, sCLocale)), kReal64Type);
}

TacAddr* ColorLiteral(uint32_t value) { return Literal(ConstantValue(static_cast<int32_t>(value)), kColorType); }

TacAddr* BooleanLiteral(bool value) { return Literal(ConstantValue(value ? 1 : 0), kBooleanType); }

TacAddr* StringLiteral(const char* bytes, uint32_t length) { return sStringLiterals.Operand(bytes, length); }

TacAddr* EscapedStringLiteral(const char* bytes, uint32_t length) {
  std::string text = ReplaceEscapes(bytes, length);
  return StringLiteral(text.data(), static_cast<uint32_t>(text.size()));
}

void RenewPlaceholderValue() { gPlaceholderValue = NewSemBase(); }
