// Chime synthesis: decaying sine notes with a little second harmonic.
#include "engine/show/tone.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace ulvo {
namespace {

struct Note {
  double frequency;
  double start;  // seconds
};

constexpr double kNoteSeconds = 0.9;
constexpr double kAttackSeconds = 0.012;

std::vector<Note> NotesOf(Chime chime) {
  switch (chime) {
    case Chime::Arrival:
      return {{659.25, 0.0}};
    case Chime::Yes:
      return {{523.25, 0.0}, {783.99, 0.22}};  // a rising fifth
    case Chime::No:
      return {{659.25, 0.0}, {440.0, 0.22}};  // a falling fourth
  }
  return {};
}

}  // namespace

std::vector<std::int16_t> MakeChime(Chime chime, int volume) {
  const std::vector<Note> notes = NotesOf(chime);
  double length = 0;
  for (const Note& note : notes) length = std::max(length, note.start + kNoteSeconds);
  const auto count = static_cast<std::size_t>(length * kToneSampleRate);
  std::vector<double> mix(count, 0.0);
  for (const Note& note : notes) {
    const auto first = static_cast<std::size_t>(note.start * kToneSampleRate);
    for (std::size_t i = first; i < count; ++i) {
      const double t = static_cast<double>(i - first) / kToneSampleRate;
      if (t >= kNoteSeconds) break;
      // Quick rise, exponential fall, and a short fade so the note ends at exactly zero.
      const double attack = std::min(1.0, t / kAttackSeconds);
      const double release = std::min(1.0, (kNoteSeconds - t) / 0.05);
      const double envelope = attack * std::exp(-t * 5.0) * release;
      const double phase = 2 * std::numbers::pi * note.frequency * t;
      mix[i] += envelope * (std::sin(phase) + 0.25 * std::sin(2 * phase)) / 1.25;
    }
  }
  // Overlapping notes may add up past 1; scale so the loudest sample is the peak.
  double loudest = 0;
  for (double v : mix) loudest = std::max(loudest, std::abs(v));
  const double gain = loudest > 0 ? kTonePeak * std::clamp(volume, 0, 10) / 10.0 / loudest : 0;
  std::vector<std::int16_t> samples(count);
  std::transform(mix.begin(), mix.end(), samples.begin(),
                 [gain](double v) { return static_cast<std::int16_t>(std::lround(v * gain)); });
  return samples;
}

}  // namespace ulvo
