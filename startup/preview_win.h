// Preview mode: the module draws nothing and lives until the first tick of its timer.
#pragma once

#include <windows.h>

namespace halvorine {

// Dispatches this thread's messages until the first tick of `timer`, a thread timer that SetTimer
// made, then kills it. A timer that could not be made (0) ends the preview at once: waiting for
// its tick would keep the module, and its instance mark, alive for good.
void RunPreview(UINT_PTR timer);

}  // namespace halvorine
