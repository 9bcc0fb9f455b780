// Helpers for the Windows tests.
#include "tests/win/test_support_win.h"

#include <algorithm>
#include <utility>

#include "settings/registry_store_win.h"

namespace halvorine::test {

std::wstring WindowsPath(const char* unixPath) {
  std::wstring path = L"Z:";
  for (const char* c = unixPath; *c != '\0'; ++c)
    path.push_back(*c == '/' ? L'\\' : static_cast<wchar_t>(*c));
  return path;
}

std::wstring ModulePath() { return WindowsPath(HALVORINE_SCR_PATH); }
std::wstring FakeEngineDir() { return WindowsPath(HALVORINE_FAKE_ENGINE_DIR); }
std::wstring TestOutputDir() { return WindowsPath(HALVORINE_TEST_OUTPUT_DIR); }

namespace {
constexpr wchar_t kSettingsLeaf[] = L"Halvorine Screensaver";

const RegistryKeyName& KeyOf(Layer layer) {
  return layer == Layer::Machine ? kMachineSettings : kUserSettings;
}

win::UniqueKey OpenKey(const RegistryKeyName& name, REGSAM access) {
  win::UniqueKey key;
  RegOpenKeyExW(name.root, name.path, 0, access | name.view, key.put());
  return key;
}

win::UniqueKey CreateKey(const RegistryKeyName& name, REGSAM access) {
  win::UniqueKey key;
  RegCreateKeyExW(name.root, name.path, 0, nullptr, 0, access | name.view, nullptr, key.put(),
                  nullptr);
  return key;
}
}  // namespace

void DeleteSettingsKey(Layer layer) {
  const RegistryKeyName& name = KeyOf(layer);
  const std::wstring path = name.path;
  const std::wstring parentPath = path.substr(0, path.rfind(L'\\'));
  win::UniqueKey parent;
  if (RegOpenKeyExW(name.root, parentPath.c_str(), 0, KEY_ALL_ACCESS | name.view, parent.put()) ==
      ERROR_SUCCESS) {
    RegDeleteTreeW(parent.get(), kSettingsLeaf);
  }
}

void StoreSetting(const std::wstring& name, const std::wstring& text, Layer layer) {
  const win::UniqueKey key = CreateKey(KeyOf(layer), KEY_SET_VALUE);
  WriteRegString(key.get(), name, text);
}

void StoreRaw(const std::wstring& name, DWORD type, const void* data, DWORD size, Layer layer) {
  const win::UniqueKey key = CreateKey(KeyOf(layer), KEY_SET_VALUE);
  RegSetValueExW(key.get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
}

bool SettingsKeyExists(Layer layer) { return static_cast<bool>(OpenKey(KeyOf(layer), KEY_READ)); }

std::vector<std::pair<std::wstring, RawValue>> SettingsKeyValues(Layer layer) {
  std::vector<std::pair<std::wstring, RawValue>> values;
  const win::UniqueKey key = OpenKey(KeyOf(layer), KEY_READ);
  if (!key) return values;
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    DWORD nameLength = 256;
    BYTE data[4096];
    DWORD size = sizeof(data);
    DWORD type = 0;
    if (RegEnumValueW(key.get(), index, name, &nameLength, nullptr, &type, data, &size) !=
        ERROR_SUCCESS)
      break;
    values.emplace_back(std::wstring(name, nameLength),
                        RawValue{type, std::vector<BYTE>(data, data + size)});
  }
  std::sort(values.begin(), values.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return values;
}

ReadOnlyKey::ReadOnlyKey(Layer layer) : ReadOnlyKey(KeyOf(layer)) {}

ReadOnlyKey::ReadOnlyKey(const RegistryKeyName& name) : key_(name) {
  const win::UniqueKey key = CreateKey(name, READ_CONTROL | WRITE_DAC);
  if (!key) return;
  DWORD size = 0;
  RegGetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, nullptr, &size);
  original_.resize(size);
  if (size == 0 || RegGetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, original_.data(),
                                     &size) != ERROR_SUCCESS) {
    return;
  }
  // Everyone may read the key and change its security, nothing else.
  BYTE everyone[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = sizeof(everyone);
  if (!CreateWellKnownSid(WinWorldSid, nullptr, everyone, &sidSize)) return;
  std::vector<BYTE> acl(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + sidSize);
  auto* list = reinterpret_cast<PACL>(acl.data());
  SECURITY_DESCRIPTOR descriptor;
  applied_ = InitializeAcl(list, static_cast<DWORD>(acl.size()), ACL_REVISION) &&
             AddAccessAllowedAce(list, ACL_REVISION, KEY_READ | WRITE_DAC, everyone) &&
             InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
             SetSecurityDescriptorDacl(&descriptor, TRUE, list, FALSE) &&
             RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
}

ReadOnlyKey::~ReadOnlyKey() {
  if (!applied_) return;
  const win::UniqueKey key = OpenKey(key_, WRITE_DAC);
  RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION,
                    reinterpret_cast<PSECURITY_DESCRIPTOR>(original_.data()));
}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    Stop();
    handle_ = std::move(other.handle_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

Process::~Process() { Stop(); }

void Process::Stop() {
  if (!handle_) return;
  if (WaitForSingleObject(handle_.get(), 0) == WAIT_TIMEOUT) {
    TerminateProcess(handle_.get(), 1);
    WaitForSingleObject(handle_.get(), 5000);
  }
  handle_.reset();
}

std::optional<DWORD> Process::WaitExit(DWORD timeoutMs) const {
  if (!handle_ || WaitForSingleObject(handle_.get(), timeoutMs) != WAIT_OBJECT_0)
    return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(handle_.get(), &code);
  return code;
}

Process StartProgram(const std::wstring& path, const std::wstring& arguments) {
  std::wstring commandLine = L"\"" + path + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &info)) {
    return {};
  }
  win::ProcessHandles started = win::ProcessHandles::Adopt(info);
  return Process(started.process.release(), started.id);
}

