// Where a piece of source text lies: the record that semantic values,
// compile-error reports and the code generators share.
#pragma once

#include <cstdint>

// Lines count from 0; a column of -1 means no column.
struct SourceRange {
  uint32_t startLine = 0;
  int32_t startColumn = -1;
  uint32_t endLine = 0;
  int32_t endColumn = -1;
};

// The range of a whole line, without columns.
inline SourceRange LineRange(uint32_t line) { return SourceRange{line, -1, line, -1}; }
