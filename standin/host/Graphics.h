// The host's graphics objects and pictures, as the stand-in makes them: host
// objects (classes "Graphics" and "Picture") over a raster that tests read
// back, each graphics recording every call made on it with its arguments and
// the fore colour and font state at the time.
//
// A graphics draws through a device context of the Windows stand-in (see
// the coordinate model in standin/win32/DeviceContext.h): a host drawing call
// at (x, y) writes the context's pixel (x - originX, y - originY). Pictures'
// graphics start with origin (0, 0); a control's graphics draws on its
// window's raster with origin (-left, -top) of the control's bounds.
//
// Text metrics are fixed so positions can be checked: the ascent is three
// quarters of the text size (size 0, the host default, counts as 12) and
// every byte of text is 6 pixels wide. Text is drawn as a box of its width
// from ascent rows above the baseline down to the row above it.
#pragma once

#include "host/QUORstringRecord.h"
#include "standin/win32/Surface.h"
#include "standin/win32/Win32.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace standin {

class ClassRegistry;
class ObjectStore;
struct ClassInfo;

constexpr int kTextCharacterWidth = 6;
constexpr int kDefaultTextSize = 12;
int TextAscentForSize(int32_t size);
int StringWidthOf(const std::string& text);

struct GraphicsCall {
  std::string name;            // the service's name, "RuntimeGraphicsFillRect"
  std::vector<int32_t> args;   // the integer arguments after the graphics
  std::string text;            // a string argument (text drawn, font name)
  uint32_t foreColor;          // state when the call was made
  bool bold, italic, underline;
  std::string font;
  int32_t size;
  uint64_t sequence;           // shared with the device contexts' records
};

struct GraphicsRecord {
  win32standin::Surface* surface;
  HDC dc;
  void* picture = nullptr;  // the picture drawn into (locked), or null
  int32_t originX = 0, originY = 0;
  uint32_t foreColor = 0;
  bool bold = false, italic = false, underline = false;
  std::string font;
  int32_t size = 0;
  std::vector<GraphicsCall> calls;

  void Record(const char* name, std::vector<int32_t> args, std::string text = {});
  void Plot(int32_t x, int32_t y, uint32_t colour);
  void Fill(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  int32_t Ascent() const { return TextAscentForSize(size); }
  // Calls of this name, in order.
  std::vector<GraphicsCall> CallsNamed(const std::string& name) const;
};

// What a picture's description lock copies into the caller's block: the
// width as a 16-bit word at byte 8 and the height as a 16-bit word at byte 12.
struct PictureDescription {
  uint32_t depth;
  uint32_t rowBytes;
  uint16_t width;
  uint16_t reserved;
  uint16_t height;
  uint16_t reserved2;
};
static_assert(sizeof(PictureDescription) == 16, "picture description is four words");

struct PictureRecord {
  std::unique_ptr<win32standin::Surface> surface;
  void* graphics = nullptr;  // its graphics object, not locked; null until asked for
  PictureDescription description{};
  int descriptionLocks = 0;
};

class GraphicsStore {
 public:
  GraphicsStore(ClassRegistry& classes, ObjectStore& objects);
  GraphicsStore(const GraphicsStore&) = delete;
  GraphicsStore& operator=(const GraphicsStore&) = delete;
  ~GraphicsStore();

  void* NewPicture(int32_t width, int32_t height, int32_t depth);
  // The picture's graphics, locked once more for the caller.
  void* PictureGraphics(void* picture);
  // A graphics over a window's raster with the given origin, one reference.
  void* NewWindowGraphics(HWND window, int32_t originX, int32_t originY);
  // The graphics a control draws with, kept per control and answered locked
  // for the caller: over the window's raster, origin (-left, -top). Null
  // when the window has no raster.
  void* ControlGraphics(void* control, HWND window, int32_t left, int32_t top);
  void* KeptControlGraphics(void* control) const;  // not locked; null when none
  void ForgetControl(void* control);  // the control is being destroyed

  GraphicsRecord* Graphics(void* object);  // null for anything else
  PictureRecord* Picture(void* object);
  void Forget(void* object);  // the host object is being destroyed

 private:
  void* NewGraphics(win32standin::Surface& surface, HWND window, void* picture);

  ObjectStore& mObjects;
  const ClassInfo* mPictureClass;
  const ClassInfo* mGraphicsClass;
  std::map<void*, std::unique_ptr<PictureRecord>> mPictures;
  std::map<void*, std::unique_ptr<GraphicsRecord>> mGraphics;
  std::map<void*, void*> mControlGraphics;  // control -> graphics (one reference held)
};

// The host-side name table of the graphics, picture and control-graphics
// services; null for any other name.
void* FindGraphicsService(const char* name);

}  // namespace standin
