// The miner's Enum blocks: the enum with one constant per member, each
// member's value worked out here once.
#include "declarations/EnumDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/MinerReaders.h"
#include "frontend/MinerTokens.h"
#include "frontend/Scanner.h"

namespace {

bool IsWide(const DataType& type) { return type.StorageSize() == 8; }

ConstantValue Negated(const ConstantValue& value, const DataType& type) {
  if (!IsWide(type)) {
    return ConstantValue(0u - static_cast<uint32_t>(value.uSInt32), value.uHighWord);
  }
  uint64_t wide = (static_cast<uint64_t>(value.uHighWord) << 32) | static_cast<uint32_t>(value.uSInt32);
  wide = 0 - wide;
  return ConstantValue(static_cast<uint32_t>(wide), static_cast<uint32_t>(wide >> 32));
}

// One more than the member before; 64-bit types carry into the high word.
ConstantValue Successor(const ConstantValue& value, const DataType& type) {
  uint32_t low = static_cast<uint32_t>(value.uSInt32) + 1;
  uint32_t high = value.uHighWord;
  if (IsWide(type) && low == 0) ++high;
  return ConstantValue(low, high);
}

// *last is the last token read for the member.
ConstantDeclaration* MineEnumMember(EnumDeclaration* enumDecl, int32_t* last) {
  *last = kIdentifierToken;
  if (!ENGINE_ASSERT(enumDecl)) return nullptr;
  ConstantDeclaration* member = new ConstantDeclaration;
  member->SetName(CurrentTokenValue().Name());
  DataType type(enumDecl->GetIntegerType());
  member->mType = type;
  if (!type.IsInteger()) return member;

  int32_t token = NextToken();
  *last = token;
  if (IsEqualsToken(token)) {
    token = NextToken();
    bool negate = token == '-';
    if (negate) token = NextToken();
    *last = token;
    const TacAddr* literal = CurrentTokenValue().operand;
    if (token == kIntegerToken && literal != nullptr) {
      ConstantValue value = literal->GetValue();
      member->SetValue(negate ? Negated(value, type) : value);
    }
    return member;
  }
  uint32_t count = enumDecl->Members().size();
  member->SetValue(count != 0 ? Successor(enumDecl->Members()[count - 1]->GetValue(), type) : ConstantValue());
  return member;
}

}  // namespace

EnumDeclaration* MineEnum() {
  EnumDeclaration* out = new EnumDeclaration;
  out->SetName(MineIdentifier());
  out->SetIntegerType(DataType(kSInt32Type));
  if (NextToken() == kAsKeyword) out->SetIntegerType(MineTypeName());
  MineIdentifierLines(kEnumKeyword, [out] {
    // One member per line: the rest of the line is passed over.
    int32_t last = 0;
    ConstantDeclaration* member = MineEnumMember(out, &last);
    if (member == nullptr) return;
    member->mScope = Declaration::kPublic;
    out->AddMember(member);
    SkipLineUnlessEnded(last);
  });
  return out;
}
