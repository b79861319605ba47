// Building the hand-written units of the link tests.
#include "LinkTestUnits.h"

namespace {

// Both routines and data blocks are filled here. The item offsets were counted from the start of
// the Code, so they fit only if the storage is still empty when its bytes are appended.
template <class Storage>
void Fill(Storage& storage, const Code& code) {
  storage.AppendBytes(code.mBytes.data(), code.Length());
  for (const Code::LinkRef& item : code.mItems)
    storage.AddImport(item.kind, QUORstring(item.name.c_str()), QUORstring(item.library.c_str()),
                      item.offset);
}

}  // namespace

Code& Code::Bytes(std::initializer_list<uint8_t> bytes) {
  mBytes.insert(mBytes.end(), bytes);
  return *this;
}

Code& Code::Word(uint32_t word) {
  for (int i = 0; i < 4; ++i) mBytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
  return *this;
}

Code& Code::Item(uint8_t kind, const char* name, const char* library) {
  // Length() is taken before the placeholder word goes in, so the offset names the field itself.
  // After Call on an empty Code the 0xE8 is at 0, the item's offset is 1 and the length is 5.
  mItems.push_back(LinkRef{kind, name, library, Length()});
  return Word(0);
}

Code& Code::Call(const char* name, const char* library) {
  Bytes({0xE8});
  return Item(kLinkCallByName, name, library);
}

Code& Code::CallWith(const char* name, uint32_t first) {
  Bytes({0x83, 0xEC, 0x0C, 0x68}).Word(first);  // sub esp,12; push imm32
  return Call(name).Bytes({0x83, 0xC4, 0x10});  // add esp,16
}

// The second argument is pushed first, so the first lies at the lower address as cdecl expects.
// Eight bytes of padding and two pushes make the 16 that the closing ADD takes back.
Code& Code::CallWith(const char* name, uint32_t first, uint32_t second) {
  Bytes({0x83, 0xEC, 0x08, 0x68}).Word(second).Bytes({0x68}).Word(first);
  return Call(name).Bytes({0x83, 0xC4, 0x10});
}

Code& Code::CallWithItem(const char* name, uint8_t kind, const char* itemName) {
  Bytes({0x83, 0xEC, 0x0C, 0x68}).Item(kind, itemName);
  return Call(name).Bytes({0x83, 0xC4, 0x10});
}

Code& Code::CallWithLocal(const char* name, int8_t offset) {
  Bytes({0x83, 0xEC, 0x0C, 0xFF, 0x75, static_cast<uint8_t>(offset)});  // push [ebp+offset]
  return Call(name).Bytes({0x83, 0xC4, 0x10});
}

Code& Code::IncrementDatum(const char* datum) {
  Bytes({0xFF, 0x05});  // inc dword [abs32]
  return Item(kLinkDataAddress, datum);
}

Code& Code::CallWithDatum(const char* name, const char* datum) {
  Bytes({0x83, 0xEC, 0x0C, 0xFF, 0x35}).Item(kLinkDataAddress, datum);  // push [abs32]
  return Call(name).Bytes({0x83, 0xC4, 0x10});
}

Code& Code::Enter() { return Bytes({0x55, 0x89, 0xE5, 0x83, 0xEC, 0x08}); }

Code& Code::LeaveReturn() { return Bytes({0xC9, 0xC3}); }

// Emits a jump with an unfilled displacement, then the marker. The 8 counts the bytes after that
// word: the marker constant, two zeros and the catch offset. One skip field is kept, so JoinHere
// must come before the next Handler.
Code& Code::Handler(int16_t catchOffset) {
  Bytes({0xE9});
  mSkipField = Length();
  Word(0);
  mMarkers.push_back(Length());
  Bytes({kTryMarkerJumpNear}).Word(8).Word(kTryHandlerMarker);
  Bytes({0, 0, static_cast<uint8_t>(catchOffset), static_cast<uint8_t>(catchOffset >> 8)});
  return *this;
}

Code& Code::JoinHere() {
  // The displacement counts from the end of the four-byte field. With the field at 17 and the join
  // at 48, rel is 48 - 21 = 27: 13 marker bytes and a 14-byte handler call.
  uint32_t rel = Length() - (mSkipField + 4);
  for (int i = 0; i < 4; ++i) mBytes[mSkipField + i] = static_cast<uint8_t>(rel >> (8 * i));
  return *this;
}

SmartRef<CompiledUnit> NewIA32Unit() {
  SmartRef<CompiledUnit> unit(new CompiledUnit);
  unit->mProcessorFamily = CompiledUnit::kIA32Family;
  return unit;
}

// Routines are appended in call order, and the linker places them in that order, so a test that
// expects fixed offsets depends on the order of its AddRoutine calls.
UnitStorage* AddRoutine(CompiledUnit& unit, const char* name, const Code& code) {
  UnitStorage* routine = unit.NewStorage();
  routine->mName = QUORstring(name);
  Fill(*routine, code);
  for (uint32_t marker : code.mMarkers) routine->mTryMarkers.Append(marker);
  unit.mStorages.Append(routine);
  return routine;
}

DataBlock* AddDataBlock(CompiledUnit& unit, const char* name, const Code& data) {
  DataBlock* block = unit.NewDataStorage();
  block->mName = QUORstring(name);
  Fill(*block, data);
  unit.mDataBlocks.Append(block);
  return block;
}

const UnitStorage* RoutineNamed(const CompiledUnit& unit, const char* name) {
  for (uint32_t i = 0; i < unit.mStorages.size(); ++i)
    if (unit.mStorages[i]->mName.Compare(QUORstring(name)) == 0) return unit.mStorages[i];
  return nullptr;
}
