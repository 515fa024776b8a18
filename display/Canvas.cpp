// SPDX-License-Identifier: GPL-2.0-or-later
// The Canvas's pixel operations. Lines are clipped to the picture in single
// precision and rasterised with integer Bresenham; glyphs, scrolling and the
// horizontal runs of lines move whole rows of bytes at once.

#include "display/Canvas.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "common/Rounding.hpp"
#include "display/Glyphs.hpp"

namespace hm {

namespace {

static_assert(Canvas::kGlyphHeight == kGlyphRows);
static_assert(Canvas::kGlyphWidth == sizeof(std::uint64_t), "a glyph row is drawn as one 8-byte word");

constexpr float kRightEdge = kPictureWidth - 1;    // x 639
constexpr float kBottomEdge = kPictureHeight - 1;  // y 349

// Outcode bits: on which sides of the picture a point lies.
constexpr unsigned kLeftOf = 1;
constexpr unsigned kRightOf = 2;
constexpr unsigned kAbove = 4;
constexpr unsigned kBelow = 8;

// Each clipping step puts one end on one side, so four steps settle any line in
// exact arithmetic. In single precision an end that lands within rounding error of
// a corner could be pushed back and forth between the two sides; after this many
// steps both ends are clamped onto the picture instead (they are then within a
// fraction of a pixel of it).
constexpr int kMaxClipSteps = 8;

unsigned Outcode(float x, float y) {
  unsigned code = 0;
  if (x < 0.0f) code |= kLeftOf;
  if (x > kRightEdge) code |= kRightOf;
  if (y < 0.0f) code |= kAbove;
  if (y > kBottomEdge) code |= kBelow;
  return code;
}

bool OnPicture(int x, int y) { return x >= 0 && x < kPictureWidth && y >= 0 && y < kPictureHeight; }

int RoundCoordinate(float value) { return static_cast<int>(RoundHalfEven(value)); }

// For each glyph row byte, its 8 pixels as a byte mask (0xFF where the glyph has
// a pixel), laid out in picture order: bit 7, the leftmost pixel, comes first.
constexpr std::array<std::array<std::uint8_t, Canvas::kGlyphWidth>, 256> MakeRowMasks() {
  std::array<std::array<std::uint8_t, Canvas::kGlyphWidth>, 256> masks{};
  for (int bits = 0; bits < 256; ++bits)
    for (int column = 0; column < Canvas::kGlyphWidth; ++column)
      masks[static_cast<std::size_t>(bits)][static_cast<std::size_t>(column)] = ((bits >> (7 - column)) & 1) ? 0xFF : 0;
  return masks;
}
constexpr auto kRowMasks = MakeRowMasks();

}  // namespace

void Canvas::Clear() {
  picture_.pixels.fill(0);
  changed_ = true;
}

void Canvas::DrawLine(int x1, int y1, int x2, int y2, std::uint8_t colour) {
  if (OnPicture(x1, y1) && OnPicture(x2, y2)) {
    RasteriseLine(x1, y1, x2, y2, colour);
    return;
  }
  float ax = static_cast<float>(x1), ay = static_cast<float>(y1);
  float bx = static_cast<float>(x2), by = static_cast<float>(y2);
  const bool vertical = x1 == x2;
  // y = m x + c, with c taken at the end point.
  float m = 0.0f, c = 0.0f;
  if (!vertical) {
    m = (by - ay) / (bx - ax);
    c = by - m * bx;
  }
  for (int step = 0;; ++step) {
    const unsigned codeA = Outcode(ax, ay);
    const unsigned codeB = Outcode(bx, by);
    if ((codeA | codeB) == 0) break;
    if (codeA & codeB) return;  // wholly on the outer side of one edge
    if (step == kMaxClipSteps) {
      ax = std::clamp(ax, 0.0f, kRightEdge), ay = std::clamp(ay, 0.0f, kBottomEdge);
      bx = std::clamp(bx, 0.0f, kRightEdge), by = std::clamp(by, 0.0f, kBottomEdge);
      break;
    }
    // The end point if it is outside, else the start point, onto the first side it
    // violates in the order left, right, above, below.
    const bool moveEnd = codeB != 0;
    float& x = moveEnd ? bx : ax;
    float& y = moveEnd ? by : ay;
    const unsigned code = moveEnd ? codeB : codeA;
    if (vertical) {
      y = std::clamp(y, 0.0f, kBottomEdge);  // x is on the picture, or the codes shared a bit
    } else if (code & kLeftOf) {
      x = 0.0f;
      y = m * x + c;
    } else if (code & kRightOf) {
      x = kRightEdge;
      y = m * x + c;
    } else if (code & kAbove) {
      y = 0.0f;
      x = (y - c) / m;
    } else {
      y = kBottomEdge;
      x = (y - c) / m;
    }
  }
  RasteriseLine(RoundCoordinate(ax), RoundCoordinate(ay), RoundCoordinate(bx), RoundCoordinate(by), colour);
}

void Canvas::RasteriseLine(int x1, int y1, int x2, int y2, std::uint8_t colour) {
  // From the left end; with equal x either end gives the same pixels.
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int dx = x2 - x1;
  const int dy = std::abs(y2 - y1);
  std::uint8_t* pixel = PixelAddress(x1, y1);
  changed_ = true;
  if (dy == 0) {  // a horizontal run is filled at once
    std::memset(pixel, colour, static_cast<std::size_t>(dx + 1));
    return;
  }
  const std::ptrdiff_t rowStep = y1 < y2 ? kPictureWidth : -kPictureWidth;
  *pixel = colour;
  if (dx >= dy) {
    int e = 2 * dy - dx;
    for (int i = 0; i < dx; ++i) {
      if (e >= 0) {  // the tie e = 0 steps the minor coordinate
        pixel += rowStep;
        e += 2 * dy - 2 * dx;
      } else {
        e += 2 * dy;
      }
      pixel += 1;
      *pixel = colour;
    }
  } else {
    int e = 2 * dx - dy;
    for (int i = 0; i < dy; ++i) {
      if (e >= 0) {
        pixel += 1;
        e += 2 * dx - 2 * dy;
      } else {
        e += 2 * dx;
      }
      pixel += rowStep;
      *pixel = colour;
    }
  }
}

AreaFill::Outcome Canvas::Fill(int x, int y, std::uint8_t paint, std::uint8_t boundary) {
  const AreaFill::Outcome outcome = areaFill_.Fill(picture_, x, y, paint, boundary);
  if (outcome.painted) changed_ = true;
  return outcome;
}

void Canvas::DrawGlyph(int left, int top, std::uint8_t byte, std::uint8_t colour) {
  // A block row is one 8-byte word: the row mask AND the colour in every byte.
  const std::uint64_t colours = std::uint64_t{colour} * 0x0101010101010101ULL;
  for (int row = 0; row < kGlyphHeight; ++row) {
    std::uint64_t mask;
    std::memcpy(&mask, kRowMasks[kGlyphs[byte][row]].data(), sizeof mask);
    const std::uint64_t pixels = mask & colours;
    std::memcpy(PixelAddress(left, top + row), &pixels, sizeof pixels);
  }
  changed_ = true;
}

void Canvas::ScrollUp(int rows) {
  const std::size_t movedBytes = static_cast<std::size_t>(kPictureWidth * rows);
  std::memmove(picture_.pixels.data(), picture_.pixels.data() + movedBytes, picture_.pixels.size() - movedBytes);
  std::fill(picture_.pixels.end() - static_cast<std::ptrdiff_t>(movedBytes), picture_.pixels.end(), std::uint8_t{0});
  changed_ = true;
}

void Canvas::Invert(int left, int top, int width, int height) {
  for (int row = 0; row < height; ++row) {
    std::uint8_t* pixel = PixelAddress(left, top + row);
    for (int column = 0; column < width; ++column) pixel[column] = static_cast<std::uint8_t>(15 - pixel[column]);
  }
  changed_ = true;
}

}  // namespace hm
