// Benchmark: the engine's frame rate, processor use and peak memory per setting, where its
// frames' time went and how much of the monitors it redrew, and how soon a huge requested mode
// draws; prints figures, judges nothing.
//
// Usage: engine_bench [seconds per case] [engine path, Windows or Unix] [monitors|power|CASE]
// The engine is the benchmark's build of it, UlvoBench.exe, unless given: the shipped Ulvo.exe
// draws the same, but takes no display reports from here and does not say where the time went.
// With CASE, only the cases whose names start with it (to measure one again when the machine
// was busy).
// With "monitors", in a session whose monitors can be changed (wine-session.sh), it measures the
// engine on two monitors instead, then again after 20 times taking one away and giving it back.
// The processor use with the displays reported off follows the cases; "power" measures only that.
#include <windows.h>
// After windows.h, which defines its types.
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "bench/process_times_win.h"
#include "engine/contract/ulvo_bench_hooks.h"
#include "engine/contract/ulvo_contract.h"
#include "harness/engine_win.h"
#include "harness/monitors_win.h"
#include "harness/programs_win.h"
#include "startup/engine_command.h"

namespace {

using halvorine::bench::ProcessorSeconds;
using halvorine::test::RunningEngine;
using halvorine::test::TakeEngineStats;

// Up to a minute: under emulation a 32-bit engine takes long to lay out a large scene.
constexpr DWORD kEngineWindowMs = 60000;
constexpr DWORD kEngineExitMs = 30000;
constexpr DWORD kMonitorsMs = 20000;
// The window class of present_only.exe, the baseline.
constexpr wchar_t kPresentOnlyClass[] = L"HalvorinePresentOnly";

// A picture size and the two options that cost the most. FPS counter and comments are on in every
// case, since those are what a user sees by default; sounds are off.
struct Case {
  const wchar_t* name;
  int width;
  int height;
  bool lowCpu;
  bool blurAndAntialias;
};

// The five modes of the configuration window's list, a wide one, and a mode larger than any
// monitor.
constexpr Case kCases[] = {
    {L"640x480", 640, 480, false, false},
    {L"640x480 low CPU", 640, 480, true, false},
    {L"640x480 blur+aa", 640, 480, false, true},
    {L"640x480 blur+aa low CPU", 640, 480, true, true},
    {L"800x600", 800, 600, false, false},
    {L"800x600 low CPU", 800, 600, true, false},
    {L"800x600 blur+aa", 800, 600, false, true},
    {L"800x600 blur+aa low CPU", 800, 600, true, true},
    {L"1024x768", 1024, 768, false, false},
    {L"1024x768 low CPU", 1024, 768, true, false},
    {L"1024x768 blur+aa", 1024, 768, false, true},
    {L"1024x768 blur+aa low CPU", 1024, 768, true, true},
    {L"1280x960", 1280, 960, false, false},
    {L"1280x960 low CPU", 1280, 960, true, false},
    {L"1280x960 blur+aa", 1280, 960, false, true},
    {L"1280x960 blur+aa low CPU", 1280, 960, true, true},
    {L"1600x1200", 1600, 1200, false, false},
    {L"1600x1200 low CPU", 1600, 1200, true, false},
    {L"1600x1200 blur+aa", 1600, 1200, false, true},
    {L"1600x1200 blur+aa low CPU", 1600, 1200, true, true},
    {L"1920x1080", 1920, 1080, false, false},
    {L"1920x1080 low CPU", 1920, 1080, true, false},
    {L"1920x1080 blur+aa", 1920, 1080, false, true},
    {L"1920x1080 blur+aa low CPU", 1920, 1080, true, true},
    {L"16384x16384 blur+aa", 16384, 16384, false, true},
};

// The engine's settings after " /s" for a case, written by the module's own code: any size is
// written as the desktop's own size is.
std::wstring SettingsText(const Case& c) {
  halvorine::SettingsRecord record;
  record.useDesktop = 1;
  record.fps = 1;
  record.comments = 1;
  record.sfx = 0;
  record.volume = 0;
  record.lowCpu = c.lowCpu ? 1 : 0;
  record.blur = record.antialias = c.blurAndAntialias ? 1 : 0;
  return halvorine::EngineSettingsText(record, {c.width, c.height});
}

double Seconds() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Starts the engine with the case's settings and waits for its window; says why when it cannot.
RunningEngine StartEngine(const std::wstring& enginePath, const Case& c) {
  RunningEngine started =
      halvorine::test::StartEngine(enginePath, L"/s" + SettingsText(c), kEngineWindowMs);
  if (!started.process.started()) {
    std::wprintf(L"%-28ls cannot start the engine\n", c.name);
  } else if (started.window == nullptr) {
    std::wprintf(L"%-28ls no engine window appeared\n", c.name);
  }
  return started;
}

// Closes the engine's window and waits for it to end; the Process ends it otherwise.
void CloseEngine(const RunningEngine& engine) {
  PostMessageW(engine.window, WM_CLOSE, 0, 0);
  engine.process.WaitExit(kEngineExitMs);
}

double PeakWorkingSetMiB(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  if (!GetProcessMemoryInfo(process, &counters, sizeof(counters))) return -1;
  return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

struct Figures {
  double fps = 0;
  double cpuPercent = 0;  // of one processor
  double peakMiB = 0;
  double firstFrameMs = 0;
};

// Measures a started program that writes the engine's statistics file as it ends, then closes it.
std::optional<Figures> Measure(const RunningEngine& program, double measureSeconds,
                               const std::wstring& statsPath) {
  const DWORD id = program.process.id();
  Sleep(1000);  // past start-up and the first frames
  const double cpuBefore = ProcessorSeconds(id);
  const double wallBefore = Seconds();
  Sleep(static_cast<DWORD>(measureSeconds * 1000));
  const double cpuAfter = ProcessorSeconds(id);
  const double wallAfter = Seconds();
  Figures figures;
  figures.peakMiB = PeakWorkingSetMiB(program.process.handle());
  CloseEngine(program);
  const auto stats = TakeEngineStats(statsPath);
  if (!stats || stats->seconds <= 0) return std::nullopt;
  figures.fps = static_cast<double>(stats->frames) / stats->seconds;
  figures.cpuPercent = 100.0 * (cpuAfter - cpuBefore) / (wallAfter - wallBefore);
  figures.firstFrameMs = stats->first * 1000;
  return figures;
}

// Where the engine's frames went, from the file the engine wrote as it ended; "" if none.
std::wstring TakeStageTimes(const std::wstring& path) {
  const auto times = halvorine::test::TakeEngineStageTimes(path);
  if (!times) return L"";
  wchar_t text[200];
  std::swprintf(text, 200, L"render %.1f, scale %.1f, texts %.1f, show %.1f ms", times->renderMs,
                times->scaleMs, times->textsMs, times->showMs);
  std::wstring line = text;
  if (times->redrawnShare >= 0) {
    std::swprintf(text, 200, L"; %.1f %% of the monitors redrawn a frame",
                  100 * times->redrawnShare);
    line += text;
  }
  return line;
}

// The baseline beside this program: presents monitor-sized frames at the engine's rate.
std::wstring PresentOnlyPath() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1) + L"present_only.exe";
}

