// The host's graphics and picture services: rasterising, recording, origins,
// picture descriptions and the objects' lifetime.
#include "standin/host/HostServiceAccess.h"
#include "standin/win32/Win32Control.h"

#include <gtest/gtest.h>

namespace {

using standin::Host;

using ForeColor = void (*)(void*, int32_t, uint32_t);
using Rect4 = void (*)(void*, int32_t, int32_t, int32_t, int32_t);
using DrawPicture = void (*)(void*, void*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                             int32_t, int32_t);
using DrawString = void (*)(void*, QUORstringRecord*, int32_t, int32_t, int32_t);
using Ascent = int32_t (*)(void*);
using StringWidth = int32_t (*)(void*, QUORstringRecord*);
using SetOrigin = void (*)(void*, int32_t, int32_t);
using GetOrigin = void (*)(void*, int32_t*, int32_t*);
using NewPicture = void* (*)(int32_t, int32_t, int32_t);
using PictureGraphics = void* (*)(void*);
using LockDescription = bool (*)(void*, void*, int32_t);
using UnlockDescription = void (*)(void*);
using SetBool = void (*)(void*, int32_t, bool);
using SetSize = void (*)(void*, int32_t, int32_t);
using GraphicsDC = HDC (*)(void*);

// Gives each test a picture of 12 by 8 pixels, its graphics and the raster behind them. The
// drawing goes through resolved services, and the tests read the result from the raster.
class HostGraphics : public ::testing::Test {
 protected:
  void SetUp() override {
    picture = HostService<NewPicture>("newPicture")(12, 8, 32);
    graphics = HostService<PictureGraphics>("pluginPictureGraphicsGetter")(picture);
    // A failed ASSERT in SetUp makes gtest skip the test body, so the tests can use the pointers
    // without checking them again.
    ASSERT_TRUE(picture && graphics);
    // Borrowed from the host, not owned; it must not be used once the picture is gone.
    surface = host.PictureSurface(picture);
  }
  // Gives back the two references taken in SetUp and then expects no live object, so a test that
  // makes objects of its own must release them before it ends.
  void TearDown() override {
    host.UnlockObject(graphics);
    host.UnlockObject(picture);
    EXPECT_EQ(host.LiveObjectCount(), 0u);
  }

