// The TreeView control's lifecycle, its own property setters and methods,
// the selection colour, the redraw operations and the layout of the rows
// area.
#pragma once

#include "host/QUORstringRecord.h"

#include <cstdint>

namespace TreeView {

void HandleConstruct(void* control);
void HandleDestruct(void* control);
void HandleOpen(void* control);
void HandleClose(void* control);

}  // namespace TreeView

// A Windows colour (0x00BBGGRR) as a host colour (0x00RRGGBB).
constexpr uint32_t HostColorFromWindows(uint32_t colour) {
  return (colour & 0x00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
}

void RedrawNow(void* control);
void RedrawUnlessLocked(void* control);
void MarkDirtyAndRedraw(void* control);
void UpdateSelectionColor(void* control);
void LayoutTreeView(void* control);
bool UpdateScrolling(void* control);
void SetScrollMaximum(void* control, int32_t maximum, int32_t page);
void MakeRowPicture(void* control);
void FreeColumns(void* control);

// Property setters and getters (control, parameter[, value]).
void SetHasSelectionColor(void* control, uint32_t parameter, bool value);
void SetSelectionColor(void* control, uint32_t parameter, uint32_t value);
void SetHasInactiveSelectionColor(void* control, uint32_t parameter, bool value);
void SetInactiveSelectionColor(void* control, uint32_t parameter, uint32_t value);
void SetTextFont(void* control, uint32_t parameter, QUORstringRecord* font);
void SetTextSize(void* control, uint32_t parameter, int32_t size);
int32_t GetNodeHeight(void* control, uint32_t parameter);
void SetNodeHeight(void* control, uint32_t parameter, int32_t value);
void SetHasHeader(void* control, uint32_t parameter, bool value);

// Methods (control first).
void TreeRefresh(void* control);
int32_t TreeGetMeasure(void* control, int32_t part);
