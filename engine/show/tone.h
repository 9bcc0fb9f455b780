// Soft chimes as 16-bit mono samples, for the engine's sounds.
#pragma once

#include <cstdint>
#include <vector>

namespace ulvo {

inline constexpr int kToneSampleRate = 22050;
// The loudest a chime gets at volume 10, well short of full scale: the sound is a soft one.
inline constexpr int kTonePeak = 9000;

enum class Chime { Arrival, Yes, No };

// The chime at `volume` (0 to 10, clamped); all zero at volume 0. It starts and ends at
// silence so playing it never clicks.
std::vector<std::int16_t> MakeChime(Chime chime, int volume);

}  // namespace ulvo
