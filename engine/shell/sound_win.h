// The chimes played through the default wave output device, where there is one.
#pragma once

#include <windows.h>
// After windows.h, which defines its types.
#include <mmsystem.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/show/chime_cues.h"
#include "engine/show/tone.h"

namespace ulvo {

class ChimePlayer {
 public:
  // Opens nothing at volume 0 or when no device can be opened: the show goes on in silence.
  explicit ChimePlayer(int volume);
  ~ChimePlayer();
  ChimePlayer(const ChimePlayer&) = delete;
  ChimePlayer& operator=(const ChimePlayer&) = delete;

  bool HasDevice() const { return device_ != nullptr; }
  // Queues the chime; one that is still playing is not queued a second time.
  void Play(Chime chime);
  void Play(const FrameChimes& chimes);

 private:
  struct Buffer {
    std::vector<std::int16_t> samples;
    WAVEHDR header{};
    bool prepared = false;
  };
  HWAVEOUT device_ = nullptr;
  std::array<Buffer, 3> buffers_;
};

}  // namespace ulvo