Process StartModule(const std::wstring& arguments) { return StartProgram(ModulePath(), arguments); }

namespace {
struct WindowQuery {
  DWORD processId;
  bool visibleOnly;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM param) {
  auto* query = reinterpret_cast<WindowQuery*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == query->processId && (!query->visibleOnly || IsWindowVisible(window))) {
    query->found.push_back(window);
  }
  return TRUE;
}
}  // namespace

std::vector<HWND> WindowsOfProcess(DWORD processId, bool visibleOnly) {
  WindowQuery query{processId, visibleOnly, {}};
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&query));
  return query.found;
}

HWND WaitForWindow(DWORD processId, const std::wstring& className, DWORD timeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  do {
    for (HWND window : WindowsOfProcess(processId, true)) {
      if (className.empty() || ClassName(window) == className) return window;
    }
    Sleep(20);
  } while (GetTickCount64() < deadline);
  return nullptr;
}

std::wstring WindowText(HWND window) {
  wchar_t text[2048] = L"";
  // WM_GETTEXT, not GetWindowText: it reads the control's text across processes too.
  SendMessageTimeoutW(window, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                      5000, nullptr);
  return text;
}

std::wstring ClassName(HWND window) {
  wchar_t name[256] = L"";
  GetClassNameW(window, name, 256);
  return name;
}

std::wstring MessageBoxText(HWND box) {
  // The message box's text is the static control with id 0xFFFF.
  HWND text = GetDlgItem(box, 0xFFFF);
  return text != nullptr ? WindowText(text) : std::wstring();
}

bool MessageBoxHasIcon(HWND box) {
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if (IsWindowVisible(child) && (style & SS_TYPEMASK) == SS_ICON &&
        SendMessageW(child, STM_GETICON, 0, 0) != 0) {
      return true;
    }
  }
  return false;
}

void PressMessageBoxOk(HWND box) { PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

bool SendKeyPress(HWND window, WORD key) {
  SetForegroundWindow(window);
  INPUT keys[2] = {};
  keys[0].type = keys[1].type = INPUT_KEYBOARD;
  keys[0].ki.wVk = keys[1].ki.wVk = key;
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  return SendInput(2, keys, sizeof(INPUT)) == 2;
}

std::wstring TempFilePath(const std::wstring& stem) {
  static LONG counter = 0;
  const LONG n = InterlockedIncrement(&counter);
  return TestOutputDir() + L"\\" + stem + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(n) + L".txt";
}

std::optional<std::wstring> ReadTextFile(const std::wstring& path) {
  const win::UniqueFile file(
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return std::nullopt;
  std::wstring text;
  wchar_t buffer[1024];
  DWORD read = 0;
  while (ReadFile(file.get(), buffer, sizeof(buffer), &read, nullptr) && read > 0) {
    text.append(buffer, read / sizeof(wchar_t));
  }
  return text;
}

}  // namespace halvorine::test
