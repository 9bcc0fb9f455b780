// Fuzzes the decoding of raw registry data, the reading rules and the argument text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "settings/registry_data.h"
#include "settings/settings_record.h"
#include "settings/settings_record_testing.h"
#include "startup/screensaver_switch.h"

using namespace halvorine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // First byte picks the value type; the rest is the raw value data.
  const std::uint32_t type = data[0] % 8;
  const std::wstring text = DecodeRegSz(type, data + 1, size - 1);
  if (type != kRegSz && !text.empty()) std::abort();
  if (text.find(L'\0') != std::wstring::npos) std::abort();
  if (text.size() > (size - 1) / 2) std::abort();

  SettingsRecord record = DesignRecord();
  record.videoIndex = 0;
  for (const SettingField& field : kSettingFields) {
    ApplyStoredText(field, text, record);
    const int value = record.*field.member;
    switch (field.kind) {
      case FieldKind::CheckBox:
        if (value != 0 && value != 1) std::abort();
        break;
      case FieldKind::VideoMode:
        if (value < 0 || value >= static_cast<int>(kVideoModes.size())) std::abort();
        break;
      case FieldKind::Volume:
        if (value < kVolumeMin || value > kVolumeMax) std::abort();
        break;
    }
  }
  // The stored texts of any record read back into the same record.
  SettingsRecord reread = DesignRecord();
  for (const SettingField& field : kSettingFields)
    ApplyStoredText(field, StoredText(field, record), reread);
  if (!(reread == record)) std::abort();

  // Two layers: the user's key holds the first half of the text, the machine's the rest.
  const std::wstring userText = text.substr(0, text.size() / 2);
  const std::wstring machineText = text.substr(text.size() / 2);
  std::wstring root;
  SettingsRecord layered = DesignRecord();
  const bool installed =
      LoadLayeredRecord([&](std::wstring_view) { return machineText; },
                        [&](std::wstring_view) { return userText; }, root, layered);
  if (installed != !machineText.empty() || root != machineText) std::abort();
  SettingsRecord expected = DesignRecord();
  expected.videoIndex = 0;
  if (installed) {
    for (const SettingField& field : kSettingFields)
      ApplyStoredText(field, userText.empty() ? machineText : userText, expected);
  }
  if (!(layered == expected)) std::abort();

  const std::wstring_view arguments = ArgumentText(text);
  if (arguments.size() > text.size()) std::abort();
  ModeFromArguments(arguments);
  return 0;
}
