// CodeGenerator: the processor-independent part of a back end. It walks the
// intermediate code of a compile, hands every line to the emitter of its
// operation, collects the link items of the routine being generated and
// reports generator errors; a derived generator writes the machine code.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_set>

#include "codegen/InterRep.h"
#include "codegen/PointerNumbering.h"
#include "declarations/SymbolTable.h"
#include "engine/EngineAssert.h"
#include "engine/QUORstring.h"
#include "engine/SimpleVector.h"
#include "engine/SmartRef.h"
#include "engine/codestorage.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/SourceRange.h"

// Every scope of a compile, in the order opened; a routine's FunctionEntry
// line gives the position of its scope here.
using ScopeList = OwningVector<SymbolTable>;

// The routine that holds the lines before the first FunctionEntry line.
extern const char* const kMainBodyFunctionName;

// A value's size on the stack: whole words.
inline uint32_t RoundUp4(uint32_t n) { return (n + 3) & ~3u; }

// The class in which an operation on its operands is carried out.
enum ArithmeticClass : uint8_t {
  kSigned32Class = 0,
  kUnsigned32Class = 1,
  kSigned64Class = 2,
  kUnsigned64Class = 3,
  kCurrencyClass = 4,
  kFloatClass = 5,
};

// Per main type, from the one table of type codes: the class its arithmetic
// is carried out in and whether it is held in 64 bits. Asked of most
// operands of most lines, so read from a table.
struct MainTypeClass {
  ArithmeticClass arithmetic;
  bool is64Bit;
};
namespace main_type_class {
using namespace datatype_detail;
constexpr MainTypeClass FromRow(MainType type, uint32_t size, uint8_t flags) {
  bool integer = (flags & kInt) != 0;
  ArithmeticClass arithmetic = (flags & kSgn) != 0 ? kSigned32Class : kUnsigned32Class;
  if ((flags & kFlt) != 0) {
    arithmetic = kFloatClass;
  } else if (type == kCurrencyType) {
    arithmetic = kCurrencyClass;
  } else if (integer && size > 4) {
    arithmetic = (flags & kSgn) != 0 ? kSigned64Class : kUnsigned64Class;
  }
  return MainTypeClass{arithmetic, type == kCurrencyType || (integer && size == 8)};
}
inline constexpr MainTypeClass kRows[kQtyMainTypes] = {
#define QUOR_TYPE(code, constant, printed, size, flags, ...) FromRow(constant, size, flags),
#include "declarations/TypeCodes.def"
};
}  // namespace main_type_class
// A code past the table has no flags: unsigned 32-bit, as its queries answer.
inline MainTypeClass ClassOfMainType(MainType type) {
  return type < kQtyMainTypes ? main_type_class::kRows[type] : MainTypeClass{kUnsigned32Class, false};
}

constexpr int32_t kMaxCachedTacAddrs = 64;

// What one machine register holds: the operands whose current value it has.
// A list counts at most 63 operands; a further one is written to the last
// place without being counted, so it is simply not found again. The
// generators ask on every operand, so the list operations are inline, and a
// copy takes the counted operands only.
class RegisterInfo {
 public:
  RegisterInfo() = default;
  RegisterInfo(const RegisterInfo& other) { *this = other; }
  RegisterInfo& operator=(const RegisterInfo& other) {
    mUsed = other.mUsed;
    mStamp = other.mStamp;
    mRecordedTacAddrs = other.mRecordedTacAddrs;
    mHeldBits = other.mHeldBits;
    CopyEntries(other.mTacAddrs, mRecordedTacAddrs);
    return *this;
  }

