#pragma once
// The window that shows the picture: 640x350 pixels scaled onto the largest 4:3
// area the window holds, centred, with the border colour all around. Pixels are
// scaled without smoothing, so every shown pixel has an exact palette colour.
// Main thread only (SDL's video functions belong to it).

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/Screen.hpp"

namespace hm {

// The window opens at 1000x750: a 4:3 display area whose middle 24/25, 960x720,
// shows the picture, with the border colour in the margin around it.
inline constexpr int kWindowWidth = 1000;
inline constexpr int kWindowHeight = 750;
inline constexpr int kBorderShare = 25;  // the picture takes (kBorderShare - 1) / kBorderShare of the area
inline constexpr const char* kWindowTitle = "Harmonimeter 2.1";

class SdlWindow {
 public:
  SdlWindow() = default;
  ~SdlWindow() { Close(); }
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Starts SDL's video and opens the window. False, with error() set, when either fails.
  bool Open(bool fullscreen);
  // Closes the window (SDL's video stays started). Nothing when it is not open.
  void Close();
  // Closes the window and stops SDL's video.
  void StopVideo();
  bool IsOpen() const { return window_ != nullptr; }
  Uint32 WindowId() const;

  void ToggleFullscreen();
  // Shows this picture through this palette (kept for redrawing after a resize).
  void Draw(const Picture& picture, const Palette& palette);
  // Draws the last picture again (the window was exposed or resized).
  void Redraw();

  const std::string& Error() const { return error_; }

 private:
  SDL_Rect PictureArea() const;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool videoStarted_ = false;
  std::uint8_t border_ = 0;
  std::string error_;
};

}  // namespace hm
