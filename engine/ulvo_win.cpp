// The engine program: reads its command line, shows the scene full screen, ends on user input.
#include <windows.h>
// After windows.h, which defines their types.
#include <mmsystem.h>
#include <windowsx.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "engine/engine_args.h"
#include "engine/engine_window.h"
#include "engine/frame_layout.h"
#include "engine/pacing.h"
#include "engine/scene.h"
#include "engine/sound_win.h"
#include "engine/story.h"

namespace ulvo {
namespace {

// Diagnostics go where a developer looks; a screensaver engine never blocks on a message box.
void Report(const std::wstring& message) {
  const std::wstring line = L"Ulvo: " + message + L"\n";
  OutputDebugStringW(line.c_str());
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  const int size = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()),
                                       nullptr, 0, nullptr, nullptr);
  if (size <= 0) return;
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), utf8.data(), size,
                      nullptr, nullptr);
  DWORD written = 0;
  WriteFile(error, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

class Clock {
 public:
  Clock() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    frequency_ = static_cast<double>(frequency.QuadPart);
  }
  double Now() const {
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) / frequency_;
  }

 private:
  double frequency_ = 1;
};

std::wstring Environment(const wchar_t* name) {
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(name, buffer, MAX_PATH);
  return (length > 0 && length < MAX_PATH) ? std::wstring(buffer, length) : std::wstring();
}

void WriteStats(std::uint64_t frames, double seconds) {
  const std::wstring path = Environment(kStatsFileVariable);
  if (path.empty()) return;
  char text[96];
  const int length = std::snprintf(text, sizeof(text), "frames %llu\nseconds %.3f\n",
                                   static_cast<unsigned long long>(frames), seconds);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr);
  CloseHandle(file);
}

HFONT MakeFont(int height, int weight, bool antialias) {
  return CreateFontW(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     antialias ? ANTIALIASED_QUALITY : NONANTIALIASED_QUALITY,
                     VARIABLE_PITCH | FF_SWISS, L"Tahoma");
}

COLORREF Faded(int r, int g, int b, float opacity) {
  auto channel = [opacity](int v) { return static_cast<BYTE>(static_cast<float>(v) * opacity); };
  return RGB(channel(r), channel(g), channel(b));
}

// The frame as a DIB section, with a memory DC for the texts drawn over the scene.
class BackBuffer {
 public:
  BackBuffer(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down, as the scene lays out its rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    if (dc_ != nullptr && bitmap_ != nullptr) old_ = SelectObject(dc_, bitmap_);
  }
  ~BackBuffer() {
    if (old_ != nullptr) SelectObject(dc_, old_);
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  BackBuffer(const BackBuffer&) = delete;
  BackBuffer& operator=(const BackBuffer&) = delete;

  bool Valid() const { return old_ != nullptr && bits_ != nullptr; }
  HDC Dc() const { return dc_; }
  void CopyFrom(const Canvas& canvas) {
    // GDI may still be drawing into the bits.
    GdiFlush();
    std::memcpy(bits_, canvas.Pixels().data(), canvas.Pixels().size() * sizeof(Pixel));
  }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  int width_;
  int height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
};

class Engine {
 public:
  Engine(const EngineOptions& options, std::uint32_t salt)
      : options_(options),
        salt_(salt),
        scene_({options.width, options.height, options.antialias, options.blur, salt}),
        buffer_(options.width, options.height),
        captionFont_(MakeFont(CaptionTextHeight(options.height), FW_SEMIBOLD, options.antialias)),
        answerFont_(MakeFont(AnswerTextHeight(options.height), FW_BOLD, options.antialias)),
        counterFont_(MakeFont(CounterTextHeight(options.height), FW_BOLD, options.antialias)),
        chimes_(options.sounds ? options.volume : 0) {}
  ~Engine() {
    for (HFONT font : {captionFont_, answerFont_, counterFont_}) {
      if (font != nullptr) DeleteObject(font);
    }
  }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  bool Ready() const { return buffer_.Valid(); }
  void SetWindow(HWND window) { window_ = window; }
  HWND Window() const { return window_; }
  std::uint64_t Frames() const { return frames_; }

  void Frame(double seconds) {
    buffer_.CopyFrom(scene_.Render(seconds));
    DrawTexts(seconds);
    PlaySounds(seconds);
    meter_.Frame(seconds);
    ++frames_;
    if (window_ == nullptr) return;
    HDC dc = GetDC(window_);
    Present(dc);
    ReleaseDC(window_, dc);
  }

