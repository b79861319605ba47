// Painting one node into the control's row picture (background, selection,
// dotted tree lines, expander, check box, image, text and sub-item columns),
// and the geometry that tells which part of a row lies under a point, with
// the press, drag and release of a check box.
#pragma once

#include "treeview/TreeViewRecords.h"

#include <cstdint>

// Parts of a row, as the hit tests answer them.
constexpr int32_t kPartNone = 0;
constexpr int32_t kPartExpander = 1;
constexpr int32_t kPartRow = 2;
constexpr int32_t kPartCheckbox = 3;

// Each level of depth indents by this many pixels.
constexpr int32_t kIndentPerLevel = 18;

void PaintRow(RowPaintContext& row, void* node, int32_t width, int32_t horizontalOffset,
              uint32_t background);
void DrawExpander(void* node, int32_t d, RowPaintContext& row, int32_t width);
void DrawPlainExpander(void* graphics, int32_t x, int32_t y, int32_t width, bool collapsed);
void DrawDottedLine(void* graphics, int32_t x, int32_t firstY, int32_t height);
bool IsLastChild(void* parent, void* node);

// x and y are row coordinates without the horizontal offset.
int32_t NodePartAt(void* node, int32_t x, int32_t y);
int32_t CheckboxPartAt(const TreeViewData& data, int32_t d, int32_t x, int32_t y, int32_t* extra);
int32_t PressCheckbox(void* node, int32_t x, int32_t y);
bool TrackCheckbox(void* node, int32_t x, int32_t y, int32_t pressedPart);
bool ReleaseCheckbox(void* node, int32_t x, int32_t y, bool* toggled, int32_t pressedPart);
