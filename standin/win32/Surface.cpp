// The raster behind windows and pictures.
#include "standin/win32/Surface.h"

#include <cstddef>

namespace win32standin {

// Stores the raster row by row in one vector, so on a surface 10 wide pixel (3, 2) is element 23;
// a negative size becomes 0, which leaves no point inside.
Surface::Surface(int width, int height, uint32_t fill)
    : mWidth(width > 0 ? width : 0),
      mHeight(height > 0 ? height : 0),
      mPixels(static_cast<size_t>(mWidth) * mHeight, fill) {}

uint32_t Surface::Pixel(int x, int y) const {
  return Contains(x, y) ? mPixels[static_cast<size_t>(y) * mWidth + x] : kOutsideSurface;
}

void Surface::SetPixel(int x, int y, uint32_t colour) {
  // Clearing the top byte keeps a written pixel from ever equalling kOutsideSurface.
  if (Contains(x, y)) mPixels[static_cast<size_t>(y) * mWidth + x] = colour & 0xFFFFFF;
}

}  // namespace win32standin
