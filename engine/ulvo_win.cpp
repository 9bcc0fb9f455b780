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
#include <string_view>
#include <vector>

#include "common/win_handles.h"
#include "engine/band_pool_win.h"
#include "engine/engine_args.h"
#include "engine/engine_window.h"
#include "engine/frame_layout.h"
#include "engine/pacing.h"
#include "engine/scaler.h"
#include "engine/scene.h"
#include "engine/sound_win.h"
#include "engine/story.h"

namespace ulvo {
namespace {

// Diagnostics go where a developer looks; a screensaver engine never blocks on a message box.
void Report(const std::wstring& message) {
  // The debugger gets the line first, so a message still goes somewhere when there is no usable
  // standard error.
  const std::wstring line = L"Ulvo: " + message + L"\n";
  OutputDebugStringW(line.c_str());
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  // This first call only measures. With an explicit length no terminating null is counted, so the
  // string below holds exactly the bytes to write.
  const int size = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()),
                                       nullptr, 0, nullptr, nullptr);
  if (size <= 0) return;
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), utf8.data(), size,
                      nullptr, nullptr);
  DWORD written = 0;
  WriteFile(error, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

// Seconds from the performance counter. The zero point is arbitrary, so only differences between
// two readings mean anything; changes to the system time do not disturb them.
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

// The variable's text, or an empty string when it is unset, empty or too long. For a value that
// does not fit, the call returns the size needed, which is at least MAX_PATH, and the buffer must
// not be used.
std::wstring Environment(const wchar_t* name) {
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(name, buffer, MAX_PATH);
  return (length > 0 && length < MAX_PATH) ? std::wstring(buffer, length) : std::wstring();
}

// Seconds since this process was created, by the system clock.
double SecondsSinceProcessStart() {
  FILETIME created, exited, kernel, user, now;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return -1;
  GetSystemTimeAsFileTime(&now);
  // A FILETIME counts units of 100 nanoseconds in two 32-bit halves. Joined and divided by 1e7
  // they give seconds: a difference of 25,000,000 ticks is 2.5 seconds.
  auto ticks = [](const FILETIME& t) {
    return static_cast<long long>(static_cast<unsigned long long>(t.dwHighDateTime) << 32 |
                                  t.dwLowDateTime);
  };
  return static_cast<double>(ticks(now) - ticks(created)) / 1e7;
}

// Does nothing unless the environment names a file. The harness reads the three labels back in
// this order with sscanf, so a change to the text here needs the same change there.
void WriteStats(std::uint64_t frames, double seconds, double firstFrame) {
  const std::wstring path = Environment(kStatsFileVariable);
  if (path.empty()) return;
  char text[128];
  const int length = std::snprintf(text, sizeof(text), "frames %llu\nseconds %.3f\nfirst %.3f\n",
                                   static_cast<unsigned long long>(frames), seconds, firstFrame);
  const halvorine::win::UniqueFile file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  if (!file) return;
  DWORD written = 0;
  WriteFile(file.get(), text, static_cast<DWORD>(length), &written, nullptr);
}

// The negative height asks for the height of the characters themselves, without the internal
// leading a positive height would include.
halvorine::win::UniqueFont MakeFont(int height, int weight, bool antialias) {
  return halvorine::win::UniqueFont(CreateFontW(
      -height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
      CLIP_DEFAULT_PRECIS, antialias ? ANTIALIASED_QUALITY : NONANTIALIASED_QUALITY,
      VARIABLE_PITCH | FF_SWISS, L"Tahoma"));
}

// GDI text colours carry no alpha, so fading means darkening towards black: (225, 232, 255) at
// opacity 0.5 becomes (112, 116, 127). Opacity must stay within 0 to 1, or a channel no longer
// fits its byte.
COLORREF Faded(int r, int g, int b, float opacity) {
  auto channel = [opacity](int v) { return static_cast<BYTE>(static_cast<float>(v) * opacity); };
  return RGB(channel(r), channel(g), channel(b));
}

// One monitor's picture: the frame scaled to the place it fills there, as a DIB section with a
// memory DC, so the texts are drawn at the monitor's own resolution.
class Output {
 public:
  Output(const Rect& place, int frameWidth, int frameHeight, int bands, bool antialias)
      : place_(place),
        scaler_(frameWidth, frameHeight, place.width, place.height, bands),
        captionFont_(MakeFont(CaptionTextHeight(place.height), FW_SEMIBOLD, antialias)),
        answerFont_(MakeFont(AnswerTextHeight(place.height), FW_BOLD, antialias)),
        counterFont_(MakeFont(CounterTextHeight(place.height), FW_BOLD, antialias)) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = place.width;
    info.bmiHeader.biHeight = -place.height;  // top-down, as the scene lays out its rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_.reset(CreateCompatibleDC(nullptr));
    void* bits = nullptr;
    bitmap_.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    bits_ = static_cast<Pixel*>(bits);
    // A failure to create either one throws nothing; it leaves the selection empty, which Valid()
    // reports.
    if (dc_ && bitmap_) selection_.emplace(dc_.get(), bitmap_.get());
  }

  bool Valid() const { return selection_.has_value() && bits_ != nullptr; }
  const Rect& Place() const { return place_; }
  HDC Dc() const { return dc_.get(); }
  HFONT CaptionFont() const { return captionFont_.get(); }
  HFONT AnswerFont() const { return answerFont_.get(); }
  HFONT CounterFont() const { return counterFont_.get(); }

  // Band `band` of this output's rows; GDI must be done with the bits (GdiFlush).
  void Scale(const Canvas& frame, int band, int bands) {
    // One band ends at the row where the next begins, so bands worked on at the same time write
    // separate rows and leave no gap.
    scaler_.ScaleRows(frame.Pixels().data(), bits_, BandTop(place_.height, bands, band),
                      BandTop(place_.height, bands, band + 1), band);
  }

  void Show(HDC window) const {
    BitBlt(window, place_.left, place_.top, place_.width, place_.height, dc_.get(), 0, 0, SRCCOPY);
  }

 private:
  Rect place_;  // in window coordinates
  Scaler scaler_;
  halvorine::win::UniqueFont captionFont_;
  halvorine::win::UniqueFont answerFont_;
  halvorine::win::UniqueFont counterFont_;
  halvorine::win::UniqueMemoryDc dc_;
  halvorine::win::UniqueBitmap bitmap_;
  // Declared last: the bitmap is put out of the DC before either is deleted.
  std::optional<halvorine::win::SelectedObject> selection_;
  // Points into the memory of bitmap_ and goes away with it; it is never freed on its own.
  Pixel* bits_ = nullptr;
};

