// Vertical scrolling: the native scrollbar object, the scroll properties and
// the mouse wheel.
#pragma once

#include <cstdint>

// Base of the plug-in's native window objects: reference counted.
class ZnObject {
 public:
  ZnObject();
  virtual ~ZnObject();
  void Release();

 private:
  int32_t mRefCount;
};

class CScrollbar : public ZnObject {
 public:
  bool Shown() const { return mShown; }
  int32_t Position() const;
  void SetPosition(int32_t position);
  void SetRange(int32_t page, int32_t maximum);
  void Show(bool shown);

 private:
  bool mShown = true;
};

namespace TreeView {

bool HandleMouseWheel(void* control, int32_t x, int32_t y, int32_t delta);

}  // namespace TreeView

// The width of the scrollbar in pixels.
int32_t ScrollbarWidth();

// Property accessors (control, parameter[, value]).
int32_t GetVerticalScrollbarMax(void* control, uint32_t parameter);
int32_t GetVerticalScrollbarValue(void* control, uint32_t parameter);
void SetVerticalScrollbarValue(void* control, uint32_t parameter, int32_t value);
int32_t GetHorizontalScrollbarValue(void* control, uint32_t parameter);
void SetHorizontalScrollbarValue(void* control, uint32_t parameter, int32_t value);
