// A list of symbols in order, for the many short ones of a compile: the
// symbols of a block's table, and the temporaries a piece of code made or
// took over from the code appended to it. Most hold none or a few, so the
// first few live inline and longer lists take recycled blocks.
#pragma once

#include <cstdint>

class Symbol;

class SymbolList {
 public:
  // The inline items are written before they are read, as the count grows.
  SymbolList() noexcept {}
  ~SymbolList() { Clear(); }
  SymbolList(const SymbolList&) = delete;
  SymbolList& operator=(const SymbolList&) = delete;

  uint32_t size() const noexcept { return mCount; }
  // Null, after an assertion, past the end.
  Symbol* operator[](uint32_t i) const { return i < mCount ? Items()[i] : ReportPastEnd(i); }
  // For walks over every symbol; appending moves the items.
  Symbol* const* begin() const noexcept { return Items(); }
  Symbol* const* end() const noexcept { return Items() + mCount; }
  void Append(Symbol* symbol) {
    if (mCount == mCapacity) Grow(mCount + 1);
    Items()[mCount++] = symbol;
  }
  // Most joins bring no temporaries or a few that fit: those cases stay
  // inline.
  void AppendAll(const SymbolList& other) {
    uint32_t count = other.mCount;
    if (count == 0) return;
    if ((mCount + count > mCapacity || &other == this) && !MakeRoomFor(other)) return;
    Symbol** items = Items() + mCount;
    Symbol* const* from = other.Items();
    for (uint32_t i = 0; i < count; ++i) items[i] = from[i];
    mCount += count;
  }
  // Empty, with its block given back.
  void Clear() noexcept {
    if (mCapacity > kInlineItems) GiveBlock();
    mCount = 0;
  }

 private:
  // Five fill a code value's recycled block beside its other fields, and
  // most statements' code makes no more temporaries than that.
  static constexpr uint32_t kInlineItems = 5;

  Symbol* const* Items() const noexcept { return mCapacity > kInlineItems ? mBlock : mInline; }
  Symbol** Items() noexcept { return mCapacity > kInlineItems ? mBlock : mInline; }
  Symbol* ReportPastEnd(uint32_t i) const;
  // Grows to take the other's symbols as well; false, after an assertion,
  // for the list itself.
  bool MakeRoomFor(const SymbolList& other);
  void GiveBlock() noexcept;
  void Grow(uint32_t needed);

  uint32_t mCount = 0;
  uint32_t mCapacity = kInlineItems;
  union {
    Symbol* mInline[kInlineItems];
    Symbol** mBlock;  // while mCapacity is above kInlineItems
  };
};
