// The generic first half of linking a compiled unit: the compiler-made
// routines "% initialize" and "% finalize", then all routines joined into
// one code image, all static-data blocks into one data image and every
// string literal the link items name into one image of string records,
// with where each thing was put recorded by name. A subclass's link body
// turns these images into a program.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/CodeBlockStorage.h"
#include "engine/QUORstring.h"
#include "engine/SmartRef.h"
#include "engine/codestorage.h"
#include "engine/stringmap.h"

// The layout of one literal's image in the literal data: a string record
// whose buffer follows its five words.
constexpr uint32_t kLiteralImageHeader = 20;
constexpr uint32_t kLiteralImageAlignment = 4;

class Linker {
 public:
  Linker();
  Linker(const Linker&) = delete;
  Linker& operator=(const Linker&) = delete;
  virtual ~Linker();

  // Links the unit (which must hold one) once; it gains the two
  // compiler-made routines.
  void Link(const SmartRef<CompiledUnit>& unit);
  // Set when the link yields no program.
  bool LinkFailed() const { return mLinkFailed; }

  const UnitStorage* OneCode() const { return mOneCode; }
  const stringmap<uint32_t>& Entrypoints() const { return mEntrypoints; }
  const SmartRef<CodeStorage>& LiteralData() const { return mLiteralData; }
  const stringmap<uint32_t>& Literals() const { return mLiterals; }
  const DataBlock* StaticData() const { return mStaticData; }
  const stringmap<uint32_t>& StaticDataOffsets() const { return mStaticDataOffsets; }
  // Each routine's place in the joined code, in order, with its markers.
  const std::vector<PlacedRoutine>& Routines() const { return mRoutines; }

 protected:
  // The link body, run after joining.
  virtual void LinkUnit() {}
  virtual void BeforeJoin() {}
  // Adds to the unit a routine `name` calling, in order, the routine that
  // every value of the list names.
  virtual void MakeCallListRoutine(const QUORstring& name, const stringmap<QUORstring>& list) = 0;

  void MakeInitFinalizeRoutines();
  void JoinCode();
  void JoinStaticData();
  void JoinLiterals();
  void AddLiteral(const QUORstring& text);

  UnitStorage* mOneCode = nullptr;
  NameMap<uint32_t> mEntrypoints;  // routine link name to offset in mOneCode
  SmartRef<CodeStorage> mLiteralData;
  NameMap<uint32_t> mLiterals;  // literal text to its image's offset
  DataBlock* mStaticData = nullptr;
  NameMap<uint32_t> mStaticDataOffsets;  // block name to offset in mStaticData
  SmartRef<CompiledUnit> mSrc;
  bool mLinkFailed = false;
  std::vector<PlacedRoutine> mRoutines;

 private:
  void CollectLiterals(const LinkStorage& storage);
};
