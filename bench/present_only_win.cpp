// Benchmark baseline: a window over every monitor that only presents a frame of each monitor's
// size with SetDIBitsToDevice, at the engine's rate; what drawing nothing costs.
//
// Usage: present_only [low]   (at the engine's rate: the display's, or 30 with "low", as with
// "Low CPU usage")
// Writes its frame count and seconds where the engine writes its statistics, and ends on
// WM_CLOSE, as the engine does, so the engine benchmark measures both the same way.
#include <windows.h>
// After windows.h, which defines their types.
#include <mmsystem.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include "common/dib_win.h"
#include "engine/contract/ulvo_contract.h"
#include "engine/show/pacing.h"

namespace {

constexpr wchar_t kWindowClass[] = L"HalvorinePresentOnly";

struct Monitor {
  RECT place;  // in window coordinates
  std::vector<DWORD> pixels;
};

BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT place, LPARAM param) {
  auto* monitors = reinterpret_cast<std::vector<Monitor>*>(param);
  monitors->push_back({*place, {}});
  return TRUE;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

double Now() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  const bool lowCpu = argc > 1 && std::wcscmp(argv[1], L"low") == 0;
  LocalFree(argv);
  const HDC screen = GetDC(nullptr);
  const double rate = ulvo::TargetFrameRate(lowCpu, GetDeviceCaps(screen, VREFRESH));
  ReleaseDC(nullptr, screen);

  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  std::vector<Monitor> monitors;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  for (Monitor& monitor : monitors) {
    OffsetRect(&monitor.place, -left, -top);
    monitor.pixels.assign(static_cast<std::size_t>(monitor.place.right - monitor.place.left) *
                              (monitor.place.bottom - monitor.place.top),
                          0x203040);
  }

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kWindowClass;
  RegisterClassExW(&windowClass);
  HWND window =
      CreateWindowExW(WS_EX_TOPMOST, kWindowClass, L"Present only", WS_POPUP, left, top,
                      GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN),
                      nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);

  timeBeginPeriod(1);
  const double start = Now();
  ulvo::FramePacer pacer(rate, start);
  unsigned long long frames = 0;
  double firstFrame = -1;
  double lastFrame = -1;
  for (bool quit = false; !quit;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) quit = true;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (quit) break;
    const double now = Now();
    if (pacer.Due(now)) {
      const HDC dc = GetDC(window);
      for (Monitor& monitor : monitors) {
        const int width = monitor.place.right - monitor.place.left;
        const int height = monitor.place.bottom - monitor.place.top;
        // One row changes a frame, so no layer below could skip an unchanged picture.
        const int row = static_cast<int>(frames % static_cast<unsigned long long>(height));
        for (int x = 0; x < width; ++x) {
          monitor.pixels[static_cast<std::size_t>(row) * width + x] ^= 0x00FFFFFF;
        }
        const BITMAPINFO info = halvorine::win::TopDownBitmapInfo(width, height);
        SetDIBitsToDevice(dc, monitor.place.left, monitor.place.top, width, height, 0, 0, 0, height,
                          monitor.pixels.data(), &info, DIB_RGB_COLORS);
      }
      ReleaseDC(window, dc);
      pacer.FrameDone(now);
      lastFrame = Now();
      if (firstFrame < 0) firstFrame = lastFrame;
      ++frames;
    }
    const unsigned wait = pacer.MillisecondsUntilDue(Now());
    if (wait > 0) MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
  timeEndPeriod(1);

  wchar_t path[MAX_PATH];
  if (frames > 1 && GetEnvironmentVariableW(ulvo::kStatsFileVariable, path, MAX_PATH) > 0) {
    if (FILE* file = _wfopen(path, L"w")) {
      std::fprintf(file, "frames %llu seconds %.6f first 0\n", frames - 1, lastFrame - firstFrame);
      std::fclose(file);
    }
  }
  return 0;
}
