// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The window that shows the picture: 640x350 pixels on the largest 4:3 area the
// window holds, centred, with the border colour all around, scaled as the
// settings' Scaling says (SdlHostSettings.hpp; WindowLayout.hpp has the
// arithmetic). The window is at least 640x480 and at most what the renderer
// can draw, 16384 each way at most: a larger size from outside (a window
// manager, xdotool) is set back at once. Under X the picture is drawn in a
// child window that only the program sizes, never beyond that limit, since
// the display libraries cannot present a larger picture and the X server
// resizes the window itself at any moment.
// Main thread only (SDL's video functions belong to it).

#include <SDL.h>

#include <string>

#include "hosts/sdl/SdlHostSettings.hpp"
#include "hosts/sdl/WindowLayout.hpp"
#include "platform/Screen.hpp"

namespace hm {

inline constexpr const char* kWindowTitle = "Harmonimeter 2.1";

// Whether a window would show on a display now (SDL's video starts and
// finds one); SDL's video is stopped again. On the main thread.
bool SdlDisplayAvailable();

class SdlWindow {
 public:
  SdlWindow() = default;
  ~SdlWindow() { Close(); }
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Starts SDL's video and opens the window (its size clamped to the limits).
  // False, with error() set, when either fails.
  bool Open(const SdlHostSettings& settings);
  // Closes the window (SDL's video stays started). Nothing when it is not open.
  void Close();
  // Closes the window and stops SDL's video.
  void StopVideo();
  bool IsOpen() const { return window_ != nullptr; }
  Uint32 WindowId() const;

  void ToggleFullscreen();
  // Shows this picture through this palette (kept for redrawing after a resize).
  void Draw(const Picture& picture, const Palette& palette);
  // Draws the last picture again (the window was exposed or resized). A
  // window larger than the limit is set back to it instead, and drawn once
  // that takes effect.
  void Redraw();

  const std::string& Error() const { return error_; }

 private:
  // The 2x scaled copy for sharp scaling, made (again) for this size.
  bool MakeSharpTarget(int width, int height);
  // Under X: the child window the picture is drawn in (picture_). False
  // elsewhere, where the picture is drawn in the window itself.
  bool OpenPictureWindow();
  void DrawPicture(const PixelRect& area);

  SDL_Window* window_ = nullptr;
  SDL_Window* picture_ = nullptr;  // where the renderer draws: a child of window_ under X, else window_
  void* display_ = nullptr;              // X's Display, for the child
  unsigned long child_ = 0;              // the child's X window
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* sharpTarget_ = nullptr;  // sharp scaling's whole-multiple copy
  int sharpWidth_ = 0;
  int sharpHeight_ = 0;
  Scaling scaling_ = Scaling::Sharp;
  WindowSize largest_{kLargestWindowSide, kLargestWindowSide};
  bool videoStarted_ = false;
  std::uint8_t border_ = 0;
  std::string error_;
};

}  // namespace hm
