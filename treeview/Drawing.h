// Painting the whole control, the host's state-change notification, the
// LockDrawing property, the check boxes of check-box rows and the process-
// wide theme state.
#pragma once

#include "treeview/TreeViewRecords.h"

#include <cstdint>

// The frame around the control is this many pixels wide.
constexpr int32_t kFrameWidth = 2;

namespace TreeView {

void HandleRedraw(void* control, void* graphics);  // graphics may be nil
void HandlePaintInto(void* control, void* graphics);
void HandleStateChanged(void* control, uint32_t flags);

}  // namespace TreeView

// The LockDrawing property setter.
void SetLockDrawing(void* control, uint32_t parameter, bool value);

void PaintControl(void* control, void* graphics);
// Paints row i of the visible rows at y (relative to the rows area) and
// moves y down by one row.
void PaintVisibleRow(void* control, void* graphics, void* node, int32_t row, int32_t* y);
void DrawCheckBox(void* node, int32_t x, RowPaintContext& row, int32_t rowHeight);

// Registration forgets the theme users and the three theme handles; the
// open and close handlers take and give back the themes once per control.
void ResetThemeState();
void OpenThemes();
void CloseThemes();

// The host's bevel colours (host colours), for the header cells.
uint32_t LightBevelColor();
uint32_t DarkBevelColor();
