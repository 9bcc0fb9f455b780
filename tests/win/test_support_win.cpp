// Keys restricted for a test get their original security back when the test ends.
#include "tests/win/test_support_win.h"

#include <tlhelp32.h>

namespace halvorine::test {

RestrictedKey::RestrictedKey(const RegistryKeyName& name, REGSAM rights) : key_(name) {
  const win::UniqueKey key = CreateKey(name, READ_CONTROL | WRITE_DAC);
  if (!key) return;
  DWORD size = 0;
  RegGetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, nullptr, &size);
  original_.resize(size);
  if (size == 0 || RegGetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, original_.data(),
                                     &size) != ERROR_SUCCESS) {
    return;
  }
  // Everyone may do what RIGHTS allow and change the key's security, nothing else.
  BYTE everyone[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = sizeof(everyone);
  if (!CreateWellKnownSid(WinWorldSid, nullptr, everyone, &sidSize)) return;
  std::vector<BYTE> acl(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + sidSize);
  auto* list = reinterpret_cast<PACL>(acl.data());
  SECURITY_DESCRIPTOR descriptor;
  applied_ = InitializeAcl(list, static_cast<DWORD>(acl.size()), ACL_REVISION) &&
             AddAccessAllowedAce(list, ACL_REVISION, rights | WRITE_DAC, everyone) &&
             InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
             SetSecurityDescriptorDacl(&descriptor, TRUE, list, FALSE) &&
             RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
}

RestrictedKey::~RestrictedKey() {
  if (!applied_) return;
  const win::UniqueKey key = OpenKey(key_, WRITE_DAC);
  RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION,
                    reinterpret_cast<PSECURITY_DESCRIPTOR>(original_.data()));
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

std::vector<DWORD> ChildProcessIds(DWORD parentId, const std::wstring& exeName) {
  std::vector<DWORD> children;
  const win::UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return children;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    if (entry.th32ParentProcessID != parentId || lstrcmpiW(entry.szExeFile, exeName.c_str()) != 0) {
      continue;
    }
    // A process that has ended may still be listed while someone holds a handle to it.
    const win::UniqueHandle child(OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID));
    if (child && WaitForSingleObject(child.get(), 0) == WAIT_TIMEOUT) {
      children.push_back(entry.th32ProcessID);
    }
  }
  return children;
}

Process OpenProcessToWatch(DWORD processId) {
  const HANDLE process = OpenProcess(
      SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, processId);
  return process != nullptr ? Process(process, processId) : Process();
}

bool TerminateFromOutside(DWORD processId) {
  const win::UniqueHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, processId));
  return process && TerminateProcess(process.get(), 1);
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
