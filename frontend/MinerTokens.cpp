// Token texts and literal values as the declaration miner reads them.
#include "frontend/MinerTokens.h"

#include "frontend/Scanner.h"

namespace {

// Turns the current token into text or a typed literal, and walks the lines of simple blocks.
// MineLiteral answers the keyword literals by themselves and takes the rest from the constant
// operand of the current token, with negated integers going through NegatedInteger. The token code
// passed in must belong to the scanner's current token, because the value is read from there. The
// literal readers consume nothing, while the line helpers at the end do advance the scanner.
int64_t IntegerLiteralValue(const ConstantValue& value, MainType type) {
  switch (type) {
    case kSInt32Type:
      return value.uSInt32;
    case kUInt32Type:
      // Without the unsigned cast a UInt32 literal of 4294967295 would widen to -1, and its
      // negation would come out as 1.
      return static_cast<uint32_t>(value.uSInt32);
    default:
      return value.AsInt64();
  }
}

// A negated integer stays Int32 while it fits, else it is an Int64.
MinedLiteral NegatedInteger(const ConstantValue& value, MainType type) {
  // Unsigned subtraction wraps, so negating the lowest Int64 is no signed overflow. A UInt32
  // literal of 2147483648 becomes -2147483648, which still fits Int32; 4294967295 becomes
  // -4294967295 and turns into an Int64.
  uint64_t negated = 0 - static_cast<uint64_t>(IntegerLiteralValue(value, type));
  int64_t result = static_cast<int64_t>(negated);
  MinedLiteral literal;
  literal.isLiteral = true;
  literal.value = ConstantValue(static_cast<uint32_t>(negated), static_cast<uint32_t>(negated >> 32));
  bool fits32 = result >= INT32_MIN && result <= INT32_MAX;
  // Range alone does not decide: a 64-bit literal of 5 gives an Int64 -5, although that would fit
  // 32 bits.
  literal.type = DataType(fits32 && (type == kSInt32Type || type == kUInt32Type) ? kSInt32Type : kSInt64Type);
  // The split of a negative result leaves sign bits in the high word, all ones for -5; an Int32
  // carries its value in the low word only.
  if (literal.type.GetMainType() == kSInt32Type) literal.value.uHighWord = 0;
  return literal;
}

MinedLiteral Literal(const ConstantValue& value, MainType type) {
  MinedLiteral literal;
  literal.isLiteral = true;
  literal.value = value;
  literal.type = DataType(type);
  return literal;
}

}  // namespace

QUORstring MinedLiteralText() {
  const TokenValue& token = CurrentTokenValue();
  if (token.operand != nullptr && token.operand->IsConstant()) return token.operand->GetValue().uString;
  return QUORstring();
}

bool IsMinedWord(int32_t token, const char* word) {
  return token == kIdentifierToken && CurrentTokenValue().Name().Compare(QUORstring(word)) == 0;
}

bool IsEqualsToken(int32_t token) { return token == '=' || token == kAssignToken; }

MinedLiteral MineLiteral(int32_t token, bool negate) {
  const TacAddr* operand = CurrentTokenValue().operand;
  switch (token) {
    case kNilKeyword:
      return Literal(kEmptyConstantValue, kNilType);
    case kTrueKeyword:
      return Literal(ConstantValue(1), kBooleanType);
    case kFalseKeyword:
      return Literal(ConstantValue(0), kBooleanType);
    default:
      break;
  }
  // The keyword literals were answered above because they need no operand. From here on a missing
  // or non-constant operand means no literal, which callers see from isLiteral.
  if (operand == nullptr || !operand->IsConstant()) return MinedLiteral();
  const ConstantValue& value = operand->GetValue();
  switch (token) {
    case kIntegerToken:
      if (negate) return NegatedInteger(value, operand->mType.GetMainType());
      return Literal(value, operand->mType.GetMainType());
    case kRealToken:
      return Literal(negate ? ConstantValue(-value.AsReal64()) : value, kReal64Type);
    case kStringToken:
      return Literal(value, kStringType);
    case kColorToken:
      return Literal(value, kColorType);
    default:
      return MinedLiteral();
  }
}

void SkipLineUnlessEnded(int32_t word) {
  // Skipping after the line end was already read would swallow the following line.
  if (word != kEndOfLineToken && word != kEndOfTextToken) SkipToEndOfLine();
}

void MineIdentifierLines(int32_t ender, const std::function<void()>& mineMember) {
  for (;;) {
    int32_t token = NextToken();
    switch (token) {
      case kEndOfTextToken:
        return;
      case kEndKeyword:
        token = NextToken();
        if (token == ender) return;
        SkipLineUnlessEnded(token);
        break;
      case kIdentifierToken:
        // The callback may stop partway through its line; this loop goes on with whatever token
        // comes next.
        mineMember();
        break;
      case kEndOfLineToken:
        break;
      default:
        SkipToEndOfLine();
        break;
    }
  }
}
