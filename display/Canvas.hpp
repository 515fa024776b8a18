// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The Canvas: the 640x350 picture of colour numbers that the Display draws into,
// the pixel operations all of its drawing is made of, and a flag telling whether
// a pixel was set since the flag was last taken. Coordinates are pixels, x 0-639
// from the left and y 0-349 from the top; only pixels on the picture are ever set,
// and a set pixel takes the new colour, replacing the old one. No operation
// raises an error: the Display and its macro interpreter decide what is one.

#include <cstdint>

#include "display/AreaFill.hpp"
#include "display/Outline.hpp"
#include "platform/Screen.hpp"

namespace hm {

// A colour number is what a pixel holds, 0-15; a number given as a colour keeps
// its low four bits (20 is colour 4).
constexpr std::uint8_t ColourNumber(int value) { return static_cast<std::uint8_t>(value & 15); }

class Canvas {
 public:
  // A glyph covers a block of this many pixels (a text cell).
  static constexpr int kGlyphWidth = 8;
  static constexpr int kGlyphHeight = 14;

  // All pixels 0, the flag clear.
  Canvas() = default;

  const Picture& GetPicture() const { return picture_; }

  // Whether a pixel was set (to any colour) since the last call; clears the flag.
  bool TakeChanged() {
    const bool changed = changed_;
    changed_ = false;
    return changed;
  }

  // Every pixel to colour 0.
  void Clear();

  // Sets (x, y), any int coordinates, to the colour (0-15) if it lies on the picture.
  void PutPixel(int x, int y, std::uint8_t colour) {
    if (x >= 0 && x < kPictureWidth && y >= 0 && y < kPictureHeight) {
      picture_.pixels[static_cast<std::size_t>(y * kPictureWidth + x)] = colour;
      changed_ = true;
    }
  }

  // The line between two ends, both included, where it lies on the picture. Ends
  // on the picture are rasterised as they are; otherwise the line is clipped to
  // the picture in single precision and rasterised from the clipped ends rounded
  // halves to even. Rasterisation is integer Bresenham from the left end, the tie
  // stepping the minor coordinate. Ends within 2^24 of the picture (exact in single
  // precision); colour 0-15.
  void DrawLine(int x1, int y1, int x2, int y2, std::uint8_t colour);

  // The outline of the ellipse around (cx, cy) with x radius a and y radius b
  // (whole pixels; 0 counts as 1), as TraceOutline traces it, where it lies on the
  // picture. Negative radii, or radii above kMaxOutlineRadius, draw nothing: the
  // result is then false.
  bool DrawOutline(int cx, int cy, std::int32_t a, std::int32_t b, std::uint8_t colour) {
    return DrawOutline(cx, cy, a, b, colour, [](std::int32_t, std::int32_t) { return true; });
  }
  // As above, only the outline points whose displacement from the centre
  // keep(dx, dy) accepts.
  template <typename Keep>
  bool DrawOutline(int cx, int cy, std::int32_t a, std::int32_t b, std::uint8_t colour, Keep&& keep) {
    return TraceOutline(a, b, [&](std::int32_t dx, std::int32_t dy) {
      if (keep(dx, dy)) PutPixel(cx + dx, cy + dy, colour);
    });
  }

  // The area fill from (x, y): see AreaFill::Fill. Its working storage is kept
  // here, so that filling never allocates.
  AreaFill::Outcome Fill(int x, int y, std::uint8_t paint, std::uint8_t boundary);

  // Replaces the whole 8x14 block whose top left pixel is (left, top), which must
  // lie on the picture, with the glyph of the byte (the display's character set):
  // its shape in the colour (0-15), every other pixel of the block 0.
  void DrawGlyph(int left, int top, std::uint8_t byte, std::uint8_t colour);

  // Moves pixel rows `rows` to 349 up by `rows` rows and sets the bottom `rows`
  // rows to 0; rows 1-350.
  void ScrollUp(int rows);

  // Every pixel c of the block of width x height pixels whose top left pixel is
  // (left, top) becomes 15 - c; the block must lie on the picture.
  void Invert(int left, int top, int width, int height);

 private:
  // Bresenham between two ends that both lie on the picture.
  void RasteriseLine(int x1, int y1, int x2, int y2, std::uint8_t colour);
  std::uint8_t* PixelAddress(int x, int y) { return &picture_.pixels[static_cast<std::size_t>(y * kPictureWidth + x)]; }

  Picture picture_;
  bool changed_ = false;
  AreaFill areaFill_;
};

}  // namespace hm
