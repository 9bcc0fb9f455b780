// The settings record: each setting described once, with its stored form and reading rule.
#pragma once

#include <array>
#include <cstddef>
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

struct SettingsRecord;
// A setting's state when the window is created, before anything is read: its row's design state.
constexpr int DesignState(int SettingsRecord::*member);

// The nine user settings as the window's controls hold them, each described by its row in
// kSettingFields below. Check box states are 0 or 1; videoIndex indexes kVideoModes.
struct SettingsRecord {
  int useDesktop = DesignState(&SettingsRecord::useDesktop);
  int videoIndex = DesignState(&SettingsRecord::videoIndex);
  int sfx = DesignState(&SettingsRecord::sfx);
  int comments = DesignState(&SettingsRecord::comments);
  int blur = DesignState(&SettingsRecord::blur);
  int lowCpu = DesignState(&SettingsRecord::lowCpu);
  int fps = DesignState(&SettingsRecord::fps);
  int volume = DesignState(&SettingsRecord::volume);
  int antialias = DesignState(&SettingsRecord::antialias);

  bool operator==(const SettingsRecord&) const = default;
};

enum class FieldKind { CheckBox, VideoMode, Volume };

// A setting's place on the engine's command line, in the line's own order: the size (the
// desktop's own while the desktop box is checked, otherwise the list's mode), then after a "-" one
// digit for each flag, then the volume.
enum class EnginePlace { DesktopSize, Mode, Flag1, Flag2, Flag3, Flag4, Flag5, Flag6, Volume };

struct SettingField {
  std::wstring_view valueName;  // the registry value that stores it
  FieldKind kind;
  int SettingsRecord::*member;
  int design;                 // when the window is created, before anything is read
  int defaults;               // what the Load Defaults button sets
  std::wstring_view control;  // the name of the control that shows it in the window's layout
  EnginePlace engine;
};

inline constexpr std::wstring_view kRootValueName = L"Root";

// One row per setting, in the order the settings are read and written. Adding a setting takes its
// row here, its member above and its control's row in the window's layout.
namespace setting_rows {
using enum FieldKind;
using P = EnginePlace;
using R = SettingsRecord;
// clang-format off
inline constexpr std::array<SettingField, 9> kSettingFields = {{
  // value name             kind       member          design        defaults    control         engine
    {L"UseDesktopSettings", CheckBox,  &R::useDesktop, 0,            0,          L"chkDesktop",  P::DesktopSize},
    {L"VideoMode",          VideoMode, &R::videoIndex, kNoVideoMode, 1,          L"cmbVideo",    P::Mode},  // 800x600
    {L"SFX",                CheckBox,  &R::sfx,        1,            1,          L"chkSFX",      P::Flag3},
    {L"Comments",           CheckBox,  &R::comments,   1,            1,          L"chkComments", P::Flag4},
    {L"Blur",               CheckBox,  &R::blur,       0,            0,          L"chkBlur",     P::Flag5},
    {L"LowCPUusage",        CheckBox,  &R::lowCpu,     0,            0,          L"chkLowCPU",   P::Flag2},
    {L"ShowFPS",            CheckBox,  &R::fps,        1,            1,          L"chkFPS",      P::Flag1},
    {L"Volume",             Volume,    &R::volume,     kVolumeMax,   kVolumeMax, L"HS1",         P::Volume},
    {L"Antialias",          CheckBox,  &R::antialias,  0,            0,          L"chkAA",       P::Flag6},
}};
// clang-format on
}  // namespace setting_rows
using setting_rows::kSettingFields;

constexpr int DesignState(int SettingsRecord::*member) {
  for (const SettingField& field : kSettingFields) {
    if (field.member == member) return field.design;
  }
  return 0;
}

// Every member of the record has a row of its own, and each place on the engine's line one row.
constexpr bool EachRowHasItsOwnMemberAndPlace() {
  for (std::size_t i = 0; i < kSettingFields.size(); ++i) {
    for (std::size_t j = i + 1; j < kSettingFields.size(); ++j) {
      if (kSettingFields[i].member == kSettingFields[j].member ||
          kSettingFields[i].engine == kSettingFields[j].engine) {
        return false;
      }
    }
  }
  return sizeof(SettingsRecord) == kSettingFields.size() * sizeof(int);
}
static_assert(EachRowHasItsOwnMemberAndPlace());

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
