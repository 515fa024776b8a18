// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/SdlWindow.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <array>

#include "hosts/sdl/WindowIcon.hpp"

namespace hm {
namespace {

Uint32 Argb(Rgb colour) {
  return 0xFF000000u | (Uint32{colour.red} << 16) | (Uint32{colour.green} << 8) | Uint32{colour.blue};
}

// SDL falls back to a video driver without any display when it finds none; such a
// window would show nothing to anyone, so it counts as no window at all unless
// SDL_VIDEODRIVER asks for that driver by name.
bool ShowsOnADisplay() {
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (driver != "offscreen" && driver != "dummy" && driver != "evdev") return true;
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  return asked && std::string(asked).find(driver) != std::string::npos;
}

::Display* X(void* display) { return static_cast<::Display*>(display); }

}  // namespace

bool SdlDisplayAvailable() {
  // With no display named, SDL's video drivers are not even tried: probing
  // them prints the display libraries' own complaints on standard error.
  const auto named = [](const char* variable) {
    const char* value = SDL_getenv(variable);
    return value && *value;
  };
  if (!named("DISPLAY") && !named("WAYLAND_DISPLAY") && !named("SDL_VIDEODRIVER")) return false;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const bool shows = ShowsOnADisplay();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return shows;
}

bool SdlWindow::OpenPictureWindow() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  const WindowSize size = ClampWindowSize(WindowSize{width, height}, largest_);
  display_ = info.info.x11.display;
  child_ = ::XCreateSimpleWindow(X(display_), info.info.x11.window, 0, 0, static_cast<unsigned>(size.width),
                                 static_cast<unsigned>(size.height), 0, 0, 0);
  if (!child_) return false;
  ::XMapWindow(X(display_), child_);
  // The renderer draws through OpenGL in the child as it would in the window.
  SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
  picture_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(child_));
  if (!picture_) {
    ::XDestroyWindow(X(display_), child_);
    child_ = 0;
    return false;
  }
  // Keys and the pointer go to the program's window, as without the child.
  ::XSelectInput(X(display_), child_, ExposureMask | StructureNotifyMask);
  ::XFlush(X(display_));
  return true;
}

bool SdlWindow::Open(const SdlHostSettings& settings) {
  if (IsOpen()) return true;
  if (!videoStarted_ && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error_ = SDL_GetError();
    return false;
  }
  videoStarted_ = true;
  if (!ShowsOnADisplay()) {
    error_ = std::string("no display to show a window on (SDL found only its \"") + SDL_GetCurrentVideoDriver() +
             "\" video driver)";
    StopVideo();
    return false;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  const WindowSize size = ClampWindowSize(settings.windowSize, largest_);
  window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
                             flags);
  // Under X the picture is drawn in a child window that only the program
  // sizes: the X server resizes the program's window whenever it is told to,
  // and a drawable beyond what the display libraries can present (32767x32767)
  // would end the process in them, however quickly it was set back.
  if (window_ && !OpenPictureWindow()) picture_ = window_;
  if (picture_) renderer_ = SDL_CreateRenderer(picture_, -1, 0);
  if (renderer_)
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kPictureWidth,
                                 kPictureHeight);
  if (!texture_) {
    error_ = SDL_GetError();
    StopVideo();
    return false;
  }
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);  // the picture's own pixels, never smoothed
  scaling_ = settings.scaling;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    if (info.max_texture_width > 0) largest_.width = std::min(largest_.width, info.max_texture_width);
    if (info.max_texture_height > 0) largest_.height = std::min(largest_.height, info.max_texture_height);
    if (scaling_ == Scaling::Sharp && (info.flags & SDL_RENDERER_TARGETTEXTURE) == 0) scaling_ = Scaling::Fit;
  }
  SDL_SetWindowMinimumSize(window_, kMinimumWindowSize.width, kMinimumWindowSize.height);
  SDL_SetWindowMaximumSize(window_, largest_.width, largest_.height);
  if (SDL_Surface* icon = CreateWindowIcon()) {  // a window without its icon still works
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
  }
  SDL_StartTextInput();
  Draw(Picture{}, Palette{});  // black until the program shows its first picture
  return true;
}

