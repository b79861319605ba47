// Device contexts, clipping, frame drawing and themes of the Windows stand-in.
#include "standin/win32/Win32.h"
#include "standin/win32/Win32Control.h"

#include <gtest/gtest.h>

namespace {

using win32standin::Surface;

class DrawingStandIn : public ::testing::Test {
 protected:
  void SetUp() override { win32standin::ResetWindowsStandIn(); }
  void TearDown() override { win32standin::ResetWindowsStandIn(); }

  Surface surface{20, 20, 0x123456};
};

TEST_F(DrawingStandIn, ExcludedRectangleLeavesOnlyTheRing) {
  HWND window = win32standin::CreateHostWindow(1, 1, 0);
  HDC dc = win32standin::CreateSurfaceDC(surface, window);
  EXPECT_EQ(WindowFromDC(dc), window);
  // Removes columns and rows 2 to 7 from the drawable area, so an edge drawn over 0 to 9 leaves a
  // ring two pixels wide.
  ExcludeClipRect(dc, 2, 2, 8, 8);
  RECT r{0, 0, 10, 10};
  EXPECT_TRUE(DrawEdge(dc, &r, EDGE_BUMP, BF_RECT));
  const uint32_t edge = win32standin::EdgeFill(EDGE_BUMP, BF_RECT);
  EXPECT_EQ(surface.Pixel(0, 0), edge);
  EXPECT_EQ(surface.Pixel(1, 9), edge);
  EXPECT_EQ(surface.Pixel(2, 2), 0x123456u);  // clipped away
  EXPECT_EQ(surface.Pixel(7, 7), 0x123456u);
  EXPECT_EQ(surface.Pixel(10, 10), 0x123456u);  // right and bottom are outside
  // A null region lifts the clipping. Without this the box at 3,3 would still lie in the excluded
  // part and nothing would be drawn.
  SelectClipRgn(dc, nullptr);
  RECT box{3, 3, 5, 5};
  DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_CHECKED | DFCS_INACTIVE);
  // 0x500 is DFCS_CHECKED (0x400) combined with DFCS_INACTIVE (0x100).
  EXPECT_EQ(surface.Pixel(3, 3), win32standin::FrameControlFill(DFC_BUTTON, 0x500));

  const auto& calls = win32standin::DcCalls(dc);
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].name, "ExcludeClipRect");
  // The rectangle comes first, then EDGE_BUMP as 9 and BF_RECT as 15.
  EXPECT_EQ(calls[1].args, (std::vector<int32_t>{0, 0, 10, 10, 9, 15}));
  EXPECT_EQ(calls[2].name, "SelectClipRgn");
  EXPECT_EQ(calls[3].args, (std::vector<int32_t>{3, 3, 5, 5, 4, 0x500}));
  EXPECT_LT(calls[0].sequence, calls[3].sequence);
  win32standin::DeleteSurfaceDC(dc);
  EXPECT_FALSE(win32standin::IsDeviceContext(dc));
  EXPECT_EQ(WindowFromDC(dc), nullptr);
}

TEST_F(DrawingStandIn, ThemesOpenPerClassAndDrawTheirParts) {
  HMODULE module = LoadLibraryA("UxTheme.dll");
  auto open = reinterpret_cast<OpenThemeDataFunction>(GetProcAddress(module, "OpenThemeData"));
  auto close = reinterpret_cast<CloseThemeDataFunction>(GetProcAddress(module, "CloseThemeData"));
  auto draw = reinterpret_cast<DrawThemeBackgroundFunction>(
      GetProcAddress(module, "DrawThemeBackground"));
  ASSERT_TRUE(open && close && draw);

  // A known class can be made to refuse, and must then look to the caller just like an unknown
  // one.
  win32standin::SetThemeClassOpens("TREEVIEW", false);
  EXPECT_EQ(open(nullptr, u"TREEVIEW"), nullptr);
  EXPECT_EQ(open(nullptr, u"NOSUCHCLASS"), nullptr);
  HTHEME button = open(nullptr, u"BUTTON");
  ASSERT_NE(button, nullptr);
  // Of the three attempts only the one that returned a handle counts as open.
  EXPECT_EQ(win32standin::OpenThemeCount(), 1);

  HDC dc = win32standin::CreateSurfaceDC(surface, nullptr);
  RECT box{1, 2, 15, 16};
  EXPECT_EQ(draw(button, dc, 3, 8, &box, nullptr), 0);
  EXPECT_EQ(surface.Pixel(1, 2), win32standin::ThemeFill("BUTTON", 3, 8));
  // The last pixel inside: the right and bottom bounds of 15 and 16 are not drawn.
  EXPECT_EQ(surface.Pixel(14, 15), win32standin::ThemeFill("BUTTON", 3, 8));
  EXPECT_EQ(surface.Pixel(15, 16), 0x123456u);
  // The colour depends on the class too, so a pixel drawn with the wrong theme would be noticed.
  EXPECT_NE(win32standin::ThemeFill("BUTTON", 3, 8), win32standin::ThemeFill("HEADER", 3, 8));
  const auto& call = win32standin::DcCalls(dc).at(0);
  EXPECT_EQ(call.text, "BUTTON");
  EXPECT_EQ(call.args, (std::vector<int32_t>{3, 8, 1, 2, 15, 16, 0}));

  EXPECT_EQ(close(button), 0);
  // The first close ends the handle's life, so a second close and a later draw must report
  // failure, shown by a nonzero result.
  EXPECT_NE(close(button), 0);
  EXPECT_NE(draw(button, dc, 3, 8, &box, nullptr), 0);
  EXPECT_EQ(win32standin::OpenThemeCount(), 0);
}

}  // namespace