// Ties the scene, the monitors' pictures, the texts and the chimes to one time value. Run owns it
// and the window keeps a plain pointer to it, so it has to outlive the window. An Output's pixels
// are written by the bands first and by GDI afterwards.
class Engine {
 public:
  // The same salt goes to the scene and, through salt_, to the answer's text and chime, so they
  // cannot disagree. With sounds off the player is simply given volume 0. The scene is created for
  // painting in bands, so its still rows are painted here, before any frame is rendered.
  Engine(const EngineOptions& options, const ScreenLayout& layout, std::uint32_t salt)
      : options_(options),
        salt_(salt),
        scene_({layout.frameWidth, layout.frameHeight, options.antialias, options.blur, salt},
               Scene::Paint::InBands),
        pool_(BandsForThisMachine()),
        chimes_(options.sounds ? options.volume : 0) {
    // The still parts take longer than a frame: on every core, so the first frame comes sooner.
    const int height = scene_.Height();
    auto paint = [&](int band, int bands) {
      scene_.PaintStillRows(BandTop(height, bands, band), BandTop(height, bands, band + 1));
    };
    pool_.Run(paint);
    // The scalers are built for the pool's own number of bands, the same pool that later calls
    // Scale. Holding outputs by pointer keeps each in place while the vector grows.
    for (const Rect& place : layout.scenes) {
      outputs_.push_back(std::make_unique<Output>(place, layout.frameWidth, layout.frameHeight,
                                                  pool_.Bands(), options.antialias));
    }
  }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Having no output at all counts as a failure too, so Run gives up before it opens a window.
  bool Ready() const {
    if (outputs_.empty()) return false;
    for (const auto& output : outputs_) {
      if (!output->Valid()) return false;
    }
    return true;
  }
  // Set by WM_NCCREATE and cleared by WM_DESTROY. A null window tells the message loop to stop and
  // makes End() and the copying in Frame() do nothing.
  void SetWindow(HWND window) { window_ = window; }
  HWND Window() const { return window_; }
  std::uint64_t Frames() const { return frames_; }

