// The link body that turns a joined unit into a program in this process's
// memory: the code block, the globals block (static data, then one zeroed
// slot per global) and one engine string per literal, with every link item
// resolved by name: among the program's own routines first, then through
// the delegate, which also gives the run time's own data words and is the
// only place asked for the run-time entries the generators call. The
// byte-level patching is the processor's subclass's.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/CodeBlockStorage.h"
#include "engine/Linker.h"
#include "engine/SimpleVector.h"

// Where routines outside the program are looked up.
class ScriptLinkerDelegate {
 public:
  // The routine's address, or for a run-time data item the data word's;
  // 0 when there is none.
  virtual uint32_t FindFunction(const QUORstring& name) = 0;

 protected:
  ~ScriptLinkerDelegate() = default;
};

// Room for an unresolved datum: as large as any scalar, zeroed.
constexpr uint32_t kUnresolvedDatumSize = 16;

class ScriptLinker : public Linker {
 public:
  ~ScriptLinker() override;

  void SetDelegate(ScriptLinkerDelegate* delegate) { mQVSDelegate = delegate; }

  // The address of the main body "% main" in the code block.
  uint32_t GetEntryPoint() const;
  SmartRef<CodeBlockStorage> GetCode() const { return mCode; }
  SmartRef<CodeStorage> GetGlobals() const { return mGlobals; }
  const SimpleVector<QUORstring>& LiteralStrings() const { return mLiteralStrings; }
  const stringmap<uint32_t>& GlobalOffsets() const { return mGlobalOffsets; }

 protected:
  void LinkUnit() override;
  // After the code block and an empty globals storage are made.
  virtual void AfterBlocks() {}
  // After every link item is applied, before the code block is sealed.
  virtual void AfterLink() {}
  // Makes the call whose displacement lies at `at` reach the code offset.
  virtual void PatchCallToOffset(uint32_t at, uint32_t target) = 0;
  // Makes the call the item names reach an absolute address.
  virtual void PatchCallToAddress(const LinkItem& item, uint32_t address) = 0;
  // Adds to the 32-bit word the item names in the code block.
  virtual void AddToWord(const LinkItem& item, uint32_t value) = 0;

  void ResolveCalls();
  void PlaceGlobals();
  void ApplyLinkItems();

  uint32_t CodeStart() const;
  uint32_t GlobalsStart() const;

  stringmap<uint32_t> mGlobalOffsets;  // global name to offset in the globals block
  SmartRef<CodeStorage> mGlobals;
  SmartRef<CodeBlockStorage> mCode;
  SimpleVector<QUORstring> mLiteralStrings;
  ScriptLinkerDelegate* mQVSDelegate = nullptr;
  stringmap<uint32_t> mPICBaseAnchorMap;  // anchor name to its code offset

 private:
  bool MakeCodeBlock();
  void ResolveCall(const LinkItem& item);
  uint32_t LiteralAddress(const QUORstring& text, NameMap<QUORstring>& made);
  uint32_t CodeAddress(const LinkItem& item);
  uint32_t DataOffset(const LinkItem& item);
  // The run-time data word's address; the unresolved datum's when the
  // delegate has none.
  uint32_t RuntimeDataAddress(const LinkItem& item);
  uint32_t FindRuntimeData(const LinkItem& item);
  // The offset of a datum found for an item, kept by the item's name record:
  // the items of one global share the record, so one name lookup serves all.
  void KeepDataOffset(const LinkItem& item, uint32_t offset);
  bool KnownDataOffset(const LinkItem& item, uint32_t& offset) const;

  PointerMap<uint32_t> mDataOffsetsByName;
  // Per link item of the joined code, the offset PlaceGlobals found for a
  // data item; the rest, and data it could not place, kNotPlaced.
  static constexpr uint32_t kNotPlaced = UINT32_MAX;
  std::vector<uint32_t> mPlacedOffsets;
  // Where data the link could not find goes; none until one is needed.
  bool mHasUnresolvedDatum = false;
  uint32_t mUnresolvedDatumOffset = 0;
};
