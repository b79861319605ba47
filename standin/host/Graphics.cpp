// Graphics objects and pictures: their records, the rasterising of host
// drawing calls, and their lifetime as host objects.
#include "standin/host/Graphics.h"

#include "standin/host/ClassRegistry.h"
#include "standin/host/HostState.h"
#include "standin/host/ObjectStore.h"
#include "standin/win32/Win32Control.h"

#include <cstdlib>

namespace standin {
namespace {

// Keeps a record beside each graphics and picture object and turns drawing calls into pixels. The
// store makes the host object first and files the record under its pointer; when the object is
// destroyed, this callback leads to Forget, which drops the record. A graphics holds a reference
// to its picture, but the picture only points back, so the two can't keep each other alive. A
// control's graphics is also held by the store itself, until ForgetControl or a change of window
// lets it go.
void ForgetDestroyed(void* object) { Host::Current().state().graphics.Forget(object); }

const ClassInfo* AddHostClass(ClassRegistry& classes, const char* name) {
  classes.AddBuiltIn(BuiltInClass{name, nullptr, 0, nullptr, &ForgetDestroyed, {}});
  return classes.Find(name);
}

}  // namespace

// Integer division rounds down: size 12 gives 9 and size 10 gives 7. Negative sizes count as the
// default, as 0 does.
int TextAscentForSize(int32_t size) { return (size > 0 ? size : kDefaultTextSize) * 3 / 4; }

int StringWidthOf(const std::string& text) {
  return static_cast<int>(text.size()) * kTextCharacterWidth;
}

void GraphicsRecord::Record(const char* name, std::vector<int32_t> args, std::string text) {
  calls.push_back({name, std::move(args), std::move(text), foreColor, bold, italic, underline, font,
                   size, win32standin::NextDrawSequence()});
}

// For a control whose left edge is at 20, originX is -20, so x = 5 lands on column 25 of the
// window's raster.
void GraphicsRecord::Plot(int32_t x, int32_t y, uint32_t colour) {
  dc->Plot(x - originX, y - originY, colour);
}

// The right and bottom edges are left out: x = 2 with width 3 fills columns 2 to 4. A zero or
// negative width or height draws nothing.
void GraphicsRecord::Fill(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
  for (int32_t row = y; row < y + height; ++row)
    for (int32_t column = x; column < x + width; ++column) Plot(column, row, colour);
}

// Both end points are drawn; a line from a point to itself is one pixel.
void GraphicsRecord::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Bresenham's algorithm, with dy kept negative so one error term serves all directions. From (0,
  // 0) to (2, 1), dx = 2, dy = -1 and error = 1; the first round steps both ways to (1, 1) with
  // error 2, and the second steps only in x to (2, 1).
  const int32_t dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int32_t stepX = x1 < x2 ? 1 : -1, stepY = y1 < y2 ? 1 : -1;
  int32_t error = dx + dy;
  for (;;) {
    Plot(x1, y1, foreColor);
    if (x1 == x2 && y1 == y2) return;
    // Taken once, before both tests, because the x step changes error and the y test must still
    // see the old value.
    const int32_t twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x1 += stepX;
    }
    if (twice <= dx) {
      error += dx;
      y1 += stepY;
    }
  }
}

std::vector<GraphicsCall> GraphicsRecord::CallsNamed(const std::string& name) const {
  std::vector<GraphicsCall> named;
  for (const GraphicsCall& call : calls)
    if (call.name == name) named.push_back(call);
  return named;
}

GraphicsStore::GraphicsStore(ClassRegistry& classes, ObjectStore& objects)
    : mObjects(objects),
      mPictureClass(AddHostClass(classes, "Picture")),
      mGraphicsClass(AddHostClass(classes, "Graphics")) {}

// Deletes the contexts while the pictures' surfaces still exist, since the maps that own the
// records are destroyed only after this body.
GraphicsStore::~GraphicsStore() {
  for (auto& entry : mGraphics) win32standin::DeleteSurfaceDC(entry.second->dc);
}

void* GraphicsStore::NewPicture(int32_t width, int32_t height, int32_t depth) {
  if (width <= 0 || height <= 0) return nullptr;
  void* object = mObjects.New(*mPictureClass);
  if (!object) return nullptr;
  auto record = std::make_unique<PictureRecord>();
  record->surface = std::make_unique<win32standin::Surface>(width, height, 0);
  record->description.depth = static_cast<uint32_t>(depth);
  // Four bytes per pixel whatever depth was asked for: a width of 100 gives 400.
  record->description.rowBytes = static_cast<uint32_t>(width) * 4;
  record->description.width = static_cast<uint16_t>(width);
  record->description.height = static_cast<uint16_t>(height);
  mPictures[object] = std::move(record);
  return object;
}

