// Worker threads that draw the bands of a frame together with the calling thread.
#pragma once

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "common/win_handles.h"
#include "engine/shell/clock_win.h"
#include "engine/show/band_rows.h"

namespace ulvo {

class BandPool {
 public:
  // Up to `bands` bands: the calling thread draws band 0, one worker each of the others.
  // Fewer when a thread cannot be started.
  explicit BandPool(int bands);
  ~BandPool();
  BandPool(const BandPool&) = delete;
  BandPool& operator=(const BandPool&) = delete;

  int Bands() const { return static_cast<int>(workers_.size()) + 1; }

  // Calls work(band, bands) once for each of the first `bands` bands (all of them unless given)
  // and returns when all have returned; the other workers go on sleeping. Nothing is allocated,
  // so it can run every frame.
  template <typename Work>
  void Run(Work& work, int bands = 0) {
    RunJob([](void* context, int band, int of) { (*static_cast<Work*>(context))(band, of); }, &work,
           bands);
  }

  // Shares `height` rows among the bands: calls work(top, bottom, band) for pieces of the rows
  // that together cover them, each once. A frame's work gathers where things move, so the rows
  // go in several pieces a band, each band taking the next one left as it finishes.
  template <typename Work>
  void RunRows(int height, Work& work) {
    auto nothing = [] {};
    RunRows(height, Bands(), work, nothing);
  }
  // The same among the first `bands` bands, with the calling thread doing `aside` first: the
  // workers start on the rows, and the calling thread takes what they left once it is done.
  // Returns how long the bands were busy, the errand included, in seconds summed over them.
  template <typename Work, typename Aside>
  double RunRows(int height, int bands, Work& work, Aside& aside) {
    bands = std::clamp(bands, 1, Bands());
    const int pieces = bands > 1 ? bands * kPiecesPerBand : 1;
    std::atomic<int> next{0};
    auto rows = [&](int band, int) {
      const double start = clock_.Now();
      if (band == 0) aside();
      for (int piece = next++; piece < pieces; piece = next++) {
        work(BandTop(height, pieces, piece), BandTop(height, pieces, piece + 1), band);
      }
      busySeconds_[static_cast<std::size_t>(band)] = clock_.Now() - start;
    };
    Run(rows, bands);
    double busy = 0;
    for (int band = 0; band < bands; ++band) busy += busySeconds_[static_cast<std::size_t>(band)];
    return busy;
  }

 private:
  static constexpr int kPiecesPerBand = 4;
  using Job = void (*)(void* context, int band, int bands);
  struct Worker {
    BandPool* pool = nullptr;
    int band = 0;
    halvorine::win::UniqueHandle start;  // set by the pool when a job is ready
    halvorine::win::UniqueHandle done;   // set by the worker when its band is drawn
    halvorine::win::UniqueHandle thread;
  };

  void RunJob(Job job, void* context, int bands);
  static DWORD WINAPI WorkerMain(void* parameter);

  std::vector<std::unique_ptr<Worker>> workers_;
  std::vector<HANDLE> doneEvents_;
  Clock clock_;
  std::vector<double> busySeconds_;  // per band, of the last RunRows
  Job job_ = nullptr;
  int jobBands_ = 1;
  void* context_ = nullptr;
  bool stopping_ = false;
};

// Bands for this machine: one per processor, at most four, since the frame is small work.
int BandsForThisMachine();

}  // namespace ulvo
