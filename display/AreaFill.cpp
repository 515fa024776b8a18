// SPDX-License-Identifier: GPL-2.0-or-later
#include "display/AreaFill.hpp"

#include <cstring>

namespace hm {

void AreaFill::MarkVisited(int y, int left, int right) {
  std::uint64_t* row = &visited_[static_cast<std::size_t>(y * kWordsPerRow)];
  for (int x = left; x <= right; ++x) row[x / 64] |= std::uint64_t{1} << (x % 64);
}

AreaFill::Outcome AreaFill::Fill(Picture& picture, int x, int y, std::uint8_t paint, std::uint8_t boundary) {
  Outcome outcome;
  if (x < 0 || x >= kPictureWidth || y < 0 || y >= kPictureHeight) return outcome;
  auto pixel = [&picture](int px, int py) -> std::uint8_t& {
    return picture.pixels[static_cast<std::size_t>(py * kPictureWidth + px)];
  };
  // Visited pixels are tracked apart from their colour, so that a paint colour
  // already present inside the area neither stops the fill nor makes it loop.
  auto fillable = [&](int px, int py) { return pixel(px, py) != boundary && !Visited(px, py); };
  if (pixel(x, y) == boundary) return outcome;

  visited_.fill(0);
  int count = 0;
  seeds_[count++] = Seed{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
  while (count > 0) {
    const Seed seed = seeds_[--count];
    const int sy = seed.y;
    if (!fillable(seed.x, sy)) continue;  // reached already from another seed
    int left = seed.x;
    while (left > 0 && fillable(left - 1, sy)) --left;
    int right = seed.x;
    while (right < kPictureWidth - 1 && fillable(right + 1, sy)) ++right;
    std::memset(&pixel(left, sy), paint, static_cast<std::size_t>(right - left + 1));
    MarkVisited(sy, left, right);
    outcome.painted = true;

    // One seed for each run of fillable pixels touching the span from above or below.
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= kPictureHeight) continue;
      int px = left;
      while (px <= right) {
        if (!fillable(px, ny)) {
          ++px;
          continue;
        }
        if (count == kSeedCapacity) {
          outcome.outOfRoom = true;
          return outcome;
        }
        seeds_[count++] = Seed{static_cast<std::int16_t>(px), static_cast<std::int16_t>(ny)};
        while (px <= right && fillable(px, ny)) ++px;
      }
    }
  }
  return outcome;
}

}  // namespace hm
