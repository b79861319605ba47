// Run-time entries for script strings: reference counts, concatenation and
// appending,
// fixed-size string fields of structures, and the text forms that external
// routines take and give. A null record is the empty string; every string
// result carries one reference for the caller.
#pragma once

#include <cstdint>

#include "host/QUORstringRecord.h"
#include "runtime/RuntimeExport.h"

RUNTIME_EXPORT void RuntimeLockString(QUORstringRecord* s) noexcept;
RUNTIME_EXPORT void RuntimeUnlockString(QUORstringRecord* s) noexcept;
RUNTIME_EXPORT void RuntimeLockUnlockStrings(QUORstringRecord* newString,
                                             QUORstringRecord* oldString) noexcept;
RUNTIME_EXPORT QUORstringRecord* RuntimeAddString(QUORstringRecord* first,
                                                  QUORstringRecord* second) noexcept;
// *slot = left + right, for a slot that holds one reference. When left is
// the slot's own string and nothing else holds it, right goes onto the end
// of its record instead of into a copy, so that appending again and again
// costs time in proportion to the bytes appended.
RUNTIME_EXPORT void RuntimeAppendString(QUORstringRecord** slot, QUORstringRecord* left,
                                        QUORstringRecord* right) noexcept;

// The size bytes of a structure field, trailing NULs dropped, encoding unset.
RUNTIME_EXPORT QUORstringRecord* RuntimeGetStructureString(const uint8_t* base, int32_t offset,
                                                           int32_t size) noexcept;
// The string's own bytes, zero-filled or cut to the field's size.
RUNTIME_EXPORT void RuntimeSetStructureString(uint8_t* base, int32_t offset, int32_t size,
                                              QUORstringRecord* s) noexcept;
// The text in UTF-16, cut so that the field ends in a zero unit.
RUNTIME_EXPORT void RuntimeSetStructureWString(uint8_t* base, int32_t offset, int32_t size,
                                               QUORstringRecord* s) noexcept;
// size bytes at the address, unchanged, encoding unset.
RUNTIME_EXPORT QUORstringRecord* RuntimeGetStructureContents(const uint8_t* address,
                                                             int32_t size) noexcept;

// Addresses inside the record, valid while the caller keeps the string.
RUNTIME_EXPORT const uint8_t* StringToPString(QUORstringRecord* s) noexcept;
RUNTIME_EXPORT const char* StringToCString(QUORstringRecord* s) noexcept;
// The first four bytes, first byte most significant; 0x3F3F3F3F for "".
RUNTIME_EXPORT uint32_t StringToOSType(QUORstringRecord* s) noexcept;
// A new NUL-terminated UTF-16 block with lock count 1.
RUNTIME_EXPORT char16_t* StringToWString(QUORstringRecord* s) noexcept;
RUNTIME_EXPORT void* StringToCFString(QUORstringRecord* s) noexcept;

RUNTIME_EXPORT QUORstringRecord* StringFromPString(const uint8_t* p) noexcept;
RUNTIME_EXPORT QUORstringRecord* StringFromCString(const char* p) noexcept;
RUNTIME_EXPORT QUORstringRecord* StringFromOSType(uint32_t code) noexcept;
RUNTIME_EXPORT QUORstringRecord* StringFromWString(const char16_t* p) noexcept;
RUNTIME_EXPORT QUORstringRecord* StringFromCFString(void* cfString) noexcept;

// Lock counts of the blocks StringToWString made; other addresses are ignored.
RUNTIME_EXPORT void LockWString(char16_t* block) noexcept;
RUNTIME_EXPORT void UnlockWString(char16_t* block) noexcept;
RUNTIME_EXPORT void SwapWStringLocks(char16_t* newBlock, char16_t* oldBlock) noexcept;
// There are no CF strings on this platform.
RUNTIME_EXPORT void LockCFString(void* cfString) noexcept;
RUNTIME_EXPORT void UnlockCFString(void* cfString) noexcept;
RUNTIME_EXPORT void SwapCFStringLocks(void* newString, void* oldString) noexcept;
