// Painting the whole control, the host's state-change notification, the
// LockDrawing property and the process-wide theme state.
#pragma once

#include <cstdint>

namespace TreeView {

void HandleRedraw(void* control, void* graphics);  // graphics may be nil
void HandlePaintInto(void* control, void* graphics);
void HandleStateChanged(void* control, uint32_t flags);

}  // namespace TreeView

// The LockDrawing property setter.
void SetLockDrawing(void* control, uint32_t parameter, bool value);

void PaintControl(void* control, void* graphics);

// Registration forgets the theme users and the three theme handles.
void ResetThemeState();
void OpenThemes();
void CloseThemes();
