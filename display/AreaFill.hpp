// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The area fill behind the graphics macro command "P": a scan-line fill with
// fixed working storage, so that filling never allocates and a picture of any
// shape ends in a clean "out of room" rather than unbounded growth.

#include <array>
#include <cstdint>

#include "platform/Screen.hpp"

namespace hm {

class AreaFill {
 public:
  // Room for this many pending seeds. Each seed is the first pixel of a run of
  // fillable pixels found next to a painted span; ordinary shapes (rectangles,
  // circles, the whole picture) need a few dozen, a picture of hundreds of
  // parallel one-pixel corridors can need more than this.
  static constexpr int kSeedCapacity = 4096;

  struct Outcome {
    bool painted = false;    // at least one pixel was set
    bool outOfRoom = false;  // the seed storage ran out; the fill stopped part way
  };

  // Paints with `paint` every pixel reachable from (x, y) through up, down, left
  // and right steps over pixels whose colour is not `boundary` (colours 0-15).
  // Pixels of the paint colour inside the area are no obstacle. A start off the
  // picture, or on a pixel of the boundary colour, paints nothing. On running out
  // of room the pixels painted so far keep their new colour.
  Outcome Fill(Picture& picture, int x, int y, std::uint8_t paint, std::uint8_t boundary);

 private:
  static constexpr int kWordsPerRow = (kPictureWidth + 63) / 64;

  struct Seed {
    std::int16_t x;
    std::int16_t y;
  };

  bool Visited(int x, int y) const {
    return (visited_[static_cast<std::size_t>(y * kWordsPerRow + x / 64)] >> (x % 64)) & 1U;
  }
  void MarkVisited(int y, int left, int right);

  std::array<Seed, kSeedCapacity> seeds_{};
  std::array<std::uint64_t, static_cast<std::size_t>(kPictureHeight * kWordsPerRow)> visited_{};
};

}  // namespace hm
