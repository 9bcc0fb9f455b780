// The build's programs arrive as Unix paths from CTest and are used through Wine's drive Z:.
#include "harness/programs_win.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace halvorine::test {

// "/build/a.exe" becomes "Z:\build\a.exe". A path that does not begin with a slash, the empty one
// included, comes back unchanged, so converting twice does no harm.
std::wstring WindowsPath(std::wstring_view path) {
  if (path.empty() || path.front() != L'/') return std::wstring(path);
  std::wstring onDriveZ = L"Z:";
  for (wchar_t c : path) onDriveZ.push_back(c == L'/' ? L'\\' : c);
  return onDriveZ;
}

std::wstring WindowsPath(const char* path) {
  // Each byte becomes one wide character without any decoding, so the path must be plain ASCII,
  // and it must not be null.
  const std::string_view narrow(path);
  return WindowsPath(std::wstring(narrow.begin(), narrow.end()));
}

namespace {
// A path named by the environment: a Unix path of the build, or already a Windows one.
std::wstring PathFromEnvironment(const wchar_t* name) {
  wchar_t value[MAX_PATH * 2] = L"";
  const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH * 2);
  // The call returns 0 for a missing or empty variable, and the size it needs, terminator
  // included, when the buffer is too small. With 520 characters of room, 519 is the longest path
  // accepted.
  if (length == 0 || length >= MAX_PATH * 2) {
    std::fwprintf(stderr,
                  L"%ls is missing or too long: run the test through CTest, which names the build "
                  L"under test\n",
                  name);
    std::exit(2);
  }
  return WindowsPath(std::wstring_view(value, length));
}
}  // namespace

std::wstring ModulePath() { return PathFromEnvironment(L"HALVORINE_TEST_MODULE"); }
std::wstring FakeEngineDir() { return PathFromEnvironment(L"HALVORINE_TEST_FAKE_ENGINE_DIR"); }
std::wstring EngineDir() { return PathFromEnvironment(L"HALVORINE_TEST_ENGINE_DIR"); }
std::wstring TestOutputDir() {
  // In the session's own temporary folder: the 64-bit and the 32-bit runs of one test program go
  // side by side in two sessions, whose process ids repeat, and must never share a file.
  static const std::wstring dir = [] {
    wchar_t temp[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    if (length == 0 || length >= MAX_PATH) {
      std::fwprintf(stderr, L"the temporary folder is unknown or too long\n");
      std::exit(2);
    }
    // GetTempPathW ends its answer with a backslash, so the folder name is appended directly.
    std::wstring path = std::wstring(temp, length) + L"halvorine-tests";
    if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      std::fwprintf(stderr, L"%ls cannot be made: error %lu\n", path.c_str(), GetLastError());
      std::exit(2);
    }
    return path;
  }();
  return dir;
}

std::wstring TempFilePath(const std::wstring& stem) {
  static LONG counter = 0;
  // The atomic count keeps threads apart and the process id keeps programs apart: the first call
  // with stem "stats" in process 312 gives "stats-312-1.txt". Only the name is made here, not the
  // file.
  const LONG n = InterlockedIncrement(&counter);
  return TestOutputDir() + L"\\" + stem + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(n) + L".txt";
}

// Keep the returned Process for as long as the module should run, since its destructor ends it.
Process StartModule(const std::wstring& arguments) { return StartProgram(ModulePath(), arguments); }

namespace {
// DeleteSettingsKey cuts the last part off a layer's path and deletes this name there, so it has
// to equal the last part of each layer's path.
constexpr wchar_t kSettingsLeaf[] = L"Halvorine Screensaver";
}  // namespace

win::UniqueKey OpenKey(const RegistryKeyName& name, REGSAM access) {
  win::UniqueKey key;
  // The view comes from the name, so callers pass access rights only.
  RegOpenKeyExW(name.root, name.path, 0, access | name.view, key.put());
  return key;
}

win::UniqueKey CreateKey(const RegistryKeyName& name, REGSAM access) {
  win::UniqueKey key;
  RegCreateKeyExW(name.root, name.path, 0, nullptr, 0, access | name.view, nullptr, key.put(),
                  nullptr);
  return key;
}

