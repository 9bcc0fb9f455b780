// The settings record: each setting described once, with its stored form and reading rule.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace halvorine {

// The screen modes of the video list, in list order.
inline constexpr std::array<std::wstring_view, 5> kVideoModes = {
    L"640x480", L"800x600", L"1024x768", L"1280x960", L"1600x1200"};

inline constexpr int kNoVideoMode = -1;
inline constexpr int kVolumeMin = 0;
inline constexpr int kVolumeMax = 10;

// The nine user settings as the window's controls hold them.
// Check box states are 0 or 1; videoIndex indexes kVideoModes.
struct SettingsRecord {
  int useDesktop = 0;
  int videoIndex = kNoVideoMode;
  int sfx = 1;
  int comments = 1;
  int blur = 0;
  int lowCpu = 0;
  int fps = 1;
  int volume = 10;
  int antialias = 0;

  bool operator==(const SettingsRecord&) const = default;
};

enum class FieldKind { CheckBox, VideoMode, Volume };

struct SettingField {
  std::wstring_view valueName;
  int SettingsRecord::*member;
  FieldKind kind;
};

// Value names in the order they are read and written.
inline constexpr std::wstring_view kRootValueName = L"Root";
inline constexpr std::array<SettingField, 9> kSettingFields = {{
    {L"UseDesktopSettings", &SettingsRecord::useDesktop, FieldKind::CheckBox},
    {L"VideoMode", &SettingsRecord::videoIndex, FieldKind::VideoMode},
    {L"SFX", &SettingsRecord::sfx, FieldKind::CheckBox},
    {L"Comments", &SettingsRecord::comments, FieldKind::CheckBox},
    {L"Blur", &SettingsRecord::blur, FieldKind::CheckBox},
    {L"LowCPUusage", &SettingsRecord::lowCpu, FieldKind::CheckBox},
    {L"ShowFPS", &SettingsRecord::fps, FieldKind::CheckBox},
    {L"Volume", &SettingsRecord::volume, FieldKind::Volume},
    {L"Antialias", &SettingsRecord::antialias, FieldKind::CheckBox},
}};

// The state of the controls when the window is created, before anything is read.
SettingsRecord DesignRecord();
// What the Load Defaults button sets.
SettingsRecord DefaultRecord();

// Applies one stored text to its field. An empty text leaves the field alone.
void ApplyStoredText(const SettingField& field, std::wstring_view text, SettingsRecord& record);
// The text that saving stores for a field.
std::wstring StoredText(const SettingField& field, const SettingsRecord& record);

// The volume bar's value for a stored text: `current` for the empty text; numbers are rounded down
// and kept within the bar's range; other text gives the maximum.
int VolumeFromText(std::wstring_view text, int current);

// Whether a text is a value the setting can take, as a policy must hold it: a check box exactly "0"
// or "1", the video mode exactly one of the list's items, the volume a whole number from 0 to 10 in
// decimal digits alone (leading zeros allowed).
bool IsSettingValue(const SettingField& field, std::wstring_view text);

// What became of a write to the registry. A refusal for lack of rights is told apart from other
// failures: it is what sends the settings to the user's own key.
enum class WriteStatus { Stored, AccessDenied, Failed };

using ReadValue = std::function<std::wstring(std::wstring_view valueName)>;
using WriteValue = std::function<WriteStatus(std::wstring_view valueName, std::wstring_view text)>;

// Whether the settings could be read: NotInstalled when the install root is missing, Unreadable
// when the machine's key exists but may not be read.
enum class LoadStatus { Loaded, NotInstalled, Unreadable };

// Which settings a policy sets, indexed like kSettingFields. A locked setting shows the policy's
// value and is never saved, so that the user's own stored choice returns when the policy goes.
using LockedFields = std::array<bool, kSettingFields.size()>;

inline bool AnyLocked(const LockedFields& locked) {
  for (bool isLocked : locked) {
    if (isLocked) return true;
  }
  return false;
}

inline bool AllLocked(const LockedFields& locked) {
  for (bool isLocked : locked) {
    if (!isLocked) return false;
  }
  return true;
}

// Where the settings are read from, first to last for each setting. An empty reader is a layer
// that is not there. The install root comes from the machine's key alone, never from a policy.
struct SettingsSources {
  ReadValue machinePolicy;
  ReadValue userPolicy;
  ReadValue user;
  ReadValue machine;
};

// Reads the install root from the machine's key, then each setting from the first layer that holds
// a text for it, by that setting's reading rule. A policy's text counts only when it is a value of
// its setting (IsSettingValue); any other is as if the policy were not there. A setting whose text
// comes from a policy is locked. Returns false, with nothing read after it, when the install root
// is empty.
bool LoadManagedRecord(const SettingsSources& sources, std::wstring& rootDir,
                       SettingsRecord& record, LockedFields& locked);

// Writes the nine settings in the stored order, skipping locked ones. Stored only when every write
// was stored; AccessDenied when any write was refused for lack of rights.
WriteStatus SaveRecord(const SettingsRecord& record, const WriteValue& write,
                       const LockedFields& locked = {});

// Where a save ended up. MachineHiddenByUser: stored in the machine's key, but the user's own older
// values could be neither removed nor replaced, so they still win over it for this user.
// NothingToSave: every setting is locked, so no key was touched.
enum class SavedTo { Machine, User, MachineHiddenByUser, Nowhere, NothingToSave };

// Saves to the machine's key; when that is refused for lack of rights, to the user's own key.
// After a save to the machine's key the user's own values are cleared, or when they cannot be,
// overwritten with the same values, so that what was saved last is what the user sees. With every
// setting locked there is nothing to save: no key is opened, so none is created either.
struct SaveLayers {
  std::function<WriteStatus()> saveMachine;
  std::function<WriteStatus()> saveUser;
  // Stored when the user's key holds none of the settings afterwards.
  std::function<WriteStatus()> clearUser;
};
SavedTo SaveLayered(const SaveLayers& layers, const LockedFields& locked = {});

}  // namespace halvorine
