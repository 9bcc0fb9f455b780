// What benchmarks and tests alone may send the engine, for what the system under test never does:
// taken only by the benchmark's build of the engine (UlvoBench.exe), never by the shipped one.
#pragma once

namespace ulvo {

// Wine never reports the displays' state. Posted to the engine's window with the value such a
// report carries (0 off, 1 on, 2 dimmed) as wParam, it is taken exactly as that report.
inline constexpr unsigned kBenchDisplayStateMessage = 0x8000 + 0x50;  // WM_APP + 0x50

// When set, the engine writes "render <ms>\nscale <ms>\ntexts <ms>\nshow <ms>\nredrawn <share>\n"
// to this file as it exits: the mean time a frame spent, from start to end, drawing the scene (on
// every core), scaling it onto the monitors (on every core), drawing the texts, and handing it to
// the screen; and the share of the monitors' pixels that frames scaled and showed again (0 to 1).
inline constexpr wchar_t kStageTimesFileVariable[] = L"ULVO_STAGE_TIMES_FILE";

}  // namespace ulvo
