// Wave output without callbacks: buffers are prepared once and written again when done.
#include "engine/shell/sound_win.h"

namespace ulvo {

// Opens the wave device and prepares one buffer per chime up front, so that playing only queues a
// finished buffer. A null `device_` stands for silence: playing and destruction then return at
// once.
ChimePlayer::ChimePlayer(int volume) {
  if (volume <= 0 || waveOutGetNumDevs() == 0) return;
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 1;
  format.nSamplesPerSec = kToneSampleRate;
  format.wBitsPerSample = 16;
  // One channel of 16 bits makes 2 bytes a sample, hence also the doubled rate below.
  format.nBlockAlign = 2;
  format.nAvgBytesPerSec = kToneSampleRate * 2;
  if (waveOutOpen(&device_, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
    device_ = nullptr;
    return;
  }
  for (Chime chime : {Chime::Arrival, Chime::Yes, Chime::No}) {
    Buffer& buffer = buffers_[static_cast<std::size_t>(chime)];
    buffer.samples = MakeChime(chime, volume);
    // The header points into the vector's own storage, so `samples` must not be resized while the
    // header is in use.
    buffer.header.lpData = reinterpret_cast<LPSTR>(buffer.samples.data());
    buffer.header.dwBufferLength = static_cast<DWORD>(buffer.samples.size() * sizeof(std::int16_t));
    // A chime that fails here stays silent alone; the others still play.
    buffer.prepared =
        waveOutPrepareHeader(device_, &buffer.header, sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
  }
}

ChimePlayer::~ChimePlayer() {
  if (device_ == nullptr) return;
  // Reset returns every queued buffer, so they can be unprepared.
  waveOutReset(device_);
  for (Buffer& buffer : buffers_) {
    if (buffer.prepared) waveOutUnprepareHeader(device_, &buffer.header, sizeof(WAVEHDR));
  }
  waveOutClose(device_);
}

void ChimePlayer::Play(Chime chime) {
  if (device_ == nullptr) return;
  Buffer& buffer = buffers_[static_cast<std::size_t>(chime)];
  // WHDR_INQUEUE is set from the write until the buffer is done, and a queued header must not be
  // written again.
  if (!buffer.prepared || (buffer.header.dwFlags & WHDR_INQUEUE) != 0) return;
  waveOutWrite(device_, &buffer.header, sizeof(WAVEHDR));
}

void ChimePlayer::Play(const FrameChimes& chimes) {
  for (int i = 0; i < chimes.count; ++i) Play(chimes.chimes[static_cast<std::size_t>(i)]);
}

}  // namespace ulvo
