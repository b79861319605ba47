// Resolving a joined unit into the program's code block, globals block and
// literal strings. A name the link cannot find is reported; its calls and
// addresses then lead to the unresolved-routine stub and its data to a
// zeroed slot of the globals block, so the program runs until it reaches
// the missing piece.
#include "engine/ScriptLinker.h"

#include <utility>

#include "codegen/CodeGenerator.h"
#include "engine/EngineAssert.h"
#include "engine/UnresolvedRoutineStub.h"

namespace {

// The file and line numbers the link's reports have always carried.
constexpr char kReportFile[] = "QVScriptLinker";
constexpr int32_t kMissingCallLine = 73;
constexpr int32_t kLibraryAddressLine = 126;
constexpr int32_t kMissingRoutineLine = 139;
constexpr int32_t kMissingDataLine = 145;

void ReportLinkProblem(const QUORstring& message, int32_t line) {
  QUORstring text = QUORstring("failed assertion: \r") + message;
  ReportAssertion(text.CString(), kReportFile, line);
}

// Generated code stores addresses in 32-bit words, so the cast keeps only the low 32 bits;
// pointers given here must fit in them.
uint32_t AddressWord(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

ScriptLinker::~ScriptLinker() = default;

uint32_t ScriptLinker::CodeStart() const { return AddressWord(mCode->Bytes()); }
uint32_t ScriptLinker::GlobalsStart() const { return AddressWord(mGlobals->Bytes()); }

uint32_t ScriptLinker::GetEntryPoint() const {
  uint32_t entrypointOffset = 0;
  if (!ENGINE_ASSERT(mEntrypoints.GetEntry(QUORstring(kMainBodyFunctionName), &entrypointOffset)) ||
      !ENGINE_ASSERT(mCode))
    return 0;
  return CodeStart() + entrypointOffset;
}

// The order matters. PlaceGlobals replaces the globals block, so data addresses can only be taken
// after it, and the code block is sealed last because the calls, the words and AfterLink may still
// write to it. A missing name alone does not set mLinkFailed here.
void ScriptLinker::LinkUnit() {
  if (!MakeCodeBlock()) {
    mLinkFailed = true;
    return;
  }
  mGlobals = mSrc->NewPlainStorage();
  AfterBlocks();
  ResolveCalls();
  if (mLinkFailed) return;
  PlaceGlobals();
  ApplyLinkItems();
  if (mLinkFailed) return;
  AfterLink();
  if (!ENGINE_ASSERT(mCode->Seal(mRoutines))) mLinkFailed = true;
}

bool ScriptLinker::MakeCodeBlock() {
  if (!ENGINE_ASSERT(mOneCode)) return false;
  mCode = SmartRef<CodeBlockStorage>(new CodeBlockStorage(mOneCode->IsBigEndian()));
  mCode->SetCapacity(mOneCode->Length());
  mCode->AppendBytes(mOneCode->Bytes(), mOneCode->Length());
  return mCode->Bytes() != nullptr && mCode->Length() == mOneCode->Length();
}

namespace {

bool IsAnyCallLinkItem(uint8_t kind) { return IsCallLinkItem(kind) || IsRuntimeCallLinkItem(kind); }

}  // namespace

// The calls are patched now; the later passes pass over them.
void ScriptLinker::ResolveCalls() {
  const SimpleVector<LinkItem>& items = mOneCode->mImports;
  for (uint32_t i = 0; i < items.size(); ++i) {
    if (IsAnyCallLinkItem(items[i].kind)) ResolveCall(items[i]);
  }
}

void ScriptLinker::ResolveCall(const LinkItem& item) {
  uint32_t target = 0;
  // Only a plain call that names no library may reach the program's own routine of that name;
  // others go straight to the delegate.
  if (!IsRuntimeCallLinkItem(item.kind) && item.mSourceLibrary.Length() == 0 &&
      mEntrypoints.GetEntry(item.mName, &target)) {
    PatchCallToOffset(item.offset, target);
    return;
  }
  uint32_t address = ENGINE_ASSERT(mQVSDelegate) ? mQVSDelegate->FindFunction(item.mName) : 0;
  if (address == 0) {
    ReportLinkProblem(item.mName, kMissingCallLine);
    address = UnresolvedRoutineAddress();
    // The sum is the first byte past the 32-bit displacement, which on IA-32 is the return address
    // the call pushes: a displacement at 7 is recorded as 11.
    mCode->AddUnresolvedCall(item.offset + 4, item.mName, item.mSourceLibrary);
  }
  PatchCallToAddress(item, address);
}

void ScriptLinker::PlaceGlobals() {
  uint32_t offset = mGlobals->Length() + mStaticData->Length();
  const SimpleVector<LinkItem>& items = mOneCode->mImports;
  mPlacedOffsets.assign(items.size(), kNotPlaced);
  for (uint32_t i = 0; i < items.size(); ++i) {
    const LinkItem& item = items[i];
    uint32_t known = 0;
    if (IsAnyCallLinkItem(item.kind)) continue;
    // The delegate is asked here only to learn whether the fallback slot is needed, since its room
    // must be reserved before the block's size is fixed; RuntimeDataAddress asks again for the
    // address itself.
    if (IsRuntimeDataLinkItem(item.kind) && FindRuntimeData(item) == 0) mHasUnresolvedDatum = true;
    if (!IsDataLinkItem(item.kind)) continue;
    if (KnownDataOffset(item, known)) {
      mPlacedOffsets[i] = known;
      continue;
    }
    // Equal names may come in different records. Finding the name here gives a global one slot
    // however many items refer to it, and keeps the offset for this record too.
    if (mStaticDataOffsets.GetEntry(item.mName, &known) || mGlobalOffsets.GetEntry(item.mName, &known)) {
      KeepDataOffset(item, known);
      mPlacedOffsets[i] = known;
      continue;
    }
    uint32_t globalSize = 0;
    // An undeclared name gets no offset: its entry stays kNotPlaced, and ApplyLinkItems later
    // calls DataOffset, which reports it and uses the fallback slot.
    if (!ENGINE_ASSERT(mSrc->mGlobals.GetEntry(item.mName, &globalSize))) {
      mHasUnresolvedDatum = true;
      continue;
    }
    // A global of an empty structure needs no alignment.
    if (globalSize != 0 && offset % globalSize != 0) offset = (offset / globalSize + 1) * globalSize;
    // The offset is now a multiple of the global's own size: from 10, a size of 4 moves it to 12
    // and a size of 24 to 24. An empty global takes no room, so the next one may share its offset.
    mGlobalOffsets.SetEntry(item.mName, offset);
    KeepDataOffset(item, offset);
    mPlacedOffsets[i] = offset;
    offset += globalSize;
  }
  if (mHasUnresolvedDatum) {
    // Rounds up to 8: an end at 13 puts the slot at 16 and makes the block 32 bytes long.
    offset = (offset + 7) / 8 * 8;
    mUnresolvedDatumOffset = offset;
    offset += kUnresolvedDatumSize;
  }
  SmartRef<CodeStorage> placed = mSrc->NewPlainStorage();
  placed->SetCapacity(offset);
  placed->AppendBytes(mGlobals->Bytes(), mGlobals->Length());
  placed->AppendBytes(mStaticData->Bytes(), mStaticData->Length());
  placed->SetLength(offset);
  mGlobals = placed;
}

void ScriptLinker::ApplyLinkItems() {
  NameMap<QUORstring> made;
  const SimpleVector<LinkItem>& items = mOneCode->mImports;
  const uint32_t globalsStart = GlobalsStart();
  for (uint32_t i = 0; i < items.size(); ++i) {
    const LinkItem& item = items[i];
    if (IsDataLinkItem(item.kind)) {
      uint32_t placed = mPlacedOffsets[i];
      AddToWord(item, globalsStart + (placed != kNotPlaced ? placed : DataOffset(item)));
    } else if (IsAnyCallLinkItem(item.kind)) {
      continue;
    } else if (IsLiteralLinkItem(item.kind)) {
      AddToWord(item, LiteralAddress(item.mName, made));
    } else if (IsCodeAddressLinkItem(item.kind)) {
      AddToWord(item, CodeAddress(item));
    } else if (IsRuntimeDataLinkItem(item.kind)) {
      AddToWord(item, RuntimeDataAddress(item));
    } else if (item.kind == kLinkAnchor) {
      // Anchors are noted as the loop meets them, so an anchor must come earlier in the list than
      // the items that name it; otherwise their words are left unchanged.
      mPICBaseAnchorMap.SetEntry(item.mName, item.offset);
    } else if (IsAnchoredDataLinkItem(item.kind)) {
      uint32_t anchorOffset = 0;
      if (!ENGINE_ASSERT(mPICBaseAnchorMap.GetEntry(item.mName, &anchorOffset))) continue;
      // The value is the distance from the anchor to the globals block: with code at 0x1000, the
      // anchor at 0x20 and globals at 0x5000 it is 0x3FE0. Unsigned wrap-around covers globals
      // that lie below the code.
      AddToWord(item, globalsStart - (CodeStart() + anchorOffset));
    } else {
      ENGINE_ASSERT(0);
    }
  }
}

uint32_t ScriptLinker::LiteralAddress(const QUORstring& text, NameMap<QUORstring>& made) {
  QUORstring literal;
  if (made.GetEntry(text, &literal)) return AddressWord(literal.Record());
  uint32_t offset = 0;
  if (!ENGINE_ASSERT(mLiterals.GetEntry(text, &offset))) return 0;
  const uint8_t* image = mLiteralData->Bytes() + offset;
  // The image reads as a string record from here on.
  mLiteralData->Write32(offset + 4, AddressWord(image + kLiteralImageHeader));
  literal.SetBytes(image + kLiteralImageHeader + 1, mLiteralData->Read32(offset + 12));
  literal.SetEncoding(mLiteralData->Read32(offset + 16));
  made.SetEntry(text, literal);
  // The code holds only the record's bare address, so this list keeps the string alive once made
  // is gone.
  mLiteralStrings.Append(literal);
  return AddressWord(literal.Record());
}

uint32_t ScriptLinker::CodeAddress(const LinkItem& item) {
  if (item.mSourceLibrary.Length() != 0)
    ReportLinkProblem(QUORstring("A function to another library was found."), kLibraryAddressLine);
  uint32_t offset = 0;
  // Unlike in ResolveCall, the program's own routines are tried even when the item names a
  // library; that is reported but does not end the search.
  if (mEntrypoints.GetEntry(item.mName, &offset)) return CodeStart() + offset;
  uint32_t address = ENGINE_ASSERT(mQVSDelegate) ? mQVSDelegate->FindFunction(item.mName) : 0;
  if (address != 0) return address;
  ReportLinkProblem(QUORstring("The function ") + item.mName + QUORstring(" could not be found."),
                    kMissingRoutineLine);
  return UnresolvedRoutineAddress();
}

uint32_t ScriptLinker::DataOffset(const LinkItem& item) {
  uint32_t offset = 0;
  if (KnownDataOffset(item, offset)) return offset;
  if (mStaticDataOffsets.GetEntry(item.mName, &offset) || mGlobalOffsets.GetEntry(item.mName, &offset)) {
    KeepDataOffset(item, offset);
    return offset;
  }
  ReportLinkProblem(QUORstring("Could not find data: ") + item.mName, kMissingDataLine);
  return mUnresolvedDatumOffset;
}

uint32_t ScriptLinker::FindRuntimeData(const LinkItem& item) {
  return ENGINE_ASSERT(mQVSDelegate) ? mQVSDelegate->FindFunction(item.mName) : 0;
}

uint32_t ScriptLinker::RuntimeDataAddress(const LinkItem& item) {
  uint32_t address = FindRuntimeData(item);
  if (address != 0) return address;
  ReportLinkProblem(QUORstring("Could not find data: ") + item.mName, kMissingDataLine);
  return GlobalsStart() + mUnresolvedDatumOffset;
}

void ScriptLinker::KeepDataOffset(const LinkItem& item, uint32_t offset) {
  // The key is the address of the name's record, not its text, so the items must keep their
  // records while the map is in use. An equal name in another record misses and falls back to the
  // lookup by text.
  mDataOffsetsByName.Set(AddressWord(item.mName.Record()), offset);
}

bool ScriptLinker::KnownDataOffset(const LinkItem& item, uint32_t& offset) const {
  return mDataOffsetsByName.Get(AddressWord(item.mName.Record()), &offset);
}
