// The programs under test and their settings key, as a test or a benchmark finds and prepares
// them: paths named by the environment, the module started, the settings key written directly.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "harness/process_win.h"
#include "settings/registry_store_win.h"

namespace halvorine::test {

// A path as the programs under Wine see it: a Unix path (from "/") on drive Z:, a Windows path
// as it is.
std::wstring WindowsPath(std::wstring_view path);
std::wstring WindowsPath(const char* path);
// The programs a test drives from outside, of the build under test (64-bit or 32-bit), named at
// run time by the test's environment: HALVORINE_TEST_MODULE (the module),
// HALVORINE_TEST_FAKE_ENGINE_DIR (the folder of the fixture engine), HALVORINE_TEST_ENGINE_DIR (the
// folder of the reference engine). A program started without the one it needs stops with a
// message.
std::wstring ModulePath();
std::wstring FakeEngineDir();
std::wstring EngineDir();
// A folder of the session's own for what the programs under test write and a test reads back.
std::wstring TestOutputDir();
// A temporary file path under the test output folder, unique per call.
std::wstring TempFilePath(const std::wstring& stem);

Process StartModule(const std::wstring& arguments);

// The settings keys: the machine's, in the view the module uses, the user's own, and the two
// policy keys that Group Policy writes.
enum class Layer { Machine, User, MachinePolicy, UserPolicy };
const RegistryKeyName& SettingsKeyName(Layer layer);
// A key opened, or created when missing, in its own view; empty on failure.
win::UniqueKey OpenKey(const RegistryKeyName& name, REGSAM access);
win::UniqueKey CreateKey(const RegistryKeyName& name, REGSAM access);

// The settings key, removed and written directly.
void DeleteSettingsKey(Layer layer = Layer::Machine);
void StoreSetting(const std::wstring& name, const std::wstring& text, Layer layer = Layer::Machine);
void StoreRaw(const std::wstring& name, DWORD type, const void* data, DWORD size,
              Layer layer = Layer::Machine);
bool SettingsKeyExists(Layer layer = Layer::Machine);
// Every value under the settings key as name -> (type, data bytes).
struct RawValue {
  DWORD type = 0;
  std::vector<BYTE> data;
  bool operator==(const RawValue&) const = default;
};
std::vector<std::pair<std::wstring, RawValue>> SettingsKeyValues(Layer layer = Layer::Machine);

// A REG_SZ value of any key in the 32-bit view, where the module keeps the machine's settings, read
// or written through the store's own functions, opening the key for the one call; the write
// creates the key when it is missing.
std::wstring ReadRegString(HKEY root, const std::wstring& keyPath, const std::wstring& valueName);
WriteStatus WriteRegString(HKEY root, const std::wstring& keyPath, const std::wstring& valueName,
                           const std::wstring& data);

}  // namespace halvorine::test