  // Makes and shows the picture for `seconds` after the start of the loop. The scene is rendered
  // once, however many monitors there are; each output then scales that same frame and gets its
  // texts on top. Texts drawn before the scaling would be overwritten by it.
  void Frame(double seconds) {
    // GDI may still be drawing into the bits.
    GdiFlush();
    const int height = scene_.Height();
    auto render = [&](int band, int bands) {
      scene_.RenderRows(seconds, BandTop(height, bands, band), BandTop(height, bands, band + 1));
    };
    pool_.Run(render);
    for (const auto& output : outputs_) {
      auto scale = [&](int band, int bands) { output->Scale(scene_.Frame(), band, bands); };
      pool_.Run(scale);
      DrawTexts(*output, seconds);
    }
    // Must run before frames_ goes up: PlaySounds knows the very first frame by a count of 0.
    PlaySounds(seconds);
    // Counted after the texts are drawn, so the counter on screen shows the rate as of the frame
    // before.
    meter_.Frame(seconds);
    ++frames_;
    if (window_ == nullptr) return;
    const halvorine::win::WindowDc dc(window_);
    for (const auto& output : outputs_) output->Show(dc.get());
  }

  // Everything: black wherever no frame is shown, then the frames.
  void Present(HDC dc) {
    RECT client;
    GetClientRect(window_, &client);
    // The pictures are cut out of the clip region while the black is filled in, so they do not
    // flash black on a repaint. Restoring the DC brings the region back; without that the frames
    // could not be copied into their places.
    const int saved = SaveDC(dc);
    for (const auto& output : outputs_) {
      const Rect& place = output->Place();
      ExcludeClipRect(dc, place.left, place.top, place.left + place.width,
                      place.top + place.height);
    }
    PatBlt(dc, 0, 0, client.right, client.bottom, BLACKNESS);
    RestoreDC(dc, saved);
    for (const auto& output : outputs_) output->Show(dc);
  }

  // Windows can send a mouse move when a window appears under a resting pointer, so the first one
  // only records the position. Later ones are measured from that first point, not from the
  // previous one, so a slow drift adds up and ends the show as well.
  void OnMouseMove(int x, int y) {
    if (!mouseSeen_) {
      mouseSeen_ = true;
      firstMouse_ = {x, y};
      return;
    }
    if (MovedBeyondTolerance(firstMouse_.x, firstMouse_.y, x, y)) End();
  }

  // DestroyWindow delivers WM_DESTROY before it returns, and that clears window_, so a second call
  // does nothing.
  void End() {
    if (window_ != nullptr) DestroyWindow(window_);
  }

 private:
  // Draws into the output's own bitmap, with all distances taken from that monitor's height. At
  // 1080 rows the shadow is 2 pixels and the margin 18; the lower limits keep both visible on very
  // small pictures.
  void DrawTexts(const Output& output, double seconds) {
    HDC dc = output.Dc();
    SetBkMode(dc, TRANSPARENT);
    const int w = output.Place().width;
    const int h = output.Place().height;
    const int shadow = std::max(1, h / 400);
    const int margin = std::max(2, h / 60);
    if (options_.showFps) {
      wchar_t text[32];
      const int length = std::swprintf(text, 32, L"%.0f fps", meter_.Rate());
      RECT box{margin, margin, w - margin, h - margin};
      // swprintf returns a negative number on failure, which becomes an empty text here.
      DrawShadowed(dc, output.CounterFont(), {text, static_cast<std::size_t>(std::max(length, 0))},
                   box, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX, RGB(255, 220, 120), shadow);
    }
    // The frame counter above has its own option and is drawn even when the comments are off.
    if (!options_.comments) return;
    const Caption caption = CaptionAt(seconds);
    if (caption.opacity > 0) {
      // The caption has the bottom fifth, less the margin: rows 864 to 1062 of 1080. Long lines
      // wrap inside it.
      RECT box{margin * 3, h * 4 / 5, w - margin * 3, h - margin};
      DrawShadowed(dc, output.CaptionFont(), caption.text, box,
                   DT_CENTER | DT_WORDBREAK | DT_NOPREFIX, Faded(225, 232, 255, caption.opacity),
                   shadow);
    }
    const Answer answer = AnswerAt(seconds, salt_);
    if (answer != Answer::None) {
      const float opacity = AnswerOpacity(seconds);
      const COLORREF color =
          answer == Answer::Yes ? Faded(110, 255, 150, opacity) : Faded(255, 120, 90, opacity);
      // Half a text height is added because DrawTextW clips at the box, and the letters need some
      // room below.
      RECT box{0, h / 20, w, h / 20 + AnswerTextHeight(h) * 3 / 2};
      DrawShadowed(dc, output.AnswerFont(), AnswerText(answer), box,
                   DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX, color, shadow * 2);
    }
  }

