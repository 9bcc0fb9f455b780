// The mark of the one running instance of the module.
#pragma once

#include <windows.h>

#include "common/win_handles.h"

namespace halvorine {

// Named per session, so the check holds whatever name or path Windows starts the file under.
inline constexpr wchar_t kInstanceMarkName[] = L"Local\\Corvandel.Halvorine.Screensaver";

struct InstanceClaim {
  bool anotherRuns = false;
  win::UniqueHandle mark;  // held for as long as the process lives; empty when none could be made
};

// Claims the mark. Only a mark that another instance holds stops this one: a mark that cannot be
// made for any other reason must not keep the screensaver from running.
InstanceClaim ClaimSingleInstance();

}  // namespace halvorine
