// Form1's names for screen readers: the picture and the volume bar show no text of their own.
// Only COM is imported (ole32.dll), not oleacc.dll: the service is created through COM, and its
// GUIDs come from the static uuid library.
#include <objbase.h>
#include <oleacc.h>

#include "common/app_texts.h"
#include "config_window/form1_parts_win.h"

namespace halvorine::form1 {
namespace {

struct ControlName {
  Form1Control control;
  const wchar_t* name;
};
// The picture is a window of its own class, which Windows reads as an unnamed pane; the scroll
// bar is always "Horizontal" to Windows whatever its label says.
constexpr ControlName kNames[] = {{Form1Control::Picture, kStoryPictureName},
                                  {Form1Control::VolumeBar, kVolumeBarName}};

// COM on this thread while it lives, when the thread has none yet or the same kind.
class ComScope {
 public:
  ComScope() : started_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComScope() {
    if (started_) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool started_;
};

// Runs `use` with the system's annotation service, which screen readers ask before a control's
// own answers; nothing where there is none (Wine has one that annotates nothing).
template <typename Use>
void WithAnnotations(Use use) {
  const ComScope com;
  IAccPropServices* service = nullptr;
  if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IAccPropServices, reinterpret_cast<void**>(&service)))) {
    return;
  }
  use(*service);
  service->Release();
}

}  // namespace

void NameControls(HWND form) {
  for (const ControlName& entry : kNames) {
    // The window text is the name wherever the system falls back on it; neither control draws it.
    SetWindowTextW(Control(form, entry.control), entry.name);
  }
  WithAnnotations([form](IAccPropServices& service) {
    for (const ControlName& entry : kNames) {
      service.SetHwndPropStr(Control(form, entry.control), static_cast<DWORD>(OBJID_CLIENT),
                             CHILDID_SELF, PROPID_ACC_NAME, entry.name);
    }
  });
}

void ForgetControlNames(HWND form) {
  WithAnnotations([form](IAccPropServices& service) {
    for (const ControlName& entry : kNames) {
      const MSAAPROPID name = PROPID_ACC_NAME;
      service.ClearHwndProps(Control(form, entry.control), static_cast<DWORD>(OBJID_CLIENT),
                             CHILDID_SELF, &name, 1);
    }
  });
}

}  // namespace halvorine::form1
