// The window procedure: input ends the show, painting presents the engine's frames, and the window
// follows the monitors as they change.
#include "engine/shell/engine_window_win.h"

#include <windowsx.h>

#include "common/win_handles.h"
#include "engine/contract/ulvo_bench_hooks.h"
#include "engine/contract/ulvo_contract.h"
#include "engine/shell/display_win.h"
#include "engine/shell/power_win.h"

namespace ulvo {
namespace {

// Not every system tells a window of a monitor that comes or goes (Wine on X does not): the
// monitors are compared this often as well, so the show follows within a second.
constexpr UINT_PTR kDisplayCheckTimer = 1;
constexpr UINT kDisplayCheckMilliseconds = 250;
constexpr wchar_t kShowLoopProperty[] = L"UlvoShowLoop";

// The show's window on this thread, if any. The answers to its round trips come to the thread,
// each with its round trip's number on the thread: the show's ticket counted on from the numbers
// earlier shows on the thread took, so that a late answer to one of theirs is known.
thread_local HWND showWindow = nullptr;
thread_local ULONG_PTR roundTripsOnThread = 0;
thread_local ULONG_PTR showRoundTripsFrom = 0;

Engine* EngineOf(HWND window) {
  return reinterpret_cast<Engine*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

ShowLoop* ShowLoopOf(HWND window) {
  return static_cast<ShowLoop*>(GetPropW(window, kShowLoopProperty));
}

bool Drawing(HWND window) {
  const ShowLoop* loop = ShowLoopOf(window);
  return loop == nullptr || loop->Schedule().Drawing();
}

// While nobody can see the show the monitors are not checked, so the engine sleeps.
void PaceDisplayChecks(HWND window) {
  if (Drawing(window)) {
    SetTimer(window, kDisplayCheckTimer, kDisplayCheckMilliseconds, nullptr);
  } else {
    KillTimer(window, kDisplayCheckTimer);
  }
}

void AskDisplay(Engine& engine);

// Lays the show out again when the monitors changed, then moves the window over the new virtual
// screen and repaints it. True if they had changed.
bool FollowDisplay(HWND window, Engine& engine) {
  if (!engine.FollowDisplay(Monitors())) return false;
  // A layout that failed ended the show.
  if (engine.Ended()) return true;
  const Rect& place = engine.Layout().window;
  SetWindowPos(window, HWND_TOPMOST, place.left, place.top, place.width, place.height,
               SWP_NOACTIVATE);
  InvalidateRect(window, nullptr, FALSE);
  // The pointer's moves are the display's until the system has caught up with the change.
  AskDisplay(engine);
  return true;
}

void CALLBACK DisplayAnswered(HWND, UINT, ULONG_PTR number, LRESULT);

// A move of the pointer is judged once the system has caught up with the display. The desktop
// window's thread takes the display's changes (under Wine on X it is the one that reads them from
// the X server, and it may be seconds behind on a busy machine): it answers a message only after
// it has looked at what it was told before, so the change that moved the pointer is reported by
// then. Asked without waiting, so the frames go on meanwhile.
void AskDisplay(Engine& engine) {
  const ULONGLONG now = GetTickCount64();
  if (engine.DisplayUnanswered(now)) {
    engine.DisplayCannotBeAsked();
    if (engine.Ended()) return;
  }
  if (!engine.WantsDisplayRoundTrip(now)) return;
  const ULONG_PTR number = showRoundTripsFrom + engine.NextDisplayRoundTrip();
  if (SendMessageCallbackW(GetDesktopWindow(), WM_NULL, 0, 0, DisplayAnswered, number)) {
    roundTripsOnThread = number;
    engine.DisplayRoundTripStarted(now);
  } else {
    // Nobody to ask: the monitors compared already are all there is to know.
    engine.DisplayCannotBeAsked();
  }
}

void CALLBACK DisplayAnswered(HWND, UINT, ULONG_PTR number, LRESULT) {
  // The show may have ended meanwhile, and another begun.
  const HWND window = showWindow;
  if (window == nullptr || number <= showRoundTripsFrom) return;
  Engine* engine = EngineOf(window);
  if (engine == nullptr) return;
  FollowDisplay(window, *engine);
  if (!engine->Ended()) {
    engine->DisplayRoundTripReturned(static_cast<unsigned>(number - showRoundTripsFrom));
  }
  if (!engine->Ended()) AskDisplay(*engine);
  // Not called through the window procedure: the window goes with the show here.
  if (engine->Ended()) DestroyWindow(window);
}

void OnPower(HWND window, const PowerEvent& event) {
  ShowLoop* loop = ShowLoopOf(window);
  if (loop == nullptr) return;
  loop->OnPower(event);
  PaceDisplayChecks(window);
}

LRESULT HandleMessage(HWND window, Engine* engine, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
      engine->End(message == WM_KEYDOWN || message == WM_SYSKEYDOWN ? L"a key" : L"a mouse button");
      return 0;
    case WM_MOUSEMOVE: {
      // The pointer moves by itself when its monitor goes or the screen's origin shifts: look at
      // the monitors before taking a move for the user's.
      if (FollowDisplay(window, *engine)) return 0;
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(window, &at);
      engine->OnMouseMove(at.x, at.y);
      if (!engine->Ended()) AskDisplay(*engine);
      return 0;
    }
    case WM_DISPLAYCHANGE:
    case WM_WINDOWPOSCHANGED:  // Wine moves the window when the screen's origin shifts
      FollowDisplay(window, *engine);
      break;
    case WM_TIMER:
      // Also starts another round trip when the one under way seems lost.
      if (!FollowDisplay(window, *engine)) AskDisplay(*engine);
      return 0;
    case WM_POWERBROADCAST:
      if (const auto event = ReadPowerBroadcast(wParam, lParam)) OnPower(window, *event);
      return TRUE;
#ifdef ULVO_BENCH_HOOKS
    // Only in the benchmark's build: the shipped engine takes display reports from the system
    // alone.
    case kBenchDisplayStateMessage:
      OnPower(window,
              {PowerEvent::Kind::Display, DisplayPowerFromReport(static_cast<DWORD>(wParam))});
      return 0;
#endif
    case WM_SETCURSOR:
      SetCursor(nullptr);
      return TRUE;
    case WM_SYSCOMMAND:
      // Neither another screensaver nor monitor power-down while this one runs.
      if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_MONITORPOWER) return 0;
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      const halvorine::win::PaintDc paint(window);
      RECT client;
      GetClientRect(window, &client);
      engine->Present(paint.get(), client);
      return 0;
    }
    case WM_CLOSE:
      engine->End(L"its window was closed");
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;  // at once: a screensaver never holds up logging off or shutting down
    case WM_ENDSESSION:
      // The system may end the process once this returns: leave cleanly now. A session end
      // that was called off leaves the show running.
      if (wParam) engine->End(L"the session ends");
      return 0;
    case WM_DESTROY:
      // The show ends with its window, however that goes.
      engine->End(L"its window went");
      if (ShowLoop* loop = ShowLoopOf(window)) loop->Attach(nullptr);
      RemovePropW(window, kShowLoopProperty);
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      if (showWindow == window) showWindow = nullptr;
      KillTimer(window, kDisplayCheckTimer);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* engine = static_cast<Engine*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(engine));
  }
  Engine* engine = EngineOf(window);
  if (engine == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  const LRESULT result = HandleMessage(window, engine, message, wParam, lParam);
  // Whatever ended the show, the window goes with it at once; unless it is going already, and
  // has let go of the engine.
  if (engine->Ended() && EngineOf(window) == engine) DestroyWindow(window);
  return result;
}

}  // namespace

HWND CreateEngineWindow(HINSTANCE instance, Engine& engine) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = kEngineWindowClass;
  // A test makes the window more than once in one process.
  if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return nullptr;
  }
  const Rect& place = engine.Layout().window;
  HWND window =
      CreateWindowExW(WS_EX_TOPMOST, kEngineWindowClass, L"Ulvo", WS_POPUP, place.left, place.top,
                      place.width, place.height, nullptr, nullptr, instance, &engine);
  if (window != nullptr) {
    showWindow = window;
    showRoundTripsFrom = roundTripsOnThread;
    SetTimer(window, kDisplayCheckTimer, kDisplayCheckMilliseconds, nullptr);
  }
  return window;
}

void ConnectShowLoop(HWND window, ShowLoop& loop) {
  SetPropW(window, kShowLoopProperty, &loop);
  // Registering reports the current state at once: the window must know the loop first.
  loop.Attach(window);
}

}  // namespace ulvo
