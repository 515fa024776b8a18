// SPDX-License-Identifier: GPL-2.0-or-later
// Checks a screenshot of the window against the headless picture of the same
// screen, for tests/sdl_scaling.sh. Both come as raw 8-bit RGB files.
//   hm_check_scaling integer|sharp PICTURE.rgb SHOT.rgb SHOT_WIDTH SHOT_HEIGHT X Y WIDTH HEIGHT
// X Y WIDTH HEIGHT: where the picture should be in the shot.
//   integer: every shot pixel is the picture pixel it stands for, exactly
//            (WIDTH and HEIGHT whole multiples of 640 and 350), and every
//            one-pixel vertical line of the picture is equally wide.
//   sharp:   every one-pixel vertical line is equally wide to within one
//            column, and a colour the picture does not have shows only along
//            the edges between picture pixels.
// Prints what it found; exit status 0 when the check holds, 1 when not, 2 for bad input.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 350;

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  std::uint32_t At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return std::uint32_t{rgb[i]} << 16 | std::uint32_t{rgb[i + 1]} << 8 | rgb[i + 2];
  }
};

bool Load(const char* path, int width, int height, Image& image) {
  std::ifstream in(path, std::ios::binary);
  image.rgb.assign(std::istreambuf_iterator<char>(in), {});
  image.width = width;
  image.height = height;
  return image.rgb.size() == static_cast<std::size_t>(width) * height * 3;
}

struct Line {
  int x, y;  // the picture pixel in the middle of a vertical line one pixel wide
};

// Pixels whose left and right neighbours share another colour, with the
// pixels above and below the same: the middles of one-pixel vertical lines.
std::vector<Line> VerticalLines(const Image& picture) {
  std::vector<Line> lines;
  for (int y = 1; y + 1 < kHeight; ++y) {
    for (int x = 1; x + 1 < kWidth; ++x) {
      const std::uint32_t c = picture.At(x, y), b = picture.At(x - 1, y);
      bool line = c != b;
      for (int dy = -1; dy <= 1 && line; ++dy)
        line = picture.At(x, y + dy) == c && picture.At(x - 1, y + dy) == b && picture.At(x + 1, y + dy) == b;
      if (line) lines.push_back({x, y});
    }
  }
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 10) {
    std::fprintf(stderr, "usage: hm_check_scaling integer|sharp PICTURE.rgb SHOT.rgb W H X Y WIDTH HEIGHT\n");
    return 2;
  }
  const std::string mode = argv[1];
  const int shotWidth = std::atoi(argv[4]), shotHeight = std::atoi(argv[5]);
  const int rx = std::atoi(argv[6]), ry = std::atoi(argv[7]), rw = std::atoi(argv[8]), rh = std::atoi(argv[9]);
  Image picture, shot;
  if (!Load(argv[2], kWidth, kHeight, picture) || !Load(argv[3], shotWidth, shotHeight, shot) || rw < kWidth ||
      rh < kHeight || rx < 0 || ry < 0 || rx + rw > shotWidth || ry + rh > shotHeight) {
    std::fprintf(stderr, "hm_check_scaling: the images or the rectangle do not fit together\n");
    return 2;
  }
  const double across = static_cast<double>(rw) / kWidth, down = static_cast<double>(rh) / kHeight;
  const auto column = [&](double pictureX) { return rx + static_cast<int>(std::floor(pictureX * across)); };
  const auto row = [&](double pictureY) { return ry + static_cast<int>(std::floor(pictureY * down)); };
  bool holds = true;

  if (mode == "integer") {
    if (rw % kWidth != 0 || rh % kHeight != 0) {
      std::printf("the picture is %dx%d, not whole multiples of 640x350\n", rw, rh);
      return 1;
    }
    long differing = 0;
    for (int y = 0; y < rh; ++y)
      for (int x = 0; x < rw; ++x)
        differing += shot.At(rx + x, ry + y) != picture.At(x / (rw / kWidth), y / (rh / kHeight));
    std::printf("%ld of %d shown pixels are not their picture pixel's exact colour\n", differing, rw * rh);
    holds = differing == 0;
  } else if (mode == "sharp") {
    std::set<std::uint32_t> palette;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) palette.insert(picture.At(x, y));
    // A shown pixel is on an edge when a column or row boundary between two
    // picture pixels lies within one shown pixel of it.
    const auto nearEdge = [](int shown, int origin, double scale) {
      const double at = (shown - origin + 0.5) / scale;
      const double boundary = std::round(at);
      return std::abs(at - boundary) * scale <= 1.5;
    };
    long blendedInside = 0, blended = 0;
    for (int y = ry; y < ry + rh; ++y) {
      for (int x = rx; x < rx + rw; ++x) {
        if (palette.count(shot.At(x, y))) continue;
        ++blended;
        if (!nearEdge(x, rx, across) && !nearEdge(y, ry, down)) ++blendedInside;
      }
    }
    std::printf("%ld shown pixels are blended, %ld of them away from a pixel edge\n", blended, blendedInside);
    holds = blendedInside == 0;
  } else {
    std::fprintf(stderr, "hm_check_scaling: no mode %s\n", mode.c_str());
    return 2;
  }

  // Each line's width: the shown columns, between the middles of its two
  // neighbours, that are not the neighbours' colour.
  const std::vector<Line> lines = VerticalLines(picture);
  int narrowest = rw, widest = 0;
  for (const Line& line : lines) {
    const std::uint32_t background = picture.At(line.x - 1, line.y);
    const int y = row(line.y + 0.5);
    int width = 0;
    for (int x = column(line.x - 0.5); x <= column(line.x + 1.5); ++x) width += shot.At(x, y) != background;
    narrowest = std::min(narrowest, width);
    widest = std::max(widest, width);
  }
  std::printf("%zu one-pixel vertical lines, shown %d to %d columns wide\n", lines.size(), narrowest, widest);
  if (lines.empty()) holds = false;
  if (mode == "integer" && widest != narrowest) holds = false;
  if (mode == "sharp" && widest - narrowest > 1) holds = false;
  return holds ? 0 : 1;
}
