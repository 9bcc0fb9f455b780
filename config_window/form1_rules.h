// The rules that tie Form1's controls together, free of any window.
#pragma once

#include <string>

#include "settings/settings_record.h"

namespace halvorine {

// The volume label for a bar value: "Volume [" value*10 "%]".
std::wstring VolumeLabelText(int volume);

// The video list is usable exactly when the desktop box is not checked and no policy sets the mode.
inline bool VideoListEnabled(int desktopState, bool modeLocked = false) {
  return desktopState != 1 && !modeLocked;
}

// What Load Defaults shows: the defaults, except that settings a policy sets keep what they show.
SettingsRecord DefaultsKeepingLocked(const SettingsRecord& shown, const LockedFields& locked);

// What the user asked of the volume bar.
enum class VolumeScroll {
  LineLeft,  // arrow key or left arrow button
  LineRight,
  PageLeft,  // Page Up or a click in the trough left of the thumb
  PageRight,
  ToMinimum,      // Home
  ToMaximum,      // End
  ThumbTrack,     // the thumb is being dragged to a position
  ThumbPosition,  // the thumb was released at a position
  EndScroll,      // the scroll action is over
  Other,
};

struct VolumeBarState {
  int value;  // the bar's value
  int shown;  // the value the label shows, which follows the thumb during a drag
  bool operator==(const VolumeBarState&) const = default;
};

// The bar after a scroll request. Arrows and trough clicks move by one; every value stays within
// the bar's range; a drag moves only the label until the thumb is released.
VolumeBarState VolumeAfterScroll(int value, VolumeScroll action, int thumb);

}  // namespace halvorine
