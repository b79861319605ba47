// The call thunk: cdecl argument words in, EAX / EDX:EAX / ST0 out, the
// frame chain ending at 0 and the recorded stack bound.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "codegen/TryMarker.h"
#include "engine/GeneratedCodeCall.h"
#include "execmem/SealedCode.h"

namespace {

// push ebp; mov ebp, esp; mov eax, [ebp+8]; add eax, [ebp+12]; leave; ret
const std::initializer_list<uint8_t> kAddTwoWords = {
    0x55, 0x89, 0xE5, 0x8B, 0x45, 0x08, 0x03, 0x45, 0x0C, 0xC9, 0xC3};
// mov eax, [esp+4]; mov edx, [esp+8]; add eax, [esp+12]; adc edx, [esp+16]; ret
const std::initializer_list<uint8_t> kAddTwoInt64 = {
    0x8B, 0x44, 0x24, 0x04, 0x8B, 0x54, 0x24, 0x08,
    0x03, 0x44, 0x24, 0x0C, 0x13, 0x54, 0x24, 0x10, 0xC3};
// fld qword [esp+4]; fadd qword [esp+12]; ret
const std::initializer_list<uint8_t> kAddTwoDoubles = {
    0xDD, 0x44, 0x24, 0x04, 0xDC, 0x44, 0x24, 0x0C, 0xC3};
// fld dword [esp+4]; ret
const std::initializer_list<uint8_t> kReturnSingle = {0xD9, 0x44, 0x24, 0x04, 0xC3};
// mov eax, [esp+28]; ret  (the seventh argument word)
const std::initializer_list<uint8_t> kSeventhWord = {0x8B, 0x44, 0x24, 0x1C, 0xC3};
// push ebp; mov ebp, esp; mov eax, [ebp]; leave; ret  (the saved EBP)
const std::initializer_list<uint8_t> kSavedFramePointer = {
    0x55, 0x89, 0xE5, 0x8B, 0x45, 0x00, 0xC9, 0xC3};
// mov eax, esp; ret
const std::initializer_list<uint8_t> kStackPointer = {0x89, 0xE0, 0xC3};
// push ebp; mov ebp, esp; sub esp, 8; call [ebp+8]; leave; ret
// (calls the C function in its first argument with an aligned stack)
const std::initializer_list<uint8_t> kCallFirstArgument = {
    0x55, 0x89, 0xE5, 0x83, 0xEC, 0x08, 0xFF, 0x55, 0x08, 0xC9, 0xC3};
// xor ebx, ebx; xor esi, esi; xor edi, edi; mov eax, [esp+4]; ret 8
// (a callee that pops its own arguments and keeps no register)
const std::initializer_list<uint8_t> kCalleePopsAndTrashes = {
    0x31, 0xDB, 0x31, 0xF6, 0x31, 0xFF, 0x8B, 0x44, 0x24, 0x04, 0xC2, 0x08, 0x00};

TEST(GeneratedCodeCall, PassesWordsAndReturnsEax) {
  ExecutableMemory code = SealedCode(kAddTwoWords);
  EXPECT_EQ(GeneratedCallArguments().Word(40).Word(2).Call(code.Bytes()), 42u);
  EXPECT_EQ(GeneratedCallArguments().Word(0xFFFFFFFF).Word(1).Call(code.Bytes()), 0u);

  ExecutableMemory seventh = SealedCode(kSeventhWord);
  GeneratedCallArguments args;
  for (uint32_t i = 1; i <= 7; ++i) args.Word(i * 11);
  EXPECT_EQ(args.Call(seventh.Bytes()), 77u);
}

TEST(GeneratedCodeCall, PassesInt64LowWordFirstAndReturnsEdxEax) {
  ExecutableMemory code = SealedCode(kAddTwoInt64);
  EXPECT_EQ(GeneratedCallArguments().Int64(0x00000001FFFFFFFFull).Int64(1).Call64(code.Bytes()),
            0x0000000200000000ull);
  EXPECT_EQ(GeneratedCallArguments()
                .Int64(static_cast<uint64_t>(-5))
                .Int64(0x123456789ull)
                .Call64(code.Bytes()),
            0x123456789ull - 5);
}

TEST(GeneratedCodeCall, ReturnsDoubleAndSingleInSt0) {
  ExecutableMemory doubles = SealedCode(kAddTwoDoubles);
  EXPECT_EQ(GeneratedCallArguments().Double(1.25).Double(2.5).CallDouble(doubles.Bytes()), 3.75);
  ExecutableMemory single = SealedCode(kReturnSingle);
  EXPECT_EQ(GeneratedCallArguments().Single(0.1f).CallDouble(single.Bytes()),
            static_cast<double>(0.1f));
}

TEST(GeneratedCodeCall, FrameChainEndsAtZero) {
  ExecutableMemory code = SealedCode(kSavedFramePointer);
  EXPECT_EQ(CallGeneratedCode(code.Bytes(), nullptr, 0), 0u);
}

TEST(GeneratedCodeCall, StackIsSixteenByteAlignedAtTheCallForAnyArgumentCount) {
  ExecutableMemory code = SealedCode(kStackPointer);
  GeneratedCallArguments args;
  for (int count = 0; count <= 9; ++count) {
    const uint32_t espAtEntry = args.Call(code.Bytes());
    EXPECT_EQ((espAtEntry + 4) % 16, 0u) << count << " arguments";
    args.Word(static_cast<uint32_t>(count));
  }
}

TEST(GeneratedCodeCall, SurvivesCalleesThatPopArgumentsAndTrashRegisters) {
  ExecutableMemory code = SealedCode(kCalleePopsAndTrashes);
  uint32_t sum = 0;
  for (uint32_t i = 1; i <= 4; ++i)
    sum += GeneratedCallArguments().Word(i).Word(99).Call(code.Bytes());
  EXPECT_EQ(sum, 10u);
}

// What a C++ function called from generated code sees of the thunk's state.
struct Sighting {
  uintptr_t bound = 0;
  uintptr_t callerFrame = 0;      // the generated routine's EBP
  uintptr_t callerSavedFrame = 1; // what that frame saved
  uintptr_t ownFrame = 0;
};
Sighting gOuter, gInner, gOuterAfterNested;
const uint8_t* gNestedCode = nullptr;

Sighting Sight(void* ownFrame) {
  Sighting s;
  s.bound = GeneratedCodeStackBound();
  s.ownFrame = reinterpret_cast<uintptr_t>(ownFrame);
  s.callerFrame = *reinterpret_cast<uintptr_t*>(s.ownFrame);
  s.callerSavedFrame = *reinterpret_cast<uintptr_t*>(s.callerFrame);
  return s;
}

extern "C" __attribute__((noinline)) uint32_t SightInner() {
  gInner = Sight(__builtin_frame_address(0));
  return 0;
}

extern "C" __attribute__((noinline)) uint32_t SightOuterAndNest() {
  gOuter = Sight(__builtin_frame_address(0));
  GeneratedCallArguments().Pointer(reinterpret_cast<const void*>(&SightInner)).Call(gNestedCode);
  gOuterAfterNested = Sight(__builtin_frame_address(0));
  return 0;
}

TEST(GeneratedCodeCall, RecordsTheStackBoundPerCallAndRestoresItAfterNestedCalls) {
  ExecutableMemory code = SealedCode(kCallFirstArgument);
  gNestedCode = code.Bytes();
  EXPECT_EQ(GeneratedCodeStackBound(), 0u);
  GeneratedCallArguments().Pointer(reinterpret_cast<const void*>(&SightOuterAndNest))
      .Call(code.Bytes());
  EXPECT_EQ(GeneratedCodeStackBound(), 0u);

  for (const Sighting* s : {&gOuter, &gInner}) {
    EXPECT_NE(s->bound, 0u);
    EXPECT_EQ(s->bound % 16, 0u);
    // The generated routine's frame lies just below the bound (its return
    // address and saved EBP), and its saved EBP ends the chain.
    EXPECT_EQ(s->callerFrame, s->bound - 8);
    EXPECT_EQ(s->callerSavedFrame, 0u);
    EXPECT_LT(s->ownFrame, s->bound);
  }
  EXPECT_LT(gInner.bound, gOuter.ownFrame);
  EXPECT_EQ(gOuterAfterNested.bound, gOuter.bound);
}

// The return point of the thunk's call is a handler record (no catch
// variable); a return into the handler code behind it ends the call as a
// normal return does.
TEST(GeneratedCodeCall, ReturnPointCarriesTheRunnersHandler) {
  const GeneratedCodeThunkExtent thunk = GeneratedCodeCallThunkExtent();
  ASSERT_LT(thunk.markerOffset + sizeof(TryMarker), thunk.size);
  TryMarker marker;
  std::memcpy(&marker, static_cast<const uint8_t*>(thunk.start) + thunk.markerOffset, sizeof marker);
  EXPECT_EQ(marker.jump, kTryMarkerJumpNear);
  EXPECT_EQ(marker.jumpTarget, 8u) << "normal flow lands on the handler code";
  EXPECT_EQ(marker.kind, kTryHandlerMarker);
  EXPECT_EQ(marker.catchOffset, 0);

  // push ebp; mov ebp, esp; mov eax, [ebp+8]; mov [ebp+4], eax; mov eax, 42;
  // leave; ret  (returns into the address in its first argument)
  ExecutableMemory code = SealedCode({0x55, 0x89, 0xE5, 0x8B, 0x45, 0x08, 0x89, 0x45, 0x04, 0xB8,
                                      0x2A, 0x00, 0x00, 0x00, 0xC9, 0xC3});
  const uint8_t* handler =
      static_cast<const uint8_t*>(thunk.start) + thunk.markerOffset + sizeof(TryMarker);
  EXPECT_EQ(GeneratedCallArguments().Pointer(handler).Call(code.Bytes()), 42u);
  EXPECT_EQ(GeneratedCodeStackBound(), 0u);
}

}  // namespace
