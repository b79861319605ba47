// A raster of 32-bit pixels (host colours, 0x00RRGGBB) that windows, device
// contexts and the host's pictures draw into, so tests can read back what
// was painted. Writes outside the raster are dropped.
#pragma once

#include "standin/win32/Win32.h"

#include <cstdint>
#include <vector>

namespace win32standin {

class WIN32_API Surface {
 public:
  Surface(int width, int height, uint32_t fill);

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < mWidth && y < mHeight; }
  // 0xFF000000 (no colour) for a point outside.
  uint32_t Pixel(int x, int y) const;
  void SetPixel(int x, int y, uint32_t colour);

 private:
  int mWidth;
  int mHeight;
  std::vector<uint32_t> mPixels;
};

constexpr uint32_t kOutsideSurface = 0xFF000000;

}  // namespace win32standin
