// The single-instance mark: a named mutex.
#include "startup/single_instance_win.h"

namespace halvorine {

InstanceClaim ClaimSingleInstance() {
  InstanceClaim claim;
  claim.mark.reset(CreateMutexW(nullptr, FALSE, kInstanceMarkName));
  const DWORD error = GetLastError();
  // ERROR_ACCESS_DENIED: the mutex exists, made by an instance under another account or at
  // another integrity level, whose mutex this one may not open.
  // https://learn.microsoft.com/windows/win32/api/synchapi/nf-synchapi-createmutexw
  claim.anotherRuns =
      error == ERROR_ALREADY_EXISTS || (!claim.mark && error == ERROR_ACCESS_DENIED);
  if (claim.anotherRuns) claim.mark.reset();
  return claim;
}

}  // namespace halvorine
