// The volume label text of Form1.
#include "config_window/form1_rules.h"

#include "common/app_texts.h"

namespace halvorine {

std::wstring VolumeLabelText(int volume) {
  // The bar stays within 0..10, so the percentage is 0..100 and needs no sign.
  return std::wstring(kVolumeTextBefore) + std::to_wstring(volume * 10) + kVolumeTextAfter;
}

}  // namespace halvorine
