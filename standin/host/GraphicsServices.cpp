// The graphics, picture and control-graphics services the host offers
// plug-ins by name. A nil or unknown graphics or picture makes a call do
// nothing and answer 0.
#include "standin/host/Graphics.h"

#include "standin/host/HostState.h"
#include "standin/host/NamedEntries.h"

#include <cstring>

namespace standin {
namespace {

// Looked up again on each call and never kept, so a handle is resolved against the host that is
// current at that moment. With no current host, Host::Current aborts.
GraphicsStore& Store() { return Host::Current().state().graphics; }
GraphicsRecord* GraphicsOf(void* graphics) { return Store().Graphics(graphics); }

// Gives an owned copy of the bytes, so what is recorded or stored doesn't depend on how long the
// plug-in keeps its string.
std::string Text(const QUORstringRecord* string) { return Host::StringBytes(string); }

// Sets the colour that later fills, frames and strings are drawn in. The index is recorded but
// selects nothing.
void ServeForeColor(void* graphics, int32_t index, uint32_t colour) {
  if (GraphicsRecord* g = GraphicsOf(graphics)) {
    // The record keeps all 32 bits as a signed number, so 0xFF102030 is recorded as -15720400,
    // while foreColor below keeps just 0x102030.
    g->Record("graphicsForeColorSetter", {index, static_cast<int32_t>(colour)});
    g->foreColor = colour & 0xFFFFFF;
  }
}

void ServePixel(void* graphics, int32_t x, int32_t y, uint32_t colour) {
  if (GraphicsRecord* g = GraphicsOf(graphics)) {
    g->Record("graphicsPixelSetter", {x, y, static_cast<int32_t>(colour)});
    // The colour goes to Plot unmasked, and the fore colour stays as it was.
    g->Plot(x, y, colour);
  }
}

// The field is a template argument, so the three style setters share this body and differ in the
// field they write and the name they record.
template <bool GraphicsRecord::*Style>
void ServeStyle(const char* name, void* graphics, int32_t index, bool value) {
  if (GraphicsRecord* g = GraphicsOf(graphics)) {
    g->Record(name, {index, value});
    g->*Style = value;
  }
}

// A plug-in passes three arguments; this wrapper and the two after it supply the recorded name
// that ServeStyle also needs.
void ServeBold(void* g, int32_t index, bool value) {
  ServeStyle<&GraphicsRecord::bold>("graphicsBoldSetter", g, index, value);
}
void ServeItalic(void* g, int32_t index, bool value) {
  ServeStyle<&GraphicsRecord::italic>("graphicsItalicSetter", g, index, value);
}
void ServeUnderline(void* g, int32_t index, bool value) {
  ServeStyle<&GraphicsRecord::underline>("graphicsUnderlineSetter", g, index, value);
}

void ServeTextFont(void* graphics, int32_t index, QUORstringRecord* font) {
  if (GraphicsRecord* g = GraphicsOf(graphics)) {
    g->Record("graphicsTextFontSetter", {index}, Text(font));
    g->font = Text(font);
  }
}

void ServeTextSize(void* graphics, int32_t index, int32_t size) {
  if (GraphicsRecord* g = GraphicsOf(graphics)) {
    // The size is recorded and stored as given, with no range applied here.
    g->Record("graphicsTextSizeSetter", {index, size});
    g->size = size;
  }
}

void ServeDrawLine(void* graphics, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (GraphicsRecord* g = GraphicsOf(graphics)) {
    g->Record("RuntimeGraphicsDrawLine", {x1, y1, x2, y2});
    g->Line(x1, y1, x2, y2);
  }
}

void ServeFillRect(void* graphics, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (GraphicsRecord* g = GraphicsOf(graphics)) {
    g->Record("RuntimeGraphicsFillRect", {x, y, width, height});
    // The fore colour is read at the time of the call, so changing it later doesn't alter what is
    // already filled.
    g->Fill(x, y, width, height, g->foreColor);
  }
}

void ServeDrawRect(void* graphics, int32_t x, int32_t y, int32_t width, int32_t height) {
  GraphicsRecord* g = GraphicsOf(graphics);
  if (!g) return;
  // Recorded before the size test, so a frame that draws nothing still shows in the record.
  g->Record("RuntimeGraphicsDrawRect", {x, y, width, height});
  // Without this test a height of 0 would put the bottom edge at y - 1, above the rectangle.
  if (width <= 0 || height <= 0) return;
  // The frame is four one-pixel strips that lie inside the rectangle. For x 10, y 20, width 5 and
  // height 4 they are rows 20 and 23 and columns 10 and 14. Corners are filled twice in the same
  // colour.
  g->Fill(x, y, width, 1, g->foreColor);
  g->Fill(x, y + height - 1, width, 1, g->foreColor);
  g->Fill(x, y, 1, height, g->foreColor);
  g->Fill(x + width - 1, y, 1, height, g->foreColor);
}

// The source rectangle is scaled to the destination, nearest pixel.
void ServeDrawPicture(void* graphics, void* picture, int32_t x, int32_t y, int32_t width,
                      int32_t height, int32_t sourceX, int32_t sourceY, int32_t sourceWidth,
                      int32_t sourceHeight) {
  GraphicsRecord* g = GraphicsOf(graphics);
  if (!g) return;
  // Recorded before the picture is looked up, so a call with an unknown picture or an empty
  // rectangle is still seen.
  g->Record("RuntimeGraphicsDrawPicture",
            {x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight});
  PictureRecord* p = Store().Picture(picture);
  // Besides skipping empty rectangles, this keeps width and height from being zero in the
  // divisions below.
  if (!p || width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return;
  for (int32_t row = 0; row < height; ++row) {
    for (int32_t column = 0; column < width; ++column) {
      // Multiplying before dividing keeps the fraction until the end: 2 source columns over a
      // width of 4 give offsets 0, 0, 1, 1, where dividing first would give 0 throughout. 4
      // columns over a width of 2 give 0 and 2.
      uint32_t colour = p->surface->Pixel(sourceX + column * sourceWidth / width,
                                          sourceY + row * sourceHeight / height);
      // A source position off the picture gives this marker instead of a colour; the destination
      // pixel is then left as it was.
      if (colour != win32standin::kOutsideSurface) g->Plot(x + column, y + row, colour);
    }
  }
}

void ServeDrawString(void* graphics, QUORstringRecord* text, int32_t x, int32_t y, int32_t wrap) {
  GraphicsRecord* g = GraphicsOf(graphics);
  if (!g) return;
  std::string bytes = Text(text);
  g->Record("RuntimeGraphicsDrawString", {x, y, wrap}, bytes);
  // Text is drawn as a solid block, not as glyphs. y is the baseline and isn't itself covered:
  // with an ascent of 10 and y 30 the block fills rows 20 to 29. The wrap width is recorded but
  // doesn't shape the block.
  g->Fill(x, y - g->Ascent(), StringWidthOf(bytes), g->Ascent(), g->foreColor);
}

int32_t ServeTextAscent(void* graphics) {
  GraphicsRecord* g = GraphicsOf(graphics);
  return g ? g->Ascent() : 0;
}

int32_t ServeStringWidth(void* graphics, QUORstringRecord* text) {
  // The width depends on the text alone, so it equals the width of the block ServeDrawString
  // fills. The graphics only decides whether there is an answer.
  return GraphicsOf(graphics) ? StringWidthOf(Text(text)) : 0;
}

void ServeSetOrigin(void* graphics, int32_t x, int32_t y) {
  if (GraphicsRecord* g = GraphicsOf(graphics)) {
    g->Record("QUORSetGraphicsOrigin", {x, y});
    g->originX = x;
    g->originY = y;
  }
}

void ServeGetOrigin(void* graphics, int32_t* x, int32_t* y) {
  GraphicsRecord* g = GraphicsOf(graphics);
  // Either pointer may be null. A pointer that is given is written even for an unknown graphics,
  // so the caller never reads an unset value.
  if (x) *x = g ? g->originX : 0;
  if (y) *y = g ? g->originY : 0;
}

HDC ServeGraphicsDC(void* graphics) {
  GraphicsRecord* g = GraphicsOf(graphics);
  // Hands out the context the record already holds; none is made for the call.
  return g ? g->dc : nullptr;
}

void* ServeNewPicture(int32_t width, int32_t height, int32_t depth) {
  return Store().NewPicture(width, height, depth);
}

void* ServePictureGraphics(void* picture) { return Store().PictureGraphics(picture); }

// The description is copied into the caller's block.
bool LockDescription(void* picture, void* description) {
  PictureRecord* p = Store().Picture(picture);
  // Both are checked before anything is written, so a false answer leaves the caller's block and
  // the lock count untouched.
  if (!p || !description) return false;
  // The caller's block must have room for the whole description, since its size isn't passed.
  std::memcpy(description, &p->description, sizeof p->description);
  ++p->descriptionLocks;
  return true;
}

// The third argument is ignored. The two lock services differ in their argument count, so each
// needs a function of its own around the shared one.
bool ServeLockDescription(void* picture, void* description, int32_t) {
  return LockDescription(picture, description);
}

bool ServeLockDescriptionOld(void* picture, void* description) {
  return LockDescription(picture, description);
}

// Only the count changes; the block filled by the lock is not read back. The count stops at 0, so
// a surplus unlock can't cancel a later lock.
void ServeUnlockDescription(void* picture) {
  if (PictureRecord* p = Store().Picture(picture))
    if (p->descriptionLocks > 0) --p->descriptionLocks;
}

// The control's place and window come from the host's own control services.
void* ServeControlGraphics(void* control) {
  using Bounds = void (*)(void* control, int16_t* topLeftBottomRight);
  using WindowOf = void* (*)(void* control);
  using HandleOf = HWND (*)(void* window);
  // Going through the resolver means a service that a test has removed is missing here too. Each
  // call also adds one to the ask counts of these three names.
  auto bounds = reinterpret_cast<Bounds>(ResolveService("GetControlBounds"));
  auto windowOf = reinterpret_cast<WindowOf>(ResolveService("getControlWindow"));
  auto handleOf = reinterpret_cast<HandleOf>(ResolveService("QUORGetWindowHandle"));
  // The services depend on one another's answers, so one missing service ends the call before any
  // of them runs.
  if (!control || !bounds || !windowOf || !handleOf) return nullptr;
  int16_t rect[4] = {0, 0, 0, 0};
  bounds(control, rect);
  // The bounds come top first, so the left edge is rect[1]. A control at left 30, top 40 fills
  // rect with 40, 30 and so on, and 30, 40 is passed on.
  return Store().ControlGraphics(control, handleOf(windowOf(control)), rect[1], rect[0]);
}

// Each name must be paired with a function of the signature plug-ins call it with, because the
// resolver hands out an untyped pointer.
const NamedEntry kGraphicsServices[] = {
    Offer("graphicsForeColorSetter", &ServeForeColor),
    Offer("graphicsPixelSetter", &ServePixel),
    Offer("graphicsBoldSetter", &ServeBold),
    Offer("graphicsItalicSetter", &ServeItalic),
    Offer("graphicsUnderlineSetter", &ServeUnderline),
    Offer("graphicsTextFontSetter", &ServeTextFont),
    Offer("graphicsTextSizeSetter", &ServeTextSize),
    Offer("RuntimeGraphicsDrawLine", &ServeDrawLine),
    Offer("RuntimeGraphicsFillRect", &ServeFillRect),
    Offer("RuntimeGraphicsDrawRect", &ServeDrawRect),
    Offer("RuntimeGraphicsDrawPicture", &ServeDrawPicture),
    Offer("RuntimeGraphicsDrawString", &ServeDrawString),
    Offer("RuntimeGraphicsTextAscent", &ServeTextAscent),
    Offer("RuntimeGraphicsStringWidth", &ServeStringWidth),
    Offer("QUORSetGraphicsOrigin", &ServeSetOrigin),
    Offer("QUORGetGraphicsOrigin", &ServeGetOrigin),
    Offer("QUORGraphicsDC", &ServeGraphicsDC),
    Offer("newPicture", &ServeNewPicture),
    Offer("pluginPictureGraphicsGetter", &ServePictureGraphics),
    Offer("QUORLockPictureDescription", &ServeLockDescription),
    Offer("lockPictureDescription", &ServeLockDescriptionOld),
    Offer("unlockPictureDescription", &ServeUnlockDescription),
    Offer("QUORGetControlGraphics", &ServeControlGraphics),
};

}  // namespace

void* FindGraphicsService(const char* name) { return FindNamedEntry(kGraphicsServices, name); }

}  // namespace standin
