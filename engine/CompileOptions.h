// How one compile is to be made: the starting switches that pragmas change,
// the link name of every intrinsic, which code generator runs with which
// option bytes, the caller's Boolean constants, whether the top-level code
// gets the program frame, and who hears of the compile errors.
#pragma once

#include <cstdint>

#include "engine/QUORstring.h"
#include "engine/SimpleVector.h"
#include "engine/SmartRef.h"
#include "engine/codestorage.h"
#include "engine/stringmap.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/PragmaOptions.h"

constexpr uint8_t kCodeTypePowerPC = 0;
constexpr uint8_t kCodeTypeIA32 = 1;

// Places in mIA32Options, in the order of the IA-32 generator's options.
constexpr uint32_t kIA32AlignCallStack = 0;  // ESP 16-byte aligned at every call
constexpr uint32_t kIA32UseSSE2FloatingPointMath = 1;

class ModuleDeclaration;
class SrcContext;

class CompileOptions {
 public:
  CompileOptions();
  virtual ~CompileOptions() = default;
  CompileOptions(const CompileOptions&) = delete;
  CompileOptions& operator=(const CompileOptions&) = delete;

  // The compile driver: the unit of the source's machine code and data, or
  // empty when the source has errors (each went to mErrorListener as it
  // was found). context holds every declaration the program can see,
  // already resolved; it gains the predeclared constants.
  SmartRef<CompiledUnit> Compile(const char* source, const QUORstring& unitName,
                                 ModuleDeclaration* context, bool debugSymbols) const;
  // What mining the source gave: the program's own declarations printed
  // back as source text, and whether the miner could not read them.
  struct MinedText {
    QUORstring declarations;
    bool failed = false;
  };
  // The same, for a caller that has mined the source already.
  SmartRef<CompiledUnit> Compile(const char* source, const QUORstring& unitName, ModuleDeclaration* context,
                                 bool debugSymbols, const MinedText& mined) const;
  // The caller's constants, then TargetBigEndian and TargetLittleEndian, as
  // Public Boolean constants of decls.
  void DefineTargetConstants(ModuleDeclaration* decls, const SrcContext* context) const;

  // Copied into the compile context at the start; pragmas change that copy.
  PragmaOptions mSwitches;
  SimpleVector<QUORstring> mIntrinsicLinkNames;  // by intrinsic number; 0 names none
  uint8_t mCodeType = kCodeTypeIA32;              // whoever makes the record sets it
  uint8_t mPowerPCOptions[4] = {0, 0, 0, 0};
  uint8_t mIA32Options[2] = {0, 0};
  stringmap<uint8_t> mConstants{256};  // case-blind names of predeclared Booleans
  uint8_t mNoProgramFrame = 0;
  CompileErrorListener* mErrorListener = nullptr;  // not owned
};

// The engine's compile of a script: IA-32 code with the intrinsic names of
// the back end, errors to the listener, and calls that keep the stack
// 16-byte aligned, as this platform's calling convention wants.
void ConfigureScriptCompile(CompileOptions& options, CompileErrorListener* listener);