// The engine with the case's settings, then the baseline at the same rate right after it, so
// that both meet much the same load on the machine.
void RunCase(const Case& c, const std::wstring& enginePath, double measureSeconds,
             const std::wstring& statsPath, const std::wstring& stagesPath) {
  DeleteFileW(statsPath.c_str());
  const RunningEngine engine = StartEngine(enginePath, c);
  if (engine.window == nullptr) return;
  const std::optional<Figures> figures = Measure(engine, measureSeconds, statsPath);
  const std::wstring stages = TakeStageTimes(stagesPath);
  if (!figures) {
    std::wprintf(L"%-28ls no statistics written\n", c.name);
    return;
  }
  RunningEngine baseline;
  baseline.process = halvorine::test::StartProgram(PresentOnlyPath(), c.lowCpu ? L"low" : L"");
  if (baseline.process.started()) {
    baseline.window =
        halvorine::test::WaitForWindow(baseline.process, kPresentOnlyClass, kEngineWindowMs);
  }
  const std::optional<Figures> present =
      baseline.window != nullptr ? Measure(baseline, measureSeconds, statsPath) : std::nullopt;
  if (!present) {
    std::wprintf(L"%-28ls %6.1f fps %6.1f %% CPU; no baseline figures\n", c.name, figures->fps,
                 figures->cpuPercent);
    return;
  }
  // Per frame as well: a machine busy with other work may let the engine draw fewer frames
  // than the baseline presents, and its share of a processor then says less.
  auto perFrameMs = [](const Figures& f) { return f.fps > 0 ? 10.0 * f.cpuPercent / f.fps : 0.0; };
  const double enginePerFrame = perFrameMs(*figures);
  const double presentPerFrame = perFrameMs(*present);
  std::wprintf(
      L"%-28ls %5.1f fps %5.1f %% %5.1f ms/frame | present only %5.1f fps %5.1f %% %5.1f "
      L"ms/frame | ratio %5.2f, per frame %5.2f | %6.1f MiB peak, first frame %4.0f ms | "
      L"a frame's time from start to end: %ls\n",
      c.name, figures->fps, figures->cpuPercent, enginePerFrame, present->fps, present->cpuPercent,
      presentPerFrame, present->cpuPercent > 0 ? figures->cpuPercent / present->cpuPercent : 0.0,
      presentPerFrame > 0 ? enginePerFrame / presentPerFrame : 0.0, figures->peakMiB,
      figures->firstFrameMs, stages.c_str());
}

