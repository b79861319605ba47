// Hand-built compiled units for link tests: routines and static-data blocks
// written byte by byte, with the link items a generator would record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/TryMarker.h"
#include "engine/SmartRef.h"
#include "engine/codestorage.h"

// IA-32 code with its link items and try markers.
class Code {
 public:
  Code& Bytes(std::initializer_list<uint8_t> bytes);
  Code& Word(uint32_t word);
  Code& Item(uint8_t kind, const char* name, const char* library = "");

  // CALL rel32 to a routine by name.
  Code& Call(const char* name, const char* library = "");
  // A call with one or two argument words, the stack kept 16-byte aligned.
  Code& CallWith(const char* name, uint32_t first);
  Code& CallWith(const char* name, uint32_t first, uint32_t second);
  // PUSH of a linked word (a literal's record, a datum's or a routine's
  // address) as a call's only argument.
  Code& CallWithItem(const char* name, uint8_t kind, const char* itemName);
  // CALL whose one argument is the word at [ebp+offset].
  Code& CallWithLocal(const char* name, int8_t offset);
  // INC DWORD [datum], and a call passing the datum's value.
  Code& IncrementDatum(const char* datum);
  Code& CallWithDatum(const char* name, const char* datum);
  // PUSH EBP; MOV EBP,ESP; SUB ESP,8: calls made from here are aligned.
  Code& Enter();
  Code& LeaveReturn();
  // A handler marker whose catch variable lies at [ebp+catchOffset]; the
  // code before it jumps over the handler to Join.
  Code& Handler(int16_t catchOffset);
  Code& JoinHere();

  uint32_t Length() const { return static_cast<uint32_t>(mBytes.size()); }

  struct LinkRef {
    uint8_t kind;
    std::string name;
    std::string library;
    uint32_t offset;
  };
  std::vector<uint8_t> mBytes;
  std::vector<LinkRef> mItems;
  std::vector<uint32_t> mMarkers;

 private:
  uint32_t mSkipField = 0;  // the jump over the handler, patched by JoinHere
};

SmartRef<CompiledUnit> NewIA32Unit();
UnitStorage* AddRoutine(CompiledUnit& unit, const char* name, const Code& code);
DataBlock* AddDataBlock(CompiledUnit& unit, const char* name, const Code& data);

// The unit's routine of that name, or null.
const UnitStorage* RoutineNamed(const CompiledUnit& unit, const char* name);
