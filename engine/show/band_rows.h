// How the rows of a picture are shared among the bands that draw it at the same time.
#pragma once

namespace ulvo {

// The first row of band `index` when `height` rows are shared among `bands` nearly equal bands;
// band i ends where band i + 1 starts, and BandTop(height, bands, bands) is height.
inline int BandTop(int height, int bands, int index) {
  return bands <= 0 ? 0 : static_cast<int>(static_cast<long long>(height) * index / bands);
}

}  // namespace ulvo