double ProcessorShare(DWORD id, double measureSeconds) {
  const double cpuBefore = ProcessorSeconds(id);
  const double wallBefore = Seconds();
  Sleep(static_cast<DWORD>(measureSeconds * 1000));
  return 100.0 * (ProcessorSeconds(id) - cpuBefore) / (Seconds() - wallBefore);
}

// The engine's processor use with the displays on, then reported off as the system would (Wine
// never does; the engine takes the benchmark's message as that report), then on again. The frame
// rate is over the time drawn, which leaves the dark spell out.
void RunDisplaysOff(const std::wstring& enginePath, double measureSeconds,
                    const std::wstring& statsPath) {
  constexpr Case kPowerCases[] = {{L"800x600", 800, 600, false, false},
                                  {L"1920x1080 blur+aa", 1920, 1080, false, true}};
  std::wprintf(L"\nprocessor use with every display on, reported off, and on again:\n");
  for (const Case& c : kPowerCases) {
    DeleteFileW(statsPath.c_str());
    const RunningEngine engine = StartEngine(enginePath, c);
    if (engine.window == nullptr) continue;
    const DWORD id = engine.process.id();
    Sleep(1000);
    const double on = ProcessorShare(id, measureSeconds);
    PostMessageW(engine.window, ulvo::kBenchDisplayStateMessage, 0, 0);
    Sleep(500);  // the frame under way ends
    const double off = ProcessorShare(id, measureSeconds);
    PostMessageW(engine.window, ulvo::kBenchDisplayStateMessage, 1, 0);
    Sleep(500);
    const double again = ProcessorShare(id, measureSeconds);
    CloseEngine(engine);
    const auto stats = TakeEngineStats(statsPath);
    std::wprintf(L"%-28ls on %6.1f %% CPU   off %6.2f %% CPU   on again %6.1f %% CPU", c.name, on,
                 off, again);
    if (stats && stats->seconds > 0) {
      std::wprintf(L"   %6.1f fps drawing (%llu frames in %.1f s)",
                   static_cast<double>(stats->frames) / stats->seconds, stats->frames,
                   stats->seconds);
    }
    std::wprintf(L"\n");
  }
}

// Asks the session for other monitors and waits until Windows has them.
bool SetMonitors(const char* request, int count) {
  const std::string failure = halvorine::test::RequestMonitors(request, kMonitorsMs);
  if (!failure.empty()) {
    std::printf("%s\n", failure.c_str());
    return false;
  }
  return halvorine::test::WaitFor(kMonitorsMs,
                                  [&] { return GetSystemMetrics(SM_CMONITORS) == count; });
}

struct Memory {
  double workingSetMiB = -1;
  double privateMiB = -1;
};

Memory MemoryOf(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  if (!GetProcessMemoryInfo(process, &counters, sizeof(counters))) return {};
  return {static_cast<double>(counters.WorkingSetSize) / (1024.0 * 1024.0),
          static_cast<double>(counters.PagefileUsage) / (1024.0 * 1024.0)};
}

