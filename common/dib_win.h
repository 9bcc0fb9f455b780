// The bitmaps the programs draw into and read back: 32 bits a pixel, rows from the top.
#pragma once

#include <windows.h>

namespace halvorine::win {

// Describes such a bitmap of `width` x `height` pixels, as CreateDIBSection and SetDIBitsToDevice
// take it: top-down (a negative height), so row 0 is the top row in memory as on the screen.
inline BITMAPINFO TopDownBitmapInfo(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

}  // namespace halvorine::win
