// The miner's readers of variable lists (the stored properties of classes
// and modules) and of Const lines.
#include "declarations/ConstantDeclaration.h"
#include "declarations/PropertyDeclaration.h"
#include "frontend/MinerReaders.h"
#include "frontend/MinerTokens.h"
#include "frontend/Scanner.h"

namespace {

// Bounds are not read, only the commas between them, so their tokens get
// no values.
uint32_t CountBoundsGroup() {
  uint32_t dimensions = 1;
  for (;;) {
    int32_t token = NextTokenCode();
    if (token == ')' || token == kEndOfLineToken || token == kEndOfTextToken) return dimensions;
    if (token == ',') ++dimensions;
  }
}

// As New Foo declares variables of the class Foo.
DataType MineVariableType() {
  int32_t token = NextToken();
  return token == kNewKeyword ? MineTypeName() : TypeOfToken(token);
}

// An initial value is passed over, so that none of its words (Class B,
// New T) is mined as a declaration; true when a "," outside parentheses
// ends it, so that more names follow. Its tokens get no values.
bool SkipInitialValue() {
  // Most initial values hold no ",": their line is passed whole.
  if (PassRestOfLineWithoutComma()) return false;
  int32_t depth = 0;
  for (;;) {
    int32_t token = NextTokenCode();
    if (token == kEndOfLineToken || token == kEndOfTextToken) return false;
    if (token == '(') ++depth;
    if (token == ')' && depth > 0) --depth;
    if (token == ',' && depth == 0) return true;
  }
}

// The names read since the last As clause, each with its dimensions. The
// names are the scanner's shared ones, which outlive the list; a list's
// first few are kept in place, so that most lists allocate nothing.
class PendingNames {
 public:
  struct Name {
    const QUORstring* name;
    uint32_t dimensions;
  };

  void Add(const QUORstring* name) {
    if (mCount < kInPlace) {
      mInPlace[mCount] = Name{name, 0};
    } else {
      mMore.Append(Name{name, 0});
    }
    ++mCount;
  }
  Name& operator[](uint32_t i) { return i < kInPlace ? mInPlace[i] : mMore[i - kInPlace]; }
  uint32_t size() const { return mCount; }
  void Clear() {
    mMore.Truncate(0);
    mCount = 0;
  }

 private:
  static constexpr uint32_t kInPlace = 8;
  Name mInPlace[kInPlace];
  SimpleVector<Name> mMore;
  uint32_t mCount = 0;
};

}  // namespace

void MineVariables(bool shared, const std::function<void(PropertyDeclaration*)>& take) {
  PendingNames pending;
  pending.Add(&CurrentTokenValue().Name());
  for (;;) {
    int32_t token = NextToken();
    if (IsEqualsToken(token)) {
      if (SkipInitialValue()) continue;
      return;
    }
    switch (token) {
      case '(': {
        // A group that follows a type belongs to no name: it is passed over.
        uint32_t count = CountBoundsGroup();
        if (pending.size() != 0) pending[pending.size() - 1].dimensions += count;
        break;
      }
      case ',':
        break;
      case kAsKeyword: {
        DataType type = MineVariableType();
        for (uint32_t i = 0; i < pending.size(); ++i) {
          PropertyDeclaration* variable = new PropertyDeclaration;
          variable->mShared = shared;
          variable->SetName(*pending[i].name);
          variable->mType = MinedArrayOf(type, pending[i].dimensions);
          take(variable);
        }
        pending.Clear();
        break;
      }
      case kIdentifierToken:
        pending.Add(&CurrentTokenValue().Name());
        break;
      default:
        return;
    }
  }
}

ConstantDeclaration* MineConstant() {
  ConstantDeclaration* constant = new ConstantDeclaration;
  constant->SetName(MineIdentifier());
  if (!IsEqualsToken(NextToken())) return constant;
  int32_t token = NextToken();
  bool negate = token == '-';
  bool invert = !negate && token == kNotKeyword;
  if (negate || invert) token = NextToken();
  MinedLiteral literal = MineLiteral(token, negate);
  if (!literal.isLiteral) return constant;
  if (invert && literal.type.GetMainType() == kBooleanType) literal.value.uSInt32 ^= 1;
  constant->SetValue(literal.value);
  constant->mType = literal.type;
  return constant;
}
