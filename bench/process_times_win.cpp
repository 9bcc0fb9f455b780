// Processor time of another process, summed over its threads.
#include "bench/process_times_win.h"

// After windows.h, which defines its types.
#include <tlhelp32.h>

#include "common/win_handles.h"

namespace halvorine::bench {
namespace {

double Seconds(const FILETIME& time) {
  ULARGE_INTEGER value;
  value.LowPart = time.dwLowDateTime;
  value.HighPart = time.dwHighDateTime;
  return static_cast<double>(value.QuadPart) / 1e7;
}

}  // namespace

double ProcessorSeconds(DWORD processId) {
  // A snapshot reports failure as INVALID_HANDLE_VALUE, as files do.
  const win::UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot) return 0;
  double total = 0;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Thread32First(snapshot.get(), &entry); more;
       more = Thread32Next(snapshot.get(), &entry)) {
    if (entry.th32OwnerProcessID != processId) continue;
    const win::UniqueHandle thread(
        OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID));
    if (!thread) continue;
    FILETIME created, exited, kernel, user;
    if (GetThreadTimes(thread.get(), &created, &exited, &kernel, &user)) {
      total += Seconds(kernel) + Seconds(user);
    }
  }
  return total;
}

}  // namespace halvorine::bench