  Host host;
  void* picture = nullptr;
  void* graphics = nullptr;
  win32standin::Surface* surface = nullptr;
};

// A line runs from point to point and includes both: (0,0) to (4,0) paints five pixels, and a line
// from a point to itself paints one. A fill takes a size instead: 3 by 2 at (6,2) covers columns 6
// to 8 and rows 2 to 3, which leaves column 9 and row 4 untouched.
TEST_F(HostGraphics, LinesIncludeBothEndsAndFillsTheirSize) {
  HostService<ForeColor>("graphicsForeColorSetter")(graphics, 0, 0x112233);
  HostService<Rect4>("RuntimeGraphicsDrawLine")(graphics, 3, 3, 3, 3);
  HostService<Rect4>("RuntimeGraphicsDrawLine")(graphics, 0, 0, 4, 0);
  HostService<ForeColor>("graphicsForeColorSetter")(graphics, 0, 0x445566);
  HostService<Rect4>("RuntimeGraphicsFillRect")(graphics, 6, 2, 3, 2);
  EXPECT_EQ(surface->Pixel(3, 3), 0x112233u);
  EXPECT_EQ(surface->Pixel(3, 4), 0u);
  EXPECT_EQ(surface->Pixel(4, 0), 0x112233u);
  EXPECT_EQ(surface->Pixel(5, 0), 0u);
  EXPECT_EQ(surface->Pixel(6, 2), 0x445566u);
  EXPECT_EQ(surface->Pixel(8, 3), 0x445566u);
  EXPECT_EQ(surface->Pixel(9, 3), 0u);
  EXPECT_EQ(surface->Pixel(8, 4), 0u);

  const standin::GraphicsRecord* record = host.Graphics(graphics);
  ASSERT_NE(record, nullptr);
  auto lines = record->CallsNamed("RuntimeGraphicsDrawLine");
  // Must be an ASSERT, as the next lines index the second entry.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].args, (std::vector<int32_t>{0, 0, 4, 0}));
  // Each call is recorded with the colour in force when it was made: the line keeps 0x112233
  // though the colour was changed before the record is read.
  EXPECT_EQ(lines[1].foreColor, 0x112233u);
  EXPECT_EQ(record->CallsNamed("RuntimeGraphicsFillRect").at(0).foreColor, 0x445566u);
}

TEST_F(HostGraphics, PicturesCopyTheirSourceRectangle) {
  void* source = host.NewPicture(4, 4);
  void* sourceGraphics = host.PictureGraphics(source);
  HostService<ForeColor>("graphicsForeColorSetter")(sourceGraphics, 0, 0xAA0000);
  HostService<Rect4>("RuntimeGraphicsFillRect")(sourceGraphics, 0, 2, 4, 2);  // lower half red
  // The target rectangle comes first, then the source rectangle. Four by two pixels from row 2 of
  // the source land on columns 5 to 8 and rows 1 to 2. Had the source offset been ignored, the
  // unpainted upper half would have been copied.
  HostService<DrawPicture>("RuntimeGraphicsDrawPicture")(graphics, source, 5, 1, 4, 2, 0, 2, 4, 2);
  EXPECT_EQ(surface->Pixel(5, 1), 0xAA0000u);
  EXPECT_EQ(surface->Pixel(8, 2), 0xAA0000u);
  EXPECT_EQ(surface->Pixel(5, 3), 0u);
  EXPECT_EQ(surface->Pixel(4, 1), 0u);
  // The test's own references; left in place, they would fail the live count in TearDown.
  host.UnlockObject(sourceGraphics);
  host.UnlockObject(source);
}

TEST_F(HostGraphics, TextMetricsAreFixedAndTextIsABox) {
  QUORstringRecord* text = host.BuildString("ab");
  EXPECT_EQ(HostService<Ascent>("RuntimeGraphicsTextAscent")(graphics), 9);  // size 0: 12 * 3/4
  // At size 8 the ascent is 8 * 3/4 = 6, and the two characters measure 12 together, six each.
  HostService<SetSize>("graphicsTextSizeSetter")(graphics, 0, 8);
  EXPECT_EQ(HostService<Ascent>("RuntimeGraphicsTextAscent")(graphics), 6);
  EXPECT_EQ(HostService<StringWidth>("RuntimeGraphicsStringWidth")(graphics, text), 12);
  HostService<SetBool>("graphicsBoldSetter")(graphics, 0, true);
  HostService<ForeColor>("graphicsForeColorSetter")(graphics, 0, 0x00FF00);
  // The box is 12 wide and starts at -6, so its left half is clipped and columns 0 to 5 are
  // painted. The y value is the baseline: with an ascent of 6 the box ends on row 6, just above 7.
  HostService<DrawString>("RuntimeGraphicsDrawString")(graphics, text, -6, 7, 0);
  EXPECT_EQ(surface->Pixel(0, 1), 0x00FF00u);  // rows 1 to 6 above baseline 7
  EXPECT_EQ(surface->Pixel(5, 6), 0x00FF00u);
  EXPECT_EQ(surface->Pixel(6, 6), 0u);
  EXPECT_EQ(surface->Pixel(0, 7), 0u);
  EXPECT_EQ(surface->Pixel(0, 0), 0u);
  // Held as a copy, so it does not depend on the lifetime of the list that CallsNamed returns.
  const auto call = host.Graphics(graphics)->CallsNamed("RuntimeGraphicsDrawString").at(0);
  EXPECT_EQ(call.text, "ab");
  EXPECT_TRUE(call.bold);
  EXPECT_EQ(call.size, 8);
  host.UnlockString(text);
}

// The point (0,3) less the origin (-2,3) is (2,0), so a negative origin moves drawing to the
// right.
TEST_F(HostGraphics, OriginIsSubtractedFromEveryPoint) {
  HostService<SetOrigin>("QUORSetGraphicsOrigin")(graphics, -2, 3);
  int32_t x = 0, y = 0;
  HostService<GetOrigin>("QUORGetGraphicsOrigin")(graphics, &x, &y);
  EXPECT_EQ(x, -2);
  EXPECT_EQ(y, 3);
  HostService<ForeColor>("graphicsForeColorSetter")(graphics, 0, 0x0000FF);
  HostService<Rect4>("RuntimeGraphicsFillRect")(graphics, 0, 3, 1, 1);
  EXPECT_EQ(surface->Pixel(2, 0), 0x0000FFu);
  // The device context keeps the raster's own coordinates.
  HDC dc = HostService<GraphicsDC>("QUORGraphicsDC")(graphics);
  RECT r{0, 0, 1, 1};
  // Drawn at (0,0) through the device context and found at (0,0). With the origin applied it would
  // have gone to (2,-3), outside the raster.
  DrawEdge(dc, &r, EDGE_BUMP, BF_RECT);
  EXPECT_EQ(surface->Pixel(0, 0), win32standin::EdgeFill(EDGE_BUMP, BF_RECT));
  EXPECT_EQ(WindowFromDC(dc), nullptr);  // a picture's context has no window
}

TEST_F(HostGraphics, DescriptionCarriesWidthAndHeightAtTheirBytes) {
  // The width is above 255 so that its second byte is used: 300 is 0x012C, stored low byte first
  // as 0x2C at 8 and 0x01 at 9.
  void* tall = host.NewPicture(300, 17);
  uint8_t bytes[16] = {};
  ASSERT_TRUE(HostService<LockDescription>("QUORLockPictureDescription")(tall, bytes, 7));
  EXPECT_EQ(bytes[8] | bytes[9] << 8, 300);
  EXPECT_EQ(bytes[12], 17);
  EXPECT_EQ(host.PictureDescriptionLocks(tall), 1);
  HostService<UnlockDescription>("unlockPictureDescription")(tall);
  EXPECT_EQ(host.PictureDescriptionLocks(tall), 0);
  // Locking a null picture reports failure, and no unlock is owed for it.
  EXPECT_FALSE(HostService<LockDescription>("QUORLockPictureDescription")(nullptr, bytes, 7));
  host.UnlockObject(tall);
}

// Both PictureGraphics calls return the same object, and each adds a reference that must be given
// back. After one of these and the picture's own reference are released, the graphics still holds
// the picture; the last unlock lets both go.
TEST_F(HostGraphics, GraphicsKeepsItsPictureAlive) {
  void* other = host.NewPicture(2, 2);
  void* otherGraphics = host.PictureGraphics(other);
  EXPECT_EQ(host.PictureGraphics(other), otherGraphics);  // one graphics per picture
  host.UnlockObject(otherGraphics);
  host.UnlockObject(other);
  EXPECT_NE(host.PictureSurface(other), nullptr);  // still drawn into
  host.UnlockObject(otherGraphics);
  // The old pointers serve only as keys for the host's lookup here and are not dereferenced by the
  // test.
  EXPECT_EQ(host.PictureSurface(other), nullptr);
  EXPECT_EQ(host.Graphics(otherGraphics), nullptr);
}

// With the origin at (-10,-5) the point (0,0) lands on (10,5) of the window. The window starts
// white so that the black fill can be told from the pixel beside it at (9,5). Unlike a picture's,
// this device context leads back to its window.
TEST_F(HostGraphics, WindowGraphicsDrawsAtItsOriginOnTheWindow) {
  HWND window = win32standin::CreateHostWindow(40, 30, 0xFFFFFF);
  void* g = host.NewWindowGraphics(window, -10, -5);
  HostService<ForeColor>("graphicsForeColorSetter")(g, 0, 0);
  HostService<Rect4>("RuntimeGraphicsFillRect")(g, 0, 0, 2, 2);
  win32standin::Surface* raster = win32standin::WindowSurface(window);
  EXPECT_EQ(raster->Pixel(10, 5), 0u);
  EXPECT_EQ(raster->Pixel(9, 5), 0xFFFFFFu);
  EXPECT_EQ(WindowFromDC(HostService<GraphicsDC>("QUORGraphicsDC")(g)), window);
  host.UnlockObject(g);
}

}  // namespace
