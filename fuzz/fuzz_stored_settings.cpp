// Fuzzes the decoding of raw registry data, the reading rules, the policy values and the argument
// text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "settings/registry_data.h"
#include "settings/settings_record.h"
#include "startup/screensaver_switch.h"

using namespace halvorine;

namespace {

// A value of the setting, told by its round trip rather than by the rule's own code: the text
// reads into a value whose stored text is the text itself, leading zeros of a volume aside.
bool ReadsBackUnchanged(const SettingField& field, const std::wstring& text) {
  if (text.empty()) return false;
  std::wstring expected = text;
  if (field.kind == FieldKind::Volume) {
    for (wchar_t c : text) {
      if (c < L'0' || c > L'9') return false;
    }
    expected.erase(0, expected.find_first_not_of(L'0'));
    if (expected.empty()) expected = L"0";
  }
  SettingsRecord record = DesignRecord();
  record.videoIndex = 0;
  ApplyStoredText(field, text, record);
  return StoredText(field, record) == expected;
}

}  // namespace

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
    if (IsSettingValue(field, text) != ReadsBackUnchanged(field, text)) std::abort();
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

  // Four layers, a quarter of the text each: the machine's and the user's policy, the user's key
  // and the machine's key, which alone gives the install root.
  const std::size_t quarter = text.size() / 4;
  const std::wstring layers[4] = {text.substr(0, quarter), text.substr(quarter, quarter),
                                  text.substr(2 * quarter, quarter), text.substr(3 * quarter)};
  auto reader = [](const std::wstring& layerText) {
    return [&layerText](std::wstring_view) { return layerText; };
  };
  std::wstring root;
  SettingsRecord managed = DesignRecord();
  LockedFields locked{};
  const bool installed = LoadManagedRecord(
      {reader(layers[0]), reader(layers[1]), reader(layers[2]), reader(layers[3])}, root, managed,
      locked);
  if (installed != !layers[3].empty() || root != layers[3]) std::abort();
  SettingsRecord expected = DesignRecord();
  expected.videoIndex = 0;
  LockedFields expectedLocked{};
  if (installed) {
    // Each setting from the first layer with a text; a policy's only when it is a value of it.
    for (std::size_t i = 0; i < kSettingFields.size(); ++i) {
      std::size_t first = 0;
      while (first < 3 && (layers[first].empty() ||
                           (first < 2 && !ReadsBackUnchanged(kSettingFields[i], layers[first])))) {
        ++first;
      }
      ApplyStoredText(kSettingFields[i], layers[first], expected);
      expectedLocked[i] = first < 2;
    }
  }
  if (!(managed == expected) || locked != expectedLocked) std::abort();

  const std::wstring_view arguments = ArgumentText(text);
  if (arguments.size() > text.size()) std::abort();
  ModeFromArguments(arguments);
  return 0;
}
