// The column table, the ColumnCount property, the column methods and the
// header band's state.
#pragma once

#include "host/QUORstringRecord.h"

#include <cstdint>

// Property accessors (control, parameter[, value]).
int32_t GetColumnCount(void* control, uint32_t parameter);
void SetColumnCount(void* control, uint32_t parameter, int32_t value);

// Methods, with their assignment forms.
int32_t ColumnWidth(void* control, int32_t index);
void AssignColumnWidth(void* control, int32_t index, int32_t value);
QUORstringRecord* ColumnHeaderText(void* control, int32_t index);
void AssignColumnHeaderText(void* control, int32_t index, QUORstringRecord* text);

void BuildColumns(void* control, int32_t count);
void StretchLastColumn(void* control);

void InitHeaderState(void* control);
void FreeHeaderState(void* control);
void SetHeaderFont(void* control, QUORstringRecord* font, int32_t size);
void LayoutHeader(void* control, int32_t width, QUORstringRecord* font, int32_t size);