// The engine on two monitors as the other cases, then a second run: its memory before any change,
// and its processor use and memory after 20 times taking a monitor away and giving it back; its
// frame rate is over that whole run, the changes included.
void RunOnChangingMonitors(const std::wstring& enginePath, double measureSeconds,
                           const std::wstring& statsPath, const std::wstring& stagesPath) {
  constexpr char kTwo[] = "1280x1024+0+0*,1024x768-1024+0";
  constexpr char kOne[] = "1280x1024+0+0*";
  if (!SetMonitors(kTwo, 2)) {
    std::wprintf(L"cannot set two monitors: run in a session with monitors\n");
    return;
  }
  RunCase({L"800x600, two monitors", 800, 600, false, false}, enginePath, measureSeconds, statsPath,
          stagesPath);
  DeleteFileW(statsPath.c_str());
  const RunningEngine engine = StartEngine(enginePath, {L"two monitors", 800, 600, false, false});
  if (engine.window == nullptr) return;
  const DWORD id = engine.process.id();
  Sleep(1000);
  auto measure = [&](const wchar_t* phase) {
    const double cpuBefore = ProcessorSeconds(id);
    const double wallBefore = Seconds();
    Sleep(static_cast<DWORD>(measureSeconds * 1000));
    const double cpu = 100.0 * (ProcessorSeconds(id) - cpuBefore) / (Seconds() - wallBefore);
    const Memory memory = MemoryOf(engine.process.handle());
    std::wprintf(L"%-34ls %6.1f %% CPU %7.1f MiB working set %7.1f MiB private\n", phase, cpu,
                 memory.workingSetMiB, memory.privateMiB);
  };
  const Memory before = MemoryOf(engine.process.handle());
  std::wprintf(L"%-34ls %7.1f MiB working set %7.1f MiB private\n", L"again, before any change",
               before.workingSetMiB, before.privateMiB);
  const double changesStart = Seconds();
  int cycles = 0;
  for (; cycles < 20; ++cycles) {
    if (!SetMonitors(kOne, 1) || !SetMonitors(kTwo, 2)) break;
  }
  const double changesSeconds = Seconds() - changesStart;
  std::wprintf(L"%d cycles of one monitor away and back in %.1f s\n", cycles, changesSeconds);
  Sleep(1000);
  measure(L"after the changes");
  const bool alive = !engine.process.WaitExit(0).has_value();
  CloseEngine(engine);
  const auto stats = TakeEngineStats(statsPath);
  if (!alive || !stats || stats->seconds <= 0) {
    std::wprintf(L"the engine did not run to the end\n");
    return;
  }
  std::wprintf(L"%6.1f fps over the whole run (%llu frames in %.1f s, changes included)\n",
               static_cast<double>(stats->frames) / stats->seconds, stats->frames, stats->seconds);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const double measureSeconds = argc > 1 ? std::wcstod(argv[1], nullptr) : 4.0;
  const std::wstring enginePath =
      halvorine::test::WindowsPath(argc > 2 ? std::wstring_view(argv[2]) : L"" ULVO_EXE_PATH);
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring statsPath = std::wstring(temp) + L"ulvo_bench_stats.txt";
  SetEnvironmentVariableW(ulvo::kStatsFileVariable, statsPath.c_str());
  const std::wstring stagesPath = std::wstring(temp) + L"ulvo_bench_stages.txt";
  SetEnvironmentVariableW(ulvo::kStageTimesFileVariable, stagesPath.c_str());

  std::wprintf(
      L"engine: %ls\nscreen %dx%d; measuring %.1f s per case; processor use summed over the "
      L"engine's threads, as a share of one processor (the X server's not counted); beside it the "
      L"same for a program that only presents frames of each monitor's size at the same rate, "
      L"and the ratio; first frame from process start\n\n",
      enginePath.c_str(), GetSystemMetrics(SM_CXVIRTUALSCREEN),
      GetSystemMetrics(SM_CYVIRTUALSCREEN), measureSeconds);
  const std::wstring mode = argc > 3 ? argv[3] : L"";
  if (mode == L"monitors") {
    RunOnChangingMonitors(enginePath, measureSeconds, statsPath, stagesPath);
  } else {
    if (mode != L"power") {
      auto run = [&](const Case& c) {
        if (std::wstring_view(c.name).substr(0, mode.size()) == mode) {
          RunCase(c, enginePath, measureSeconds, statsPath, stagesPath);
        }
      };
      for (const Case& c : kCases) run(c);
      // The mode of the desktop's own size, drawn at the primary monitor's resolution.
      const int width = GetSystemMetrics(SM_CXSCREEN);
      const int height = GetSystemMetrics(SM_CYSCREEN);
      run({L"desktop size", width, height, false, false});
      run({L"desktop size blur+aa", width, height, false, true});
    }
    if (mode.empty() || mode == L"power") RunDisplaysOff(enginePath, measureSeconds, statsPath);
  }
  DeleteFileW(statsPath.c_str());
  DeleteFileW(stagesPath.c_str());
  return 0;
}