  void RecordTacAddr(const TacAddr* addr) {
    ENGINE_ASSERT(mRecordedTacAddrs < kMaxCachedTacAddrs);
    mTacAddrs[mRecordedTacAddrs] = addr;
    ++mRecordedTacAddrs;
    mHeldBits |= BitOf(addr);
    mUsed = 1;
    if (mRecordedTacAddrs == kMaxCachedTacAddrs) --mRecordedTacAddrs;
  }
  bool HasTacAddr(const TacAddr* addr) const {
    if ((mHeldBits & BitOf(addr)) == 0) return false;
    for (int32_t i = 0; i < mRecordedTacAddrs; ++i)
      if (mTacAddrs[i] == addr) return true;
    return false;
  }
  // Its bit may stay: a bit only lets the search look at the list.
  void ForgetTacAddr(const TacAddr* addr) {
    if ((mHeldBits & BitOf(addr)) == 0) return;
    for (int32_t i = 0; i < mRecordedTacAddrs; ++i) {
      if (mTacAddrs[i] == addr) {
        mTacAddrs[i] = mTacAddrs[--mRecordedTacAddrs];
        return;
      }
    }
  }
  const TacAddr* GetTacAddr(int32_t index) const {
    if (!ENGINE_ASSERT(index >= 0 and index < mRecordedTacAddrs)) return nullptr;
    return mTacAddrs[index];
  }
  void ForgetAll() {
    mRecordedTacAddrs = 0;
    mHeldBits = 0;
  }

  uint8_t mUsed = 0;    // written in the current routine
  int32_t mStamp = 0;   // use clock at the last hit
  const TacAddr* mTacAddrs[kMaxCachedTacAddrs] = {};
  int32_t mRecordedTacAddrs = 0;

 private:
  // One of 32 bits picked by the operand's address; a register is searched
  // only when its bits hold the operand's, as most registers hold none of
  // the operands asked about.
  static uint32_t BitOf(const TacAddr* addr) {
    return 1u << ((static_cast<uint32_t>(reinterpret_cast<uintptr_t>(addr)) * 0x9E3779B1u) >> 27);
  }
  uint32_t mHeldBits = 0;  // the bits of every operand recorded since the list was last emptied

  // Most lists hold a few operands, and the label states copy eight lists
  // at every jump: short ones by hand, not by a library call.
  void CopyEntries(const TacAddr* const* from, int32_t count) {
    switch (count) {
      case 3:
        mTacAddrs[2] = from[2];
        [[fallthrough]];
      case 2:
        mTacAddrs[1] = from[1];
        [[fallthrough]];
      case 1:
        mTacAddrs[0] = from[0];
        [[fallthrough]];
      case 0:
        return;
      default:
        std::memcpy(mTacAddrs, from, sizeof(*from) * static_cast<uint32_t>(count));
    }
  }
};

class CodeGenerator {
 public:
  static constexpr uint32_t kMaxLinkItems = 32768;

  CodeGenerator();
  CodeGenerator(const CodeGenerator&) = delete;
  CodeGenerator& operator=(const CodeGenerator&) = delete;
  virtual ~CodeGenerator();

  // Generates the whole code list into a new unit; null when generation
  // was stopped by an error or by the delegate.
  SmartRef<CompiledUnit> Generate(const QUORstring& unitName, const CodeList* source,
                                  const SmartRef<ScopeList>& symbols);
  void GenerateLine(const TacLine& line);

  // Derived generators call the base part first.
  virtual void BeginFunction(const QUORstring& name);
  virtual void EndFunction();
  virtual uint8_t ProcessorFamily() const = 0;
  virtual uint32_t CodeBufferLength() const = 0;
  virtual void BeginLine(const TacLine& line);
  virtual void EndLine(const TacLine& line);

#define TAC_OP(number, name) virtual void Generate##name(const TacLine& line) = 0;
#include "codegen/TacOps.def"

  CompileErrorListener* mDelegate = nullptr;

 protected:
  void ReportError(uint8_t code);
  void ReportErrorWithArgs(uint8_t code, const SimpleVector<QUORstring>& arguments);

