// The column table, the ColumnCount property, the column methods, and the
// header band: its state, hit test, press tracking and drawing into its
// off-screen picture.
#pragma once

#include "host/QUORstringRecord.h"
#include "treeview/TreeViewRecords.h"

#include <cstdint>

constexpr int32_t kMaxColumns = 19;
constexpr int32_t kHeaderPictureHeight = 18;
// The band is copied 2 pixels down, inside the frame; control-local points
// with y up to 20 belong to it.
constexpr int32_t kHeaderTop = 2;
constexpr int32_t kHeaderBandBottom = 20;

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

// x from the rows area's left, y from the band's top; -1 outside every column.
int32_t ColumnAt(const TreeViewData& data, int32_t x, int32_t y);
bool HeaderIsPressed(const TreeViewData& data);
bool TrackHeaderPress(TreeViewData& data, int32_t x, int32_t y);  // whether the look changed
int32_t ReleaseHeaderPress(TreeViewData& data);                   // the armed column, or -1
void PressHeaderColumn(void* control, int32_t column);

void DrawHeader(TreeViewData& data, int32_t count, const ColumnEntry* columns);
void DrawHeaderCell(void* graphics, int32_t x, int32_t y, int32_t width, bool pressed);