void* GraphicsStore::NewGraphics(win32standin::Surface& surface, HWND window, void* picture) {
  void* object = mObjects.New(*mGraphicsClass);
  if (!object) return nullptr;
  auto record = std::make_unique<GraphicsRecord>();
  record->surface = &surface;
  record->dc = win32standin::CreateSurfaceDC(surface, window);
  record->picture = picture;
  // The graphics draws on a surface the picture's record owns, so this reference keeps the picture
  // alive as long as the graphics; Forget gives it back.
  if (picture) mObjects.Lock(picture);
  mGraphics[object] = std::move(record);
  return object;
}

void* GraphicsStore::PictureGraphics(void* picture) {
  PictureRecord* record = Picture(picture);
  if (!record) return nullptr;
  if (record->graphics) {
    // An existing graphics needs one more reference for this caller, while a new one already comes
    // with its own. The stored pointer can't go stale, because Forget clears it when the graphics
    // is destroyed.
    mObjects.Lock(record->graphics);
  } else {
    record->graphics = NewGraphics(*record->surface, nullptr, picture);
  }
  return record->graphics;
}

void* GraphicsStore::NewWindowGraphics(HWND window, int32_t originX, int32_t originY) {
  win32standin::Surface* surface = win32standin::WindowSurface(window);
  if (!surface) return nullptr;
  void* object = NewGraphics(*surface, window, nullptr);
  if (GraphicsRecord* record = Graphics(object)) {
    record->originX = originX;
    record->originY = originY;
  }
  return object;
}

void* GraphicsStore::ControlGraphics(void* control, HWND window, int32_t left, int32_t top) {
  void* kept = KeptControlGraphics(control);
  GraphicsRecord* record = Graphics(kept);
  // The device context is tied to one window, so a control that now sits in another window needs a
  // new graphics.
  if (!record || record->dc->window != window) {
    if (kept) {
      // The entry goes before the unlock, because the unlock may destroy the graphics and so run
      // Forget, which walks this same map.
      mControlGraphics.erase(control);
      mObjects.Unlock(kept);
    }
    kept = NewWindowGraphics(window, -left, -top);
    if (!kept) return nullptr;
    mControlGraphics[control] = kept;
    record = Graphics(kept);
  }
  record->originX = -left;  // the control may have moved
  record->originY = -top;
  // The reference from creation belongs to the map, and this one to the caller, so the graphics
  // outlives the caller's unlock and is found again next time.
  mObjects.Lock(kept);
  return kept;
}

void* GraphicsStore::KeptControlGraphics(void* control) const {
  auto found = mControlGraphics.find(control);
  return found == mControlGraphics.end() ? nullptr : found->second;
}

void GraphicsStore::ForgetControl(void* control) {
  auto found = mControlGraphics.find(control);
  if (found == mControlGraphics.end()) return;
  void* kept = found->second;
  // Erased before the unlock: if that destroyed the graphics, Forget would remove the entry itself
  // and leave this iterator invalid.
  mControlGraphics.erase(found);
  mObjects.Unlock(kept);
}

GraphicsRecord* GraphicsStore::Graphics(void* object) {
  auto found = mGraphics.find(object);
  return found == mGraphics.end() ? nullptr : found->second.get();
}

PictureRecord* GraphicsStore::Picture(void* object) {
  auto found = mPictures.find(object);
  return found == mPictures.end() ? nullptr : found->second.get();
}

void GraphicsStore::Forget(void* object) {
  if (auto found = mGraphics.find(object); found != mGraphics.end()) {
    // The record is moved out so that its map entry can go first. The unlock below may destroy the
    // picture and enter Forget again, which then finds the maps in order.
    std::unique_ptr<GraphicsRecord> record = std::move(found->second);
    mGraphics.erase(found);
    win32standin::DeleteSurfaceDC(record->dc);
    for (auto it = mControlGraphics.begin(); it != mControlGraphics.end();)
      it = it->second == object ? mControlGraphics.erase(it) : std::next(it);
    if (record->picture) {
      // The back pointer is cleared before the unlock, as the picture's record may be gone after
      // it.
      if (PictureRecord* picture = Picture(record->picture)) picture->graphics = nullptr;
      mObjects.Unlock(record->picture);
    }
    return;
  }
  mPictures.erase(object);
}

}  // namespace standin
