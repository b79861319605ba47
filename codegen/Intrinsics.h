// The intrinsic table: the numbers by which generated code reaches the
// run-time entries, their link names and one shared operand per number.
#pragma once

#include <cstdint>

#include "engine/QUORstring.h"
#include "engine/SimpleVector.h"

class TacAddr;

enum IntrinsicID : int32_t {
  kNoIntrinsic = 0,
#define INTRINSIC(number, linkName) kIntrinsic##linkName = number,
#include "codegen/Intrinsics.def"
  kQtyIntrinsics
};
static_assert(kQtyIntrinsics == 140, "the intrinsic numbering is an interface");

// The run time's stack limit word, which routine entries compare the stack
// pointer with before they call RuntimeCheckStack.
constexpr char kStackLimitLinkName[] = "RuntimeStackLimit";
// The words a loop pass tests before it calls the yield entry: the
// platform's cell of its tick count (null: call the entry), and the tick
// when the host last had time.
constexpr char kTickCountCellLinkName[] = "RuntimeTickCountCell";
constexpr char kLastYieldTickLinkName[] = "RuntimeLastYieldTick";

// The run time's function table of one-dimensional arrays of an element
// kind, whose address inline element accesses compare an array's table
// with.
QUORstring ArrayTableLinkName(int32_t kind);

// The Int32 constant operand of an intrinsic number, made on first request
// and shared by every compilation; it belongs to no operand pool.
TacAddr* GetIntrinsic(int32_t intrinsicEnum);

// The library operand of a call by name of one of the engine's own routines
// (Print, Input, the built-in exceptions' lookups). Its text is empty; the
// generators make the call a run-time call, so that a script routine of the
// same link name cannot take it over. Shared like the intrinsic operands.
TacAddr* RuntimeLibraryOperand();

// The entries that take a variable number of arguments.
bool IsArrayCreationIntrinsic(int32_t intrinsicEnum);

// The link names indexed by number (entry 0 empty), built on first call.
const SimpleVector<QUORstring>& InitIntrinsicNames();
