// Reading rules and stored texts of the settings record.
#include "settings/settings_record.h"

#include <algorithm>
#include <cmath>

namespace halvorine {

SettingsRecord DesignRecord() { return SettingsRecord{}; }

SettingsRecord DefaultRecord() {
  SettingsRecord record;
  for (const SettingField& field : kSettingFields) record.*field.member = field.defaults;
  return record;
}

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// A plain decimal number: optional sign, digits, optional fraction.
// Locale separators and exponents are not accepted: the program only stores digits.
bool ParseDecimal(std::wstring_view text, double& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
    negative = text[i] == L'-';
    ++i;
  }
  double number = 0;
  size_t digits = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) {
    number = number * 10 + (text[i] - L'0');
  }
  if (i < text.size() && text[i] == L'.') {
    ++i;
    double scale = 0.1;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++digits, scale /= 10) {
      number += (text[i] - L'0') * scale;
    }
  }
  if (digits == 0 || i != text.size()) return false;
  value = negative ? -number : number;
  return true;
}

}  // namespace

int VolumeFromText(std::wstring_view text, int current) {
  if (text.empty()) return current;
  double number = 0;
  if (!ParseDecimal(text, number)) return kVolumeMax;
  const double floored = std::floor(number);
  if (floored < kVolumeMin) return kVolumeMin;
  if (floored > kVolumeMax) return kVolumeMax;
  return static_cast<int>(floored);
}

bool IsSettingValue(const SettingField& field, std::wstring_view text) {
  switch (field.kind) {
    case FieldKind::CheckBox:
      return text == L"0" || text == L"1";
    case FieldKind::VideoMode:
      return std::find(kVideoModes.begin(), kVideoModes.end(), text) != kVideoModes.end();
    case FieldKind::Volume: {
      if (text.empty() || !std::all_of(text.begin(), text.end(), IsDigit)) return false;
      // Leading zeros add nothing; the value is given up as soon as it passes the bar's maximum.
      int value = 0;
      for (wchar_t digit : text) {
        value = value * 10 + (digit - L'0');
        if (value > kVolumeMax) return false;
      }
      return true;
    }
  }
  return false;
}

void ApplyStoredText(const SettingField& field, std::wstring_view text, SettingsRecord& record) {
  if (text.empty()) return;
  int& value = record.*field.member;
  switch (field.kind) {
    case FieldKind::CheckBox:
      value = text == L"1" ? 1 : 0;
      break;
    case FieldKind::VideoMode:
      for (size_t i = 0; i < kVideoModes.size(); ++i) {
        if (kVideoModes[i] == text) {
          value = static_cast<int>(i);
          break;
        }
      }
      break;
    case FieldKind::Volume:
      value = VolumeFromText(text, value);
      break;
  }
}

std::wstring StoredText(const SettingField& field, const SettingsRecord& record) {
  const int value = record.*field.member;
  if (field.kind == FieldKind::VideoMode) {
    if (value < 0 || value >= static_cast<int>(kVideoModes.size())) return {};
    return std::wstring(kVideoModes[value]);
  }
  return std::to_wstring(value);
}

bool LoadManagedRecord(const SettingsSources& sources, std::wstring& rootDir,
                       SettingsRecord& record, LockedFields& locked) {
  locked = {};
  // Loading first selects the list's first item, which stays when no stored text matches an item.
  for (const SettingField& field : kSettingFields) {
    if (field.kind == FieldKind::VideoMode) record.*field.member = 0;
  }
  // The install folder belongs to the installer: a root in a policy or the user's key is never
  // used.
  rootDir = sources.machine(kRootValueName);
  if (rootDir.empty()) return false;
  for (size_t i = 0; i < kSettingFields.size(); ++i) {
    const SettingField& field = kSettingFields[i];
    const auto textOf = [&field](const ReadValue& read) {
      return read ? read(field.valueName) : std::wstring();
    };
    // A policy that holds no value of its setting, a typing slip for instance, is not configured:
    // it must not force a value that nobody chose.
    const auto policyOf = [&](const ReadValue& read) {
      std::wstring text = textOf(read);
      return IsSettingValue(field, text) ? text : std::wstring();
    };
    std::wstring text = policyOf(sources.machinePolicy);
    if (text.empty()) text = policyOf(sources.userPolicy);
    locked[i] = !text.empty();
    if (text.empty()) text = textOf(sources.user);
    if (text.empty()) text = textOf(sources.machine);
    ApplyStoredText(field, text, record);
  }
  return true;
}

WriteStatus SaveRecord(const SettingsRecord& record, const WriteValue& write,
                       const LockedFields& locked) {
  WriteStatus outcome = WriteStatus::Stored;
  for (size_t i = 0; i < kSettingFields.size(); ++i) {
    if (locked[i]) continue;
    const SettingField& field = kSettingFields[i];
    // Every value is written even after a failure, so one refused value loses no others.
    const WriteStatus status = write(field.valueName, StoredText(field, record));
    // A refusal for lack of rights outweighs any other failure.
    if (status == WriteStatus::AccessDenied) {
      outcome = status;
    } else if (status == WriteStatus::Failed && outcome == WriteStatus::Stored) {
      outcome = status;
    }
  }
  return outcome;
}

SavedTo SaveLayered(const SaveLayers& layers, const LockedFields& locked) {
  if (AllLocked(locked)) return SavedTo::NothingToSave;
  const WriteStatus machine = layers.saveMachine();
  if (machine == WriteStatus::Stored) {
    if (layers.clearUser() == WriteStatus::Stored) return SavedTo::Machine;
    // The user's older values would win over the new ones: give them the new ones too.
    if (layers.saveUser() == WriteStatus::Stored) return SavedTo::Machine;
    return SavedTo::MachineHiddenByUser;
  }
  // Only a refusal for lack of rights moves the settings to the user: any other failure is a
  // fault of the machine's key that the user must hear about.
  if (machine == WriteStatus::AccessDenied && layers.saveUser() == WriteStatus::Stored) {
    return SavedTo::User;
  }
  return SavedTo::Nowhere;
}

}  // namespace halvorine