const RegistryKeyName& SettingsKeyName(Layer layer) {
  switch (layer) {
    case Layer::Machine:
      return kMachineSettings;
    case Layer::User:
      return kUserSettings;
    case Layer::MachinePolicy:
      return kMachinePolicy;
    // Leaves the switch for the return below it, which gives every path a result.
    case Layer::UserPolicy:
      break;
  }
  return kUserPolicy;
}

void DeleteSettingsKey(Layer layer) {
  const RegistryKeyName& name = SettingsKeyName(layer);
  const std::wstring path = name.path;
  const std::wstring parentPath = path.substr(0, path.rfind(L'\\'));
  win::UniqueKey parent;
  if (RegOpenKeyExW(name.root, parentPath.c_str(), 0, KEY_ALL_ACCESS | name.view, parent.put()) ==
      ERROR_SUCCESS) {
    // Given a subkey name, RegDeleteTreeW removes that key itself along with all it holds, which
    // is why the parent is opened. A missing parent means there is nothing to delete.
    RegDeleteTreeW(parent.get(), kSettingsLeaf);
  }
}

void StoreSetting(const std::wstring& name, const std::wstring& text, Layer layer) {
  const win::UniqueKey key = CreateKey(SettingsKeyName(layer), KEY_SET_VALUE);
  // Qualified because this namespace's own four-argument WriteRegString hides the store's.
  halvorine::WriteRegString(key.get(), name, text);
}

void StoreRaw(const std::wstring& name, DWORD type, const void* data, DWORD size, Layer layer) {
  const win::UniqueKey key = CreateKey(SettingsKeyName(layer), KEY_SET_VALUE);
  // The bytes go in unchecked, so a test can store another type or a broken string: 5 bytes as
  // REG_SZ read back as at most two characters.
  RegSetValueExW(key.get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
}

bool SettingsKeyExists(Layer layer) {
  return static_cast<bool>(OpenKey(SettingsKeyName(layer), KEY_READ));
}

std::vector<std::pair<std::wstring, RawValue>> SettingsKeyValues(Layer layer) {
  std::vector<std::pair<std::wstring, RawValue>> values;
  const win::UniqueKey key = OpenKey(SettingsKeyName(layer), KEY_READ);
  if (!key) return values;
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    // Both lengths are overwritten by each call, so they are set to the full buffer sizes again on
    // every pass.
    DWORD nameLength = 256;
    BYTE data[4096];
    DWORD size = sizeof(data);
    DWORD type = 0;
    // Any failure ends the list, not just its end: a name must fit 255 characters and its data
    // 4096 bytes.
    if (RegEnumValueW(key.get(), index, name, &nameLength, nullptr, &type, data, &size) !=
        ERROR_SUCCESS)
      break;
    values.emplace_back(std::wstring(name, nameLength),
                        RawValue{type, std::vector<BYTE>(data, data + size)});
  }
  // The registry promises no order, so sorting by name lets two snapshots be compared directly.
  std::sort(values.begin(), values.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return values;
}

std::wstring ReadRegString(HKEY root, const std::wstring& keyPath, const std::wstring& valueName) {
  const win::UniqueKey key = OpenKey({root, keyPath.c_str(), KEY_WOW64_32KEY}, KEY_QUERY_VALUE);
  // A key that did not open is passed on as null and reads as empty text, just like a missing
  // value.
  return halvorine::ReadRegString(key.get(), valueName);
}

WriteStatus WriteRegString(HKEY root, const std::wstring& keyPath, const std::wstring& valueName,
                           const std::wstring& data) {
  win::UniqueKey key;
  const LONG created =
      RegCreateKeyExW(root, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, key.put(), nullptr);
  if (created != ERROR_SUCCESS) {
    // Sorted as the store sorts its own results, so a refused key and a refused value look the
    // same to the caller.
    return created == ERROR_ACCESS_DENIED ? WriteStatus::AccessDenied : WriteStatus::Failed;
  }
  return halvorine::WriteRegString(key.get(), valueName, data);
}

}  // namespace halvorine::test
