#include "hosts/sdl/SdlWindow.hpp"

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

}  // namespace

bool SdlWindow::Open(bool fullscreen) {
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
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest pixel: exact palette colours
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowWidth,
                             kWindowHeight, flags);
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_)
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kPictureWidth,
                                 kPictureHeight);
  if (!texture_) {
    error_ = SDL_GetError();
    StopVideo();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kPictureWidth / 2, kPictureHeight / 2);
  if (SDL_Surface* icon = CreateWindowIcon()) {  // a window without its icon still works
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
  }
  SDL_StartTextInput();
  Draw(Picture{}, Palette{});  // black until the program shows its first picture
  return true;
}

void SdlWindow::Close() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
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

SDL_Rect SdlWindow::PictureArea() const {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  // The display area is the largest 4:3 rectangle that fits; the picture fills its
  // middle, still 4:3, and the border colour shows around it (and in any bars).
  int areaWidth = width, areaHeight = width * 3 / 4;
  if (areaHeight > height) {
    areaHeight = height;
    areaWidth = height * 4 / 3;
  }
  const int pictureWidth = areaWidth * (kBorderShare - 1) / kBorderShare;
  const int pictureHeight = areaHeight * (kBorderShare - 1) / kBorderShare;
  return SDL_Rect{(width - pictureWidth) / 2, (height - pictureHeight) / 2, pictureWidth, pictureHeight};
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

void SdlWindow::Redraw() {
  if (!renderer_) return;
  const Rgb border = ShownColour(border_);
  SDL_SetRenderDrawColor(renderer_, border.red, border.green, border.blue, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect area = PictureArea();
  SDL_RenderCopy(renderer_, texture_, nullptr, &area);
  SDL_RenderPresent(renderer_);
}

}  // namespace hm
