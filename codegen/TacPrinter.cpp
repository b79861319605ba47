// The golden-text printer of intermediate code. Forms: "-" for the empty
// operand; constants as a type tag and value ("i32 3", "f64 2.5",
// "str "x""); variables as storage class and name ("g:", "s:", "o:"),
// temporaries as "t:" and their counter; label places as "L12".
#include "codegen/TacPrinter.h"

#include <cctype>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "codegen/InterRep.h"

namespace {

// The short tag of a constant's main type; index = main type code.
const char* const kTypeTags[] = {
    "none", "bool", "i8",  "u8",  "i16",   "u16", "i32", "u32",  "i64",   "u64",   "f32",
    "f64",  "cur",  "num", "str", "color", "var", "obj", "strc", "named", "ref",   "array",
    "nil",  "class", "ptr", "cstr", "pstr", "winptr", "ostype", "wstr", "cfstr",
};
// Taken from the table itself, so TypeTag's bound follows when a tag is added; with 31 tags, code
// 31 is the first to print as a number.
constexpr unsigned kQtyTypeTags = sizeof kTypeTags / sizeof kTypeTags[0];

// Declared apart from its definition because GCC accepts the format attribute only on a
// declaration; with it, the compiler checks the arguments against the format.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...) {
  // vsnprintf cuts longer text to 63 characters and a terminator. That is ample for one number,
  // but names and strings can be of any length, so callers join those as std::string.
  char text[64];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// The shortest decimal text that reads back as the same double.
std::string ShortestReal(double value) {
  // Tries 1 to 16 significant digits and stops at the first text that reads back equal: 2.5 fails
  // as "2" and returns "2.5". Seventeen digits are enough for every finite double, so the last
  // form needs no test; a NaN never equals itself and ends there too.
  for (int precision = 1; precision < 17; ++precision) {
    std::string text = Format("%.*g", precision, value);
    if (std::strtod(text.c_str(), nullptr) == value) return text;
  }
  return Format("%.17g", value);
}

std::string ConstantText(const TacAddr& operand) {
  const ConstantValue& value = operand.GetValue();
  uint8_t mainType = operand.mType.GetMainType();
  switch (mainType) {
    case kSInt8Type:
    case kSInt16Type:
    case kSInt32Type:
    case kBooleanType:
      return Format("%" PRId32, value.uSInt32);
    case kUInt8Type:
    case kUInt16Type:
    case kUInt32Type:
      return Format("%" PRIu32, static_cast<uint32_t>(value.uSInt32));
    case kSInt64Type:
    // Currency prints as its raw stored 64-bit integer, with no decimal point put in.
    case kCurrencyType:
      return Format("%" PRId64, value.AsInt64());
    case kUInt64Type:
      return Format("%" PRIu64, static_cast<uint64_t>(value.AsInt64()));
    case kReal32Type:
      return ShortestReal(value.AsReal32());
    case kReal64Type:
      return ShortestReal(value.AsReal64());
    case kStringType:
      return std::string("\"") + value.uString.CString() + "\"";
    case kColorType:
      // Padded to six digits, so 255 prints as &c0000FF.
      return Format("&c%06" PRIX32, static_cast<uint32_t>(value.uSInt32));
    default:
      return Format("%" PRId32, value.uSInt32);
  }
}

std::string TypeTag(const TacAddr& operand) {
  uint8_t mainType = operand.mType.GetMainType();
  // The bound is checked before indexing, so a main type past the table prints as "type" and its
  // code.
  return mainType < kQtyTypeTags ? kTypeTags[mainType] : "type" + std::to_string(mainType);
}

// A temporary outside every routine is named by its eight hexadecimal digits alone.
bool IsBareTemporaryName(const char* name) {
  int digits = 0;
  for (; name[digits] != 0; ++digits) {
    char c = name[digits];
    // The cast is needed because isdigit is undefined for a negative char. Lower-case hex digits
    // are refused: "0012ABCF" counts as bare, "0012abcf" does not.
    if (!std::isdigit(static_cast<unsigned char>(c)) && !(c >= 'A' && c <= 'F')) return false;
  }
  return digits == 8;
}

std::string VariableText(const TacAddr& operand) {
  const char* name = operand.GetName().CString();
  // Temporaries with any other name fall through and print with their storage class, like
  // variables.
  if (operand.IsTemporary() && IsBareTemporaryName(name)) return std::string("t:") + name;
  static const char kClassLetters[] = {'g', 's', 'o'};
  uint8_t storage = operand.GetStorageClass();
  // Storage codes 0, 1 and 2 index the letters g, s and o; a higher code prints as its number,
  // such as "5:name".
  std::string prefix = storage < sizeof kClassLetters ? std::string(1, kClassLetters[storage])
                                                      : std::to_string(storage);
  return prefix + ":" + name;
}

// Places count 0 for opA, 1 for opB and 2 for the result. A Label holds its number in opA, while
// jumps and TryHandler hold theirs in the result.
bool IsLabelPlace(uint8_t op, int place) {
  switch (op) {
    case Label:
      return place == 0;
    case Jump:
    case IfEQI:
    case IfNEI:
    case IfLTI:
    case IfLTU:
    case TryHandler:
      return place == 2;
    default:
      return false;
  }
}

std::string PlaceText(uint8_t op, int place, const TacAddr* operand) {
  // The null and nilTacAddr tests come before IsConstant, so a TryHandler with an empty result
  // prints "-" and a null pointer is not followed. Only constants become "L12"; a variable in a
  // label place prints as usual.
  if (operand != nilTacAddr && operand != nullptr && operand->IsConstant() && IsLabelPlace(op, place)) {
    return Format("L%" PRId32, operand->GetValue().uSInt32);
  }
  return PrintOperand(operand);
}

}  // namespace

std::string PrintOperand(const TacAddr* operand) {
  if (operand == nullptr) return "<null>";
  // The empty operand is known by its address, so this has to precede the questions about its
  // contents.
  if (operand == nilTacAddr) return "-";
  if (!operand->IsConstant()) return VariableText(*operand);
  // Nil has no value worth printing, so the tag stands alone.
  if (operand->mType.GetMainType() == kNilType) return "nil";
  return TypeTag(*operand) + " " + ConstantText(*operand);
}

std::string PrintTacLine(const TacLine& line) {
  // An operation number outside the name table still prints, as "op" and the number.
  std::string text = line.op < kQtyTacOps ? TacOpName(line.op) : "op" + std::to_string(line.op);
  return text + " " + PlaceText(line.op, 0, line.opA) + ", " + PlaceText(line.op, 1, line.opB) + " -> " +
         PlaceText(line.op, 2, line.result);
}

// An empty list gives an empty string.
std::string PrintCodeList(const CodeList& code) {
  std::string text;
  for (const TacLine* line = code.Head(); line != nullptr; line = line->next) {
    text += PrintTacLine(*line);
    text += '\n';
  }
  return text;
}
