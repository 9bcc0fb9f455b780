// Helpers for the Windows tests: the shared ways to drive the programs under test (harness/), and
// what only tests need: a read-only key, message boxes, real key presses, files the programs write.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "harness/process_win.h"
#include "harness/programs_win.h"
#include "settings/registry_store_win.h"

namespace halvorine::test {

// Leaves everyone only RIGHTS on a key (created when missing), and the right to change its
// security, so that it can be given back: the key's own security comes back when this ends.
class RestrictedKey {
 public:
  RestrictedKey(const RegistryKeyName& key, REGSAM rights);
  RestrictedKey(const RestrictedKey&) = delete;
  RestrictedKey& operator=(const RestrictedKey&) = delete;
  ~RestrictedKey();
  bool applied() const { return applied_; }

 private:
  RegistryKeyName key_;
  std::vector<BYTE> original_;  // the key's own security descriptor (its access list)
  bool applied_ = false;
};

// Readable but not writable for everyone, as the machine's settings key is for a user without
// administrator rights.
class ReadOnlyKey : public RestrictedKey {
 public:
  explicit ReadOnlyKey(Layer layer) : ReadOnlyKey(SettingsKeyName(layer)) {}
  explicit ReadOnlyKey(const RegistryKeyName& key) : RestrictedKey(key, KEY_READ) {}
};

// Nobody may read it, as a machine's key can be after a faulty change of its permissions.
class UnreadableKey : public RestrictedKey {
 public:
  explicit UnreadableKey(const RegistryKeyName& key) : RestrictedKey(key, READ_CONTROL) {}
};

// The text of a standard message box (its static text control).
std::wstring MessageBoxText(HWND box);
// Presses the box's OK button.
void PressMessageBoxOk(HWND box);
// Whether a message box shows an icon beside its text.
bool MessageBoxHasIcon(HWND box);

// Brings the window to the front and presses and releases the key through the system's input
// queue, as a user would. Returns whether both events were queued.
bool SendKeyPress(HWND window, WORD key);

// The running processes of the program file `exeName` (such as L"Ulvo.exe") that `parentId`
// started, by the parent's id as the system records it.
std::vector<DWORD> ChildProcessIds(DWORD parentId, const std::wstring& exeName);
// A running process opened to watch its end; ended when dropped while still running. Not started
// when it cannot be opened (it may have ended already).
Process OpenProcessToWatch(DWORD processId);
// Ends a process from outside, as Task Manager does: no message, no clean-up of its own.
bool TerminateFromOutside(DWORD processId);

// Reads a UTF-16 text file; empty when missing.
std::optional<std::wstring> ReadTextFile(const std::wstring& path);

}  // namespace halvorine::test