  // The black copy goes first, moved right and down; in the other order it would cover the
  // coloured text. The length is passed because a string_view need not end in a null.
  static void DrawShadowed(HDC dc, HFONT font, std::wstring_view text, RECT box, UINT format,
                           COLORREF color, int offset) {
    const halvorine::win::SelectedObject selected(dc, font);
    const int length = static_cast<int>(text.size());
    RECT shadowBox = box;
    OffsetRect(&shadowBox, offset, offset);
    SetTextColor(dc, RGB(0, 0, 0));
    DrawTextW(dc, text.data(), length, &shadowBox, format);
    SetTextColor(dc, color);
    DrawTextW(dc, text.data(), length, &box, format);
  }

  // Chimes are started by a change between two frames, not by a state, since a flash or an answer
  // lasts for many frames. When arriveFlash goes -1, 0.05, 0.1, only the step to 0.05 plays a
  // chime. The values of this frame are stored last, after both comparisons.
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
  BandPool pool_;
  std::vector<std::unique_ptr<Output>> outputs_;
  ChimePlayer chimes_;
  RateMeter meter_{0};
  HWND window_ = nullptr;
  // Frames finished so far, so it is still 0 while the first one is being made.
  std::uint64_t frames_ = 0;
  bool mouseSeen_ = false;
  POINT firstMouse_{};
  // What the previous frame had, for PlaySounds to compare with.
  float lastArriveFlash_ = -1;
  Answer lastAnswer_ = Answer::None;
};

// Passes window messages to the engine, whose pointer travels in the creation parameter and is
// then kept in the window's user data. Messages that come before WM_NCCREATE or after WM_DESTROY
// find no pointer and get the default handling.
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
    // A null cursor hides the pointer; returning TRUE keeps the default handling from setting
    // another one.
    case WM_SETCURSOR:
      SetCursor(nullptr);
      return TRUE;
    // Windows uses the low four bits of the command for itself, so they are masked off before
    // comparing.
    case WM_SYSCOMMAND:
      // Neither another screensaver nor monitor power-down while this one runs.
      if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_MONITORPOWER) return 0;
      break;
    // Claims the erasing is done, because Present covers the whole client area and an erase
    // beforehand would flicker.
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      // A repaint copies the last pictures again; it renders nothing and does not advance the
      // story.
      const halvorine::win::PaintDc paint(window);
      engine->Present(paint.get());
      return 0;
    }
    case WM_CLOSE:
      engine->End();
      return 0;
    // The pointer is cleared before the quit message is posted, so messages still to come, such as
    // WM_NCDESTROY, no longer reach the engine.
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

// The rate of the primary display. Windows reports 0 or 1 for a default rate of the hardware, and
// that value is passed on as it is.
int DisplayRefreshRate() {
  const halvorine::win::WindowDc screen(nullptr);
  return GetDeviceCaps(screen.get(), VREFRESH);
}

// Called once for each monitor, with `list` carrying the vector to fill. Edges become a size: 1920
// to 3840 gives a width of 1920. Left and top may be negative for a monitor beside or above the
// primary one. Returning TRUE goes on to the next monitor even if this one could not be read.
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, RECT*, LPARAM list) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(monitor, &info)) {
    const RECT& r = info.rcMonitor;
    reinterpret_cast<std::vector<Rect>*>(list)->push_back(
        {r.left, r.top, r.right - r.left, r.bottom - r.top});
  }
  return TRUE;
}

