// Members of Color values: Red, Green and Blue are read inline as a shift
// and a mask; Hue, Saturation, Value, Cyan, Magenta and Yellow are computed
// by the run time, found through a case-blind map of handlers.
#include "codegen/Intrinsics.h"
#include "engine/EngineAssert.h"
#include "engine/stringmap.h"
#include "engine/utility.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/SemanticsEntryPoints.h"

namespace {

using ColorMemberHandler = void (*)(SemRef& result, SemRef base);

SemRef EmitColorReadCall(SemRef base, int32_t intrinsic, const DataType& resultType) {
  SemRef code = NewSemCode(resultType);
  SemRef color = ConvertOperandToType(base, DataType(kColorType), code);
  code->AddLine(Argument, color->GetAddr(), nilTacAddr, nilTacAddr);
  code->AddLine(CallIntrinsic, GetIntrinsic(intrinsic), nilTacAddr, code->GetAddr());
  return code;
}

template <int32_t intrinsic>
void CompileColorRead(SemRef& result, SemRef base) {
  result = EmitColorReadCall(base, intrinsic, DataType(kReal64Type));
}

struct ColorEntry {
  const char* name;
  ColorMemberHandler handler;
};

const ColorEntry kColorMembers[] = {
    {"Hue", CompileColorRead<kIntrinsicreadColorHue>},
    {"Saturation", CompileColorRead<kIntrinsicreadColorSaturation>},
    {"Value", CompileColorRead<kIntrinsicreadColorValue>},
    {"Cyan", CompileColorRead<kIntrinsicreadColorCyan>},
    {"Magenta", CompileColorRead<kIntrinsicreadColorMagenta>},
    {"Yellow", CompileColorRead<kIntrinsicreadColorYellow>},
};

// Filled on first use and kept for the life of the library.
stringmap<ColorMemberHandler> sColorMethodNames(256);
bool sColorMethodNamesFilled = false;

void FillColorMethodNames() {
  if (sColorMethodNamesFilled) return;
  sColorMethodNamesFilled = true;
  for (const ColorEntry& entry : kColorMembers) sColorMethodNames.SetEntry(QUORstring(entry.name), entry.handler);
}

// The byte of a component: the shift that brings it down, then the mask.
struct Component {
  const char* name;
  int32_t shift;
};
const Component kComponents[] = {{"Red", 16}, {"Green", 8}, {"Blue", 0}};

const Component* ComponentNamed(const QUORstring& name) {
  for (const Component& c : kComponents) {
    if (CStringCompareNoCase(name.CString(), c.name) == 0) return &c;
  }
  return nullptr;
}

}  // namespace

bool IsColorMemberName(const QUORstring& name) {
  FillColorMethodNames();
  ColorMemberHandler handler = nullptr;
  return sColorMethodNames.GetEntry(name, &handler) || ComponentNamed(name) != nullptr;
}

SemRef CompileColorMember(SemRef base, SemRef ident) {
  if (!ENGINE_ASSERT(ident)) return NewSemCode(DataType(kNoType));
  QUORstring identString = ident->toString();
  if (const Component* component = ComponentNamed(identString)) {
    SemRef code = NewSemCode(DataType(kSInt32Type), &ident->mRange);
    TacAddr* r = code->GetAddr();
    TacAddr* c = ConvertOperandToType(base, DataType(kColorType), code)->GetAddr();
    if (component->shift != 0) {
      code->AddLine(ShiftRight, c, Int32Constant(static_cast<uint32_t>(component->shift)), r);
      c = r;
    }
    code->AddLine(BitAnd, c, Int32Constant(255), r);
    return code;
  }
  FillColorMethodNames();
  ColorMemberHandler handler = nullptr;
  if (!ENGINE_ASSERT(sColorMethodNames.GetEntry(identString, &handler)) || !ENGINE_ASSERT(handler)) {
    return NewSemCode(DataType(kNoType));
  }
  SemRef result;
  handler(result, base);
  return result;
}