  void Present(HDC dc) {
    RECT client;
    GetClientRect(window_, &client);
    const Rect fit = FitInside(buffer_.Width(), buffer_.Height(), client.right, client.bottom);
    // Dark bars where the screen's shape differs from the frame's.
    PatBlt(dc, 0, 0, client.right, fit.top, BLACKNESS);
    PatBlt(dc, 0, fit.top + fit.height, client.right, client.bottom - fit.top - fit.height,
           BLACKNESS);
    PatBlt(dc, 0, fit.top, fit.left, fit.height, BLACKNESS);
    PatBlt(dc, fit.left + fit.width, fit.top, client.right - fit.left - fit.width, fit.height,
           BLACKNESS);
    if (fit.width == buffer_.Width() && fit.height == buffer_.Height()) {
      BitBlt(dc, fit.left, fit.top, fit.width, fit.height, buffer_.Dc(), 0, 0, SRCCOPY);
      return;
    }
    // Halftone filters when scaling, which keeps antialiased edges smooth on the screen too.
    SetStretchBltMode(dc, COLORONCOLOR);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, fit.left, fit.top, fit.width, fit.height, buffer_.Dc(), 0, 0, buffer_.Width(),
               buffer_.Height(), SRCCOPY);
  }

  void OnMouseMove(int x, int y) {
    if (!mouseSeen_) {
      mouseSeen_ = true;
      firstMouse_ = {x, y};
      return;
    }
    if (MovedBeyondTolerance(firstMouse_.x, firstMouse_.y, x, y)) End();
  }

  void End() {
    if (window_ != nullptr) DestroyWindow(window_);
  }

 private:
  void DrawTexts(double seconds) {
    HDC dc = buffer_.Dc();
    SetBkMode(dc, TRANSPARENT);
    const int w = buffer_.Width();
    const int h = buffer_.Height();
    const int shadow = std::max(1, h / 400);
    const int margin = std::max(2, h / 60);
    if (options_.showFps) {
      wchar_t text[32];
      std::swprintf(text, 32, L"%.0f fps", meter_.Rate());
      RECT box{margin, margin, w - margin, h - margin};
      DrawShadowed(dc, counterFont_, text, box, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX,
                   RGB(255, 220, 120), shadow);
    }
    if (!options_.comments) return;
    const Caption caption = CaptionAt(seconds);
    if (caption.opacity > 0) {
      const std::wstring text(caption.text);
      RECT box{margin * 3, h * 4 / 5, w - margin * 3, h - margin};
      DrawShadowed(dc, captionFont_, text.c_str(), box, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX,
                   Faded(225, 232, 255, caption.opacity), shadow);
    }
    const Answer answer = AnswerAt(seconds, salt_);
    if (answer != Answer::None) {
      const std::wstring text(AnswerText(answer));
      const float opacity = AnswerOpacity(seconds);
      const COLORREF color =
          answer == Answer::Yes ? Faded(110, 255, 150, opacity) : Faded(255, 120, 90, opacity);
      RECT box{0, h / 20, w, h / 20 + AnswerTextHeight(h) * 3 / 2};
      DrawShadowed(dc, answerFont_, text.c_str(), box,
                   DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX, color, shadow * 2);
    }
  }

  static void DrawShadowed(HDC dc, HFONT font, const wchar_t* text, RECT box, UINT format,
                           COLORREF color, int offset) {
    const HGDIOBJ old = SelectObject(dc, font);
    RECT shadowBox = box;
    OffsetRect(&shadowBox, offset, offset);
    SetTextColor(dc, RGB(0, 0, 0));
    DrawTextW(dc, text, -1, &shadowBox, format);
    SetTextColor(dc, color);
    DrawTextW(dc, text, -1, &box, format);
    SelectObject(dc, old);
  }

  void PlaySounds(double seconds) {
    if (!chimes_.HasDevice()) return;
    const Travel travel = TravelAt(seconds);
    const Answer answer = AnswerAt(seconds, salt_);
    // The capsule's first appearance and each return chime once; so does each answer.
    const bool arrived = frames_ == 0 || (travel.arriveFlash >= 0 && lastArriveFlash_ < 0);
    if (arrived) chimes_.Play(Chime::Arrival);
    if (answer != Answer::None && lastAnswer_ == Answer::None) {
      chimes_.Play(answer == Answer::Yes ? Chime::Yes : Chime::No);
    }
    lastArriveFlash_ = travel.arriveFlash;
    lastAnswer_ = answer;
  }

