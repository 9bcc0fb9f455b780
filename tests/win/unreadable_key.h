// A registry key that nobody may read, as a machine's key can be after a faulty change of its
// permissions; its own security comes back when the owner ends.
#pragma once

#include <windows.h>

#include <vector>

#include "common/win_handles.h"
#include "settings/registry_store_win.h"

namespace halvorine::test {

class UnreadableKey {
 public:
  // Creates the key when it is missing. Only the right to change its security stays, so that it
  // can be given back.
  explicit UnreadableKey(const RegistryKeyName& name) : name_(name) {
    win::UniqueKey key;
    RegCreateKeyExW(name.root, name.path, 0, nullptr, 0, READ_CONTROL | WRITE_DAC | name.view,
                    nullptr, key.put(), nullptr);
    if (!key) return;
    DWORD size = 0;
    RegGetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, nullptr, &size);
    original_.resize(size);
    if (size == 0 || RegGetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, original_.data(),
                                       &size) != ERROR_SUCCESS) {
      return;
    }
    BYTE everyone[SECURITY_MAX_SID_SIZE];
    DWORD sidSize = sizeof(everyone);
    if (!CreateWellKnownSid(WinWorldSid, nullptr, everyone, &sidSize)) return;
    std::vector<BYTE> acl(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + sidSize);
    auto* list = reinterpret_cast<PACL>(acl.data());
    SECURITY_DESCRIPTOR descriptor;
    applied_ =
        InitializeAcl(list, static_cast<DWORD>(acl.size()), ACL_REVISION) &&
        AddAccessAllowedAce(list, ACL_REVISION, READ_CONTROL | WRITE_DAC, everyone) &&
        InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
        SetSecurityDescriptorDacl(&descriptor, TRUE, list, FALSE) &&
        RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
  }
  UnreadableKey(const UnreadableKey&) = delete;
  UnreadableKey& operator=(const UnreadableKey&) = delete;
  ~UnreadableKey() {
    if (!applied_) return;
    win::UniqueKey key;
    RegOpenKeyExW(name_.root, name_.path, 0, WRITE_DAC | name_.view, key.put());
    RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION,
                      reinterpret_cast<PSECURITY_DESCRIPTOR>(original_.data()));
  }
  bool applied() const { return applied_; }

 private:
  RegistryKeyName name_;
  std::vector<BYTE> original_;
  bool applied_ = false;
};

}  // namespace halvorine::test
