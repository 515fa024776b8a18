// SPDX-License-Identifier: GPL-2.0-or-later
// PlotPoint: one pixel, and the graphics cursor put there.

#include "display/Display.hpp"
#include "display/PixelCoordinate.hpp"
#include "common/RunTimeError.hpp"

namespace hm {

void Display::PlotPoint(double x, double y, const PointOptions& options) {
  RequireGraphicsMode();
  const int originX = options.relative ? graphicsCursor_.x : 0;
  const int originY = options.relative ? graphicsCursor_.y : 0;
  const auto px = PixelCoordinate(x, originX);
  const auto py = PixelCoordinate(y, originY);
  // A point beyond the 16-bit range is not drawn and the cursor does not move.
  if (!px || !py) RaiseRunTimeError(kOverflow);
  graphicsCursor_ = GraphicsCursor{*px, *py};
  // Points read neither the foreground colour nor the draw colour.
  std::uint8_t colour = options.erase ? 0 : 15;
  if (options.colour) colour = ColourNumber(*options.colour);
  canvas_.PutPixel(*px, *py, colour);
}

}  // namespace hm
