// How many bands a frame is drawn in: the fewest that keep it well within its interval.
#pragma once

namespace ulvo {

// Sharing a frame out costs processor time of its own (waking each worker, its caches filled
// anew), so a frame that one thread draws well in time is drawn by one, and more join in only
// when the frame needs them to hold its rate. Free of any clock: it is told what each frame took.
class BandBudget {
 public:
  // A frame may take this share of its interval: the rest is left for the system to put it on
  // the screen, and for a frame that takes longer than the last.
  static constexpr double kShareOfInterval = 0.5;
  // Fewer bands only once the frame would take at most this share of its budget with them, so
  // that the count does not go back and forth.
  static constexpr double kFewerBelow = 0.8;
  // What a frame took counts on, fading by this factor a frame: a frame that needs more bands
  // gets them at once, and they are given back over a second or so of lighter frames.
  static constexpr double kFading = 0.95;

  // At most `mostBands` (at least 1); the first frames, which draw everything, get them all.
  explicit BandBudget(int mostBands);

  int Bands() const { return bands_; }

  // A frame was drawn in Bands() bands at a rate that gives each `intervalSeconds`: `aloneSeconds`
  // of its time passed on the drawing thread alone, and the shared parts kept the bands busy for
  // `sharedSeconds` summed over them. Sets the bands of the next frame.
  void FrameDrawn(double intervalSeconds, double aloneSeconds, double sharedSeconds);

 private:
  // How long a frame like the recent ones takes in `bands` bands, were the shared work split
  // evenly.
  double Expected(int bands) const { return alone_ + shared_ / bands; }

  int most_;
  int bands_;
  double alone_ = 0;
  double shared_ = 0;
};

}  // namespace ulvo
