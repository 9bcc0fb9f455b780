// Helpers for the Windows tests.
#include "tests/win/test_support_win.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "settings/registry_store_win.h"

namespace halvorine::test {

namespace {
std::wstring DriveZPath(std::wstring_view unixPath) {
  std::wstring path = L"Z:";
  for (wchar_t c : unixPath) path.push_back(c == L'/' ? L'\\' : c);
  return path;
}

// A path named by the environment: a Unix path of the build, or already a Windows one.
std::wstring PathFromEnvironment(const wchar_t* name) {
  wchar_t value[MAX_PATH * 2] = L"";
  const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH * 2);
  if (length == 0 || length >= MAX_PATH * 2) {
    std::fwprintf(stderr,
                  L"%ls is missing or too long: run the test through CTest, which names the build "
                  L"under test\n",
                  name);
    std::exit(2);
  }
  return value[0] == L'/' ? DriveZPath(value) : std::wstring(value);
}
}  // namespace

std::wstring WindowsPath(const char* unixPath) {
  const std::string_view path(unixPath);
  return DriveZPath(std::wstring(path.begin(), path.end()));
}

std::wstring ModulePath() { return PathFromEnvironment(L"HALVORINE_TEST_MODULE"); }
std::wstring FakeEngineDir() { return PathFromEnvironment(L"HALVORINE_TEST_FAKE_ENGINE_DIR"); }
std::wstring EngineDir() { return PathFromEnvironment(L"HALVORINE_TEST_ENGINE_DIR"); }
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
    // Gone before anything else starts: a module that still ran would hold the single-instance
    // mark and turn the next start into a silent exit.
    if (!WaitExit(20000)) {
      std::fprintf(stderr, "process %lu did not end when stopped\n",
                   static_cast<unsigned long>(id_));
    }
  }
  handle_.reset();
}

DWORD Allowance(DWORD timeoutMs) {
  static const DWORD scale = [] {
    wchar_t value[16] = L"";
    const DWORD length = GetEnvironmentVariableW(L"HALVORINE_TEST_TIME_SCALE", value, 16);
    const long parsed = length > 0 && length < 16 ? std::wcstol(value, nullptr, 10) : 1;
    const DWORD factor = parsed > 1 ? static_cast<DWORD>(parsed) : 1;
    if (factor > 1) {
      std::printf(
          "waits for other programs are allowed %lu times as long: their build runs under "
          "user-mode emulation here\n",
          static_cast<unsigned long>(factor));
    }
    return factor;
  }();
  if (timeoutMs == INFINITE || timeoutMs > INFINITE / scale - 1) return timeoutMs;
  return timeoutMs * scale;
}

Deadline::Deadline(DWORD timeoutMs) : end_(GetTickCount64() + Allowance(timeoutMs)) {}

DWORD Deadline::RemainingMs() const {
  const ULONGLONG now = GetTickCount64();
  return now >= end_ ? 0 : static_cast<DWORD>(end_ - now);
}

std::optional<DWORD> Process::WaitExit(DWORD timeoutMs) const {
  if (!handle_ ||
      WaitForSingleObject(handle_.get(), Deadline(timeoutMs).RemainingMs()) != WAIT_OBJECT_0)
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
  return WaitFor(timeoutMs, [&]() -> HWND {
    for (HWND window : WindowsOfProcess(processId, true)) {
      if (className.empty() || ClassName(window) == className) return window;
    }
    return nullptr;
  });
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
  // Another process takes the activation when its thread next reads its messages, which can be
  // seconds later when it is busy (and under emulation); a key pressed before that reaches no
  // window. So the key waits until the window is its thread's active window.
  const DWORD thread = GetWindowThreadProcessId(window, nullptr);
  WaitFor(30000, [&] {
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(thread, &info) && info.hwndActive == window;
  });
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