void SdlWindow::Close() {
  if (sharpTarget_) SDL_DestroyTexture(sharpTarget_);
  sharpTarget_ = nullptr;
  sharpWidth_ = sharpHeight_ = 0;
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (picture_ && picture_ != window_) SDL_DestroyWindow(picture_);
  if (child_) ::XDestroyWindow(X(display_), child_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  picture_ = nullptr;
  child_ = 0;
  display_ = nullptr;
  window_ = nullptr;
  // SDL's video stays started once it has shown a window: stopping it unloads
  // the display libraries, which keep memory of their own to the end of the
  // process, and the process ends soon after the window closes anyway.
}

void SdlWindow::StopVideo() {
  Close();
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoStarted_ = false;
}

Uint32 SdlWindow::WindowId() const { return window_ ? SDL_GetWindowID(window_) : 0; }

void SdlWindow::ToggleFullscreen() {
  if (!window_) return;
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  Redraw();
}

void SdlWindow::Draw(const Picture& picture, const Palette& palette) {
  if (!texture_) return;
  std::array<Uint32, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = Argb(ShownColour(palette.entries[i]));
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
  for (int y = 0; y < kPictureHeight; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
    const std::uint8_t* source = &picture.pixels[static_cast<std::size_t>(y * kPictureWidth)];
    for (int x = 0; x < kPictureWidth; ++x) row[x] = colours[source[x] & 15];
  }
  SDL_UnlockTexture(texture_);
  border_ = palette.border;
  Redraw();
}

bool SdlWindow::MakeSharpTarget(int width, int height) {
  if (sharpTarget_ && sharpWidth_ == width && sharpHeight_ == height) return true;
  if (sharpTarget_) SDL_DestroyTexture(sharpTarget_);
  sharpTarget_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
  sharpWidth_ = sharpTarget_ ? width : 0;
  sharpHeight_ = sharpTarget_ ? height : 0;
  if (sharpTarget_) SDL_SetTextureScaleMode(sharpTarget_, SDL_ScaleModeLinear);
  return sharpTarget_ != nullptr;
}

void SdlWindow::DrawPicture(const PixelRect& area) {
  const SDL_Rect to{area.x, area.y, area.width, area.height};
  if (scaling_ == Scaling::Sharp) {
    // Whole repeats of each pixel first (nearest), then smoothed onto the
    // area: only the columns and rows where two pixels meet are blended.
    const PixelMultiple multiple = SharpMultiple(area);
    if (MakeSharpTarget(kPictureWidth * multiple.across, kPictureHeight * multiple.down) &&
        SDL_SetRenderTarget(renderer_, sharpTarget_) == 0) {
      SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      SDL_RenderCopy(renderer_, sharpTarget_, nullptr, &to);
      return;
    }
    SDL_SetRenderTarget(renderer_, nullptr);
  }
  SDL_RenderCopy(renderer_, texture_, nullptr, &to);
}

void SdlWindow::Redraw() {
  if (!renderer_) return;
  int windowWidth = 0, windowHeight = 0;
  SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
  const WindowSize size = ClampWindowSize(WindowSize{windowWidth, windowHeight}, largest_);
  if (windowWidth > largest_.width || windowHeight > largest_.height) {
    // Resized from outside beyond the limit: set back, drawn at the next resize event.
    SDL_SetWindowSize(window_, size.width, size.height);
    if (picture_ == window_) return;
  }
  if (picture_ != window_) {
    // The child, at the window's size up to the limit: drawn at that size
    // whatever the window's size is by now.
    // (Through X itself: SDL would move a window it sizes.) SDL learns the new
    // size from X's notice, and the picture is drawn again at it.
    ::XMoveResizeWindow(X(display_), child_, 0, 0, static_cast<unsigned>(size.width),
                        static_cast<unsigned>(size.height));
    ::XFlush(X(display_));
  }
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const Rgb border = ShownColour(border_);
  SDL_SetRenderDrawColor(renderer_, border.red, border.green, border.blue, 255);
  SDL_RenderClear(renderer_);
  DrawPicture(scaling_ == Scaling::Integer ? IntegerRect(width, height) : PictureArea(width, height));
  SDL_RenderPresent(renderer_);
}

}  // namespace hm
