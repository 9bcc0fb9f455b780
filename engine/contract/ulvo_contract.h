// What other programs may rely on about the engine's window and process.
#pragma once

namespace ulvo {

// The class of the engine's one full-screen window.
inline constexpr wchar_t kEngineWindowClass[] = L"UlvoEngineWindow";

// Exit codes: 0 after the user ended the show or the window was closed.
inline constexpr int kExitBadCommandLine = 2;
inline constexpr int kExitStartFailed = 3;

// When set, the engine writes "frames <n>\nseconds <s>\nfirst <f>\n" to this file as it exits:
// the frames drawn after the first one, the time from the end of the first to the last (less
// any time with every display off or the machine asleep, when nothing is drawn), and the time
// from the process's start to the end of the first frame (-1 if none was drawn).
inline constexpr wchar_t kStatsFileVariable[] = L"ULVO_STATS_FILE";

}  // namespace ulvo
