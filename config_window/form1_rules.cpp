// The volume label and the volume bar's stepping.
#include "config_window/form1_rules.h"

#include <algorithm>

#include "common/app_texts.h"
#include "settings/settings_record.h"

namespace halvorine {

std::wstring VolumeLabelText(int volume) {
  // The bar stays within 0..10, so the percentage is 0..100 and needs no sign.
  return std::wstring(kVolumeTextBefore) + std::to_wstring(volume * 10) + kVolumeTextAfter;
}

SettingsRecord DefaultsKeepingLocked(const SettingsRecord& shown, const LockedFields& locked) {
  SettingsRecord record = DefaultRecord();
  for (size_t i = 0; i < kSettingFields.size(); ++i) {
    if (locked[i]) record.*kSettingFields[i].member = shown.*kSettingFields[i].member;
  }
  return record;
}

VolumeBarState VolumeAfterScroll(int value, VolumeScroll action, int thumb) {
  int next = value;
  switch (action) {
    case VolumeScroll::LineLeft:
    case VolumeScroll::PageLeft:
      next = value - 1;
      break;
    case VolumeScroll::LineRight:
    case VolumeScroll::PageRight:
      next = value + 1;
      break;
    case VolumeScroll::ToMinimum:
      next = kVolumeMin;
      break;
    case VolumeScroll::ToMaximum:
      next = kVolumeMax;
      break;
    case VolumeScroll::ThumbTrack:
      return {value, std::clamp(thumb, kVolumeMin, kVolumeMax)};
    case VolumeScroll::ThumbPosition:
      next = thumb;
      break;
    case VolumeScroll::EndScroll:
    case VolumeScroll::Other:
      // A drag that ended without a new value puts the label back on the value.
      break;
  }
  next = std::clamp(next, kVolumeMin, kVolumeMax);
  return {next, next};
}

}  // namespace halvorine
