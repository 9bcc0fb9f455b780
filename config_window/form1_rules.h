// The two rules that tie Form1's controls together, free of any window.
#pragma once

#include <string>

namespace halvorine {

// The volume label for a bar value: "Volume [" value*10 "%]".
std::wstring VolumeLabelText(int volume);

// The video list is usable exactly when the desktop box is not checked.
inline bool VideoListEnabled(int desktopState) { return desktopState != 1; }

}  // namespace halvorine
