// The temporaries a piece of code made or took over from the code appended
// to it, in order. Most pieces hold none or a few, and every join copies the
// list, so the first few live inline and longer lists take recycled blocks.
#pragma once

#include <cstdint>

class Symbol;

class TemporaryList {
 public:
  TemporaryList() noexcept : mInline{} {}
  ~TemporaryList() { Clear(); }
  TemporaryList(const TemporaryList&) = delete;
  TemporaryList& operator=(const TemporaryList&) = delete;

  uint32_t size() const noexcept { return mCount; }
  // Null, after an assertion, past the end.
  Symbol* operator[](uint32_t i) const;
  void Append(Symbol* temporary);
  // Most joins bring no temporaries: that case stays inline.
  void AppendAll(const TemporaryList& other) {
    if (other.mCount != 0) AppendCopies(other);
  }
  // Empty, with its block given back.
  void Clear() noexcept {
    if (mCapacity > kInlineItems) GiveBlock();
    mCount = 0;
  }

 private:
  static constexpr uint32_t kInlineItems = 3;

  Symbol* const* Items() const noexcept { return mCapacity > kInlineItems ? mBlock : mInline; }
  Symbol** Items() noexcept { return mCapacity > kInlineItems ? mBlock : mInline; }
  void AppendCopies(const TemporaryList& other);
  void GiveBlock() noexcept;
  void Grow(uint32_t needed);

  uint32_t mCount = 0;
  uint32_t mCapacity = kInlineItems;
  union {
    Symbol* mInline[kInlineItems];
    Symbol** mBlock;  // while mCapacity is above kInlineItems
  };
};