// Every monitor's rectangle in screen coordinates; the primary screen if none is reported.
std::vector<Rect> Monitors() {
  std::vector<Rect> monitors;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  if (monitors.empty()) {
    monitors.push_back({0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
  }
  return monitors;
}

// Draws frames on the pacer's schedule and sleeps in between, waking early for input.
int RunMessageLoop(Engine& engine, bool lowCpu) {
  const Clock clock;
  const double start = clock.Now();
  FramePacer pacer(TargetFrameRate(lowCpu, DisplayRefreshRate()), start);
  // The value -1 stands for "no frame yet". If the window closes before any frame, the statistics
  // say 0 frames, 0 seconds and -1 for the first.
  double firstFrame = -1;
  double lastFrame = -1;
  double sinceStart = -1;
  int exitCode = 0;
  for (;;) {
    MSG msg;
    bool quit = false;
    // The queue is emptied before each frame, so input takes effect before more drawing. The break
    // on WM_QUIT leaves only this inner loop; the flag ends the outer one.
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
      // The scene's time is the moment the frame began, and the pacer gets the same reading, so
      // the drawing time does not shift the schedule.
      engine.Frame(now - start);
      pacer.FrameDone(now);
      // The first frame also loads fonts and sets up the display: count from its end.
      lastFrame = clock.Now();
      // Set once only. Since the time runs from the end of the first frame, that frame is left out
      // of the count as well: 61 frames ending one second later are reported as 60 in 1 second.
      if (firstFrame < 0) {
        firstFrame = lastFrame;
        sinceStart = SecondsSinceProcessStart();
      }
    }
    // The clock is read again because drawing took time. A wait of 0 means the next frame is
    // already due, and the loop goes round without sleeping.
    const unsigned wait = pacer.MillisecondsUntilDue(clock.Now());
    // MWMO_INPUTAVAILABLE also wakes for input that was already in the queue when the wait began;
    // without it such input could lie there until the timeout.
    if (wait > 0) MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
  // Up to the last frame: closing a window can take long on some systems, and is no frame.
  WriteStats(engine.Frames() > 0 ? engine.Frames() - 1 : 0, lastFrame - firstFrame, sinceStart);
  return exitCode;
}

int Run(HINSTANCE instance, const EngineOptions& options) {
  // The low 32 bits of the counter become the salt, so separate runs can tell different answers.
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  const ScreenLayout layout = LayOutScreens(Monitors(), options.width, options.height);
  Engine engine(options, layout, static_cast<std::uint32_t>(now.QuadPart));
  // Checked before a window exists, so a failure here never covers the screen.
  if (!engine.Ready()) {
    Report(L"cannot create the back buffers for a " + std::to_wstring(layout.frameWidth) + L"x" +
           std::to_wstring(layout.frameHeight) + L" frame");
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
  // Every monitor, at its own resolution: the frame is scaled onto each, its shape kept.
  HWND window = CreateWindowExW(WS_EX_TOPMOST, kEngineWindowClass, L"Ulvo", WS_POPUP,
                                layout.window.left, layout.window.top, layout.window.width,
                                layout.window.height, nullptr, nullptr, instance, &engine);
  if (window == nullptr) {
    Report(L"cannot create the window");
    return kExitStartFailed;
  }
  ShowCursor(FALSE);
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  // Sends WM_PAINT straight away, so the monitors are covered before the loop draws its first
  // frame.
  UpdateWindow(window);

  // Millisecond timer resolution for the sleeps between frames.
  timeBeginPeriod(1);
  const int exitCode = RunMessageLoop(engine, options.lowCpu);
  // Must undo the timeBeginPeriod call above with the same value.
  timeEndPeriod(1);
  return exitCode;
}

}  // namespace
}  // namespace ulvo

// Parses the full command line, program name included, rather than the shortened one Windows
// passes in. A refused line and a failed start give different exit codes.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  std::wstring error;
  const std::optional<ulvo::EngineOptions> options =
      ulvo::ParseEngineCommandLine(GetCommandLineW(), &error);
  if (!options) {
    ulvo::Report(L"bad command line: " + error);
    return ulvo::kExitBadCommandLine;
  }
  // The buffers grow with the requested size, so running out of memory is an expected failure.
  // Run's objects are already destroyed when the report is written.
  try {
    return ulvo::Run(instance, *options);
  } catch (const std::bad_alloc&) {
    ulvo::Report(L"not enough memory for a " + std::to_wstring(options->width) + L"x" +
                 std::to_wstring(options->height) + L" frame");
    return ulvo::kExitStartFailed;
  }
}