  EngineOptions options_;
  std::uint32_t salt_;
  Scene scene_;
  BackBuffer buffer_;
  HFONT captionFont_;
  HFONT answerFont_;
  HFONT counterFont_;
  ChimePlayer chimes_;
  RateMeter meter_{0};
  HWND window_ = nullptr;
  std::uint64_t frames_ = 0;
  bool mouseSeen_ = false;
  POINT firstMouse_{};
  float lastArriveFlash_ = -1;
  Answer lastAnswer_ = Answer::None;
};

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* engine = static_cast<Engine*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    engine->SetWindow(window);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(engine));
  }
  auto* engine = reinterpret_cast<Engine*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (engine == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
      engine->End();
      return 0;
    case WM_MOUSEMOVE:
      engine->OnMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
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
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      engine->Present(dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_CLOSE:
      engine->End();
      return 0;
    case WM_DESTROY:
      engine->SetWindow(nullptr);
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

int DisplayRefreshRate() {
  HDC screen = GetDC(nullptr);
  const int rate = GetDeviceCaps(screen, VREFRESH);
  ReleaseDC(nullptr, screen);
  return rate;
}

// Draws frames on the pacer's schedule and sleeps in between, waking early for input.
int RunMessageLoop(Engine& engine, bool lowCpu) {
  const Clock clock;
  const double start = clock.Now();
  FramePacer pacer(TargetFrameRate(lowCpu, DisplayRefreshRate()), start);
  double firstFrame = -1;
  double lastFrame = -1;
  int exitCode = 0;
  for (;;) {
    MSG msg;
    bool quit = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quit = true;
        exitCode = static_cast<int>(msg.wParam);
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (quit || engine.Window() == nullptr) break;
    const double now = clock.Now();
    if (pacer.Due(now)) {
      engine.Frame(now - start);
      pacer.FrameDone(now);
      // The first frame also loads fonts and sets up the display: count from its end.
      lastFrame = clock.Now();
      if (firstFrame < 0) firstFrame = lastFrame;
    }
    const unsigned wait = pacer.MillisecondsUntilDue(clock.Now());
    if (wait > 0) MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
  // Up to the last frame: closing a window can take long on some systems, and is no frame.
  WriteStats(engine.Frames() > 0 ? engine.Frames() - 1 : 0, lastFrame - firstFrame);
  return exitCode;
}

int Run(HINSTANCE instance, const EngineOptions& options) {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  Engine engine(options, static_cast<std::uint32_t>(now.QuadPart));
  if (!engine.Ready()) {
    Report(L"cannot create a back buffer of " + std::to_wstring(options.width) + L"x" +
           std::to_wstring(options.height));
    return kExitStartFailed;
  }

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = kEngineWindowClass;
  if (RegisterClassExW(&windowClass) == 0) {
    Report(L"cannot register the window class");
    return kExitStartFailed;
  }
  // The whole primary monitor, at its own resolution: the frame is scaled, the mode kept.
  HWND window = CreateWindowExW(WS_EX_TOPMOST, kEngineWindowClass, L"Ulvo", WS_POPUP, 0, 0,
                                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                nullptr, nullptr, instance, &engine);
  if (window == nullptr) {
    Report(L"cannot create the window");
    return kExitStartFailed;
  }
  ShowCursor(FALSE);
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  UpdateWindow(window);

  // Millisecond timer resolution for the sleeps between frames.
  timeBeginPeriod(1);
  const int exitCode = RunMessageLoop(engine, options.lowCpu);
  timeEndPeriod(1);
  return exitCode;
}

}  // namespace
}  // namespace ulvo

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  std::wstring error;
  const std::optional<ulvo::EngineOptions> options =
      ulvo::ParseEngineCommandLine(GetCommandLineW(), &error);
  if (!options) {
    ulvo::Report(L"bad command line: " + error);
    return ulvo::kExitBadCommandLine;
  }
  try {
    return ulvo::Run(instance, *options);
  } catch (const std::bad_alloc&) {
    ulvo::Report(L"not enough memory for a " + std::to_wstring(options->width) + L"x" +
                 std::to_wstring(options->height) + L" frame");
    return ulvo::kExitStartFailed;
  }
}