  // Records a link item at CodeBufferLength() + offset (offset may be
  // negative, for a field already written); past the limit error 121.
  void AddImport(uint8_t kind, const QUORstring& name, const QUORstring& library, int32_t offset) {
    AddLinkItemAt(kind, name, library, CodeBufferLength() + static_cast<uint32_t>(offset));
  }
  void AddLocalImport(uint8_t kind, const QUORstring& name, int32_t offset) {
    AddImport(kind, name, QUORstring(), offset);
  }
  // The same at a code offset the caller knows: a generator that has its
  // length at hand saves the virtual call on every global it names.
  // Inline: the generators record a link item for every global they name.
  void AddLinkItemAt(uint8_t kind, const QUORstring& name, const QUORstring& library, uint32_t at) {
    if (mLinkItems.size() >= kMaxLinkItems) {
      ReportError(121);
      return;
    }
    LinkItem& item = mLinkItems.AppendSlot();
    item.kind = kind;
    item.mName = name;
    item.mSourceLibrary = library;
    item.offset = at;
  }
  void MoveImportsTo(UnitStorage* targetFunc);
  // The first count link items moved by delta (the rest are already in place).
  void OffsetImports(uint32_t delta, uint32_t count = UINT32_MAX);
  uint32_t LinkItemCount() const { return mLinkItems.size(); }
  // Enters a global the code refers to in the unit's table of globals,
  // with its size; a unit refers to few globals again and again.
  // Inline for a script global already noted, which carries the unit's mark.
  void NoteGlobal(const TacAddr* global) {
    if (global->IsTemporary() || global->mNote.pass != mUnitPass) NoteNewGlobal(global);
  }

  // The scope table a FunctionEntry line names by its index in mSymbols;
  // null when the routine has none.
  SymbolTable* EntryScope(const TacLine& line) const;

  // A CallByName line of one of the engine's own routines, which the link
  // finds in the run time only.
  static bool CallsRuntimeEntry(const TacLine& line);
  static bool IsFloatOperation(const TacLine& line);
  static bool Is64BitOperand(const TacAddr* addr) {
    return ENGINE_ASSERT(addr) && ClassOfMainType(addr->mType.GetMainType()).is64Bit;
  }
  static bool Is64BitOperation(const TacLine& line) {
    return Is64BitOperand(line.opA) || Is64BitOperand(line.opB) || Is64BitOperand(line.result);
  }
  static bool IsStructureOperand(const TacAddr* addr) {
    return ENGINE_ASSERT(addr) && addr->mType.GetMainType() == kStructureType;
  }
  static bool IsStructureOperation(const TacLine& line) {
    return IsStructureOperand(line.opA) || IsStructureOperand(line.opB) || IsStructureOperand(line.result);
  }
  static ArithmeticClass ClassifyType(const DataType& type) { return ClassOfMainType(type.GetMainType()).arithmetic; }
  // The class of opA with opB; mixed signedness is signed, any other
  // mixture is reported and answered with opA's class. An empty opB takes
  // opA's class. Inline: nearly every line has operands of one main type,
  // whose class follows from it alone.
  static ArithmeticClass CheckTypesMatch(const TacLine& line) {
    ArithmeticClass a = ClassifyType(line.opA->mType);
    if (line.opB == nilTacAddr || line.opB->mType.GetMainType() == line.opA->mType.GetMainType()) return a;
    return CheckMixedTypes(line, a);
  }
  // opB of another main type than opA, whose class is a.
  static ArithmeticClass CheckMixedTypes(const TacLine& line, ArithmeticClass a);

  const CodeList* mSource = nullptr;
  SmartRef<ScopeList> mSymbols;
  SmartRef<CompiledUnit> mCode;
  UnitStorage* mFunc = nullptr;
  uint32_t mSourceLine = 0;  // of the line being generated, for reports
  SimpleVector<QUORstring> mIntrinsicLinkNames;
  bool mStopGeneration = false;
  std::unordered_set<std::string> mMadeDataBlocks;  // names of the blocks made for the unit

 private:
  void DispatchLine(const TacLine& line);
  void DropOpenFunction();
  void NoteNewGlobal(const TacAddr* global);

  SimpleVector<LinkItem> mLinkItems;  // of the current routine
  uint32_t mLineEntriesHint = 0;      // line index entries of the last routine
  PointerNumbering mNotedGlobals;     // the unit's temporaries among them
  uint32_t mUnitPass = NewOperandPass();  // the unit's mark in the notes of its other globals
};
