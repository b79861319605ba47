// The code-page tables and their lookup by page number.
#include "standin/win32/CodePageTables.h"

namespace win32standin {
namespace {
#include "standin/win32/CodePageTables.inc"
}  // namespace

const CodePageTable* FindCodePageTable(UINT codePage) {
    for (const CodePageTable& table : kCodePageTables) {
        if (table.codePage == codePage) return &table;
    }
    return nullptr;
}

}  // namespace win32standin
