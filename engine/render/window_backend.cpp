// The game window.
#include "engine/render/window_backend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/core/dispatcher.h"
#include "engine/core/log.h"
#include "engine/render/kept_picture.h"

namespace eng {
namespace {

// Longest wait of a frame that showed nothing for background work to answer.
constexpr double kHoldForWorkSeconds = 0.1;

// A window makes and frees many large blocks: texture pixels in a software GL driver, SVG
// pictures rasterised on the worker thread, text surfaces. glibc raises its mmap threshold to
// the largest block freed so far, after which such blocks come from the heap and their pages
// stay with the process when freed; memory then only ever grows with each new size. Holding
// the threshold at its usual start keeps every large block in its own mapping, returned to
// the system the moment it is freed.
void KeepLargeBlocksReturnable() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace

WindowBackend::WindowBackend(const WindowOptions& o) {
  KeepLargeBlocksReturnable();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Log::Error(std::string("render: no video: ") + SDL_GetError());
    return;
  }
  videoStarted_ = true;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             o.width, o.height, flags);
  if (!window_) {
    Log::Error(std::string("render: cannot open the window: ") + SDL_GetError());
    return;
  }
  if (!o.icon.empty()) SetIcon(o.icon);
  Uint32 rflags = SDL_RENDERER_ACCELERATED | (o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  SDL_Renderer* r = SDL_CreateRenderer(window_, -1, rflags);
  if (!r) {
    Log::Warning(std::string("render: no accelerated renderer (") + SDL_GetError() +
                 "), drawing in software");
    r = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!r) {
    Log::Error(std::string("render: cannot make a renderer: ") + SDL_GetError());
    return;
  }
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  Adopt(r);
  EnableRasterQueue();
  // A GPU's scissor cuts a drawing without moving a pixel inside it, so the changed parts of
  // a picture can be drawn again alone; SDL's software renderer cuts scaled copies otherwise.
  SDL_RendererInfo info{};
  const bool exactClip = SDL_GetRendererInfo(r, &info) == 0 &&
                         (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0 &&
                         std::string(info.name) != "software";
  EnableKeptPicture(exactClip);
  SDL_AddEventWatch(&WindowBackend::WatchEvent, this);
  watching_ = true;
  if (o.pacedByCaller) {
    Log::Info("render: frames are paced by the caller");
    return;
  }
  const int hz = displayRefreshRate();
  pacer_ = std::make_unique<FramePacer>(hz);
  Log::Info("render: pacing frames at " + std::to_string(std::lround(1 / pacer_->period())) +
            " Hz" + (hz > 0 ? "" : " (the display does not say its refresh rate)"));
}

bool WindowBackend::SetIcon(const std::string& file) {
  SDL_Surface* icon = LoadIcon(file);
  if (!icon) return false;
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
  return true;
}

SDL_Surface* WindowBackend::LoadIcon(const std::string& file) {
  SDL_Surface* icon = IMG_Load(file.c_str());
  // The window manager's own icon stays; the game runs as before.
  if (!icon) Log::Warning("render: no window icon from '" + file + "': " + IMG_GetError());
  return icon;
}

int WindowBackend::displayRefreshRate() const {
  SDL_DisplayMode mode{};
  if (window_ && SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
    return mode.refresh_rate;
  const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
  if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0) return mode.refresh_rate;
  return 0;
}

int WindowBackend::WatchEvent(void* self, SDL_Event* event) {
  auto* b = static_cast<WindowBackend*>(self);
  if (event->type != SDL_WINDOWEVENT || !b->window_ ||
      event->window.windowID != SDL_GetWindowID(b->window_))
    return 0;
  switch (event->window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
      // What the window showed may be gone: the next picture is drawn and presented whole.
      if (KeptPicture* kept = b->keptPicture()) kept->Forget();
      break;
    default:
      break;
  }
  return 0;
}

WindowBackend::~WindowBackend() {
  if (watching_) SDL_DelEventWatch(&WindowBackend::WatchEvent, this);
  ReleaseRenderer();
  if (window_) SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Vec2 WindowBackend::outputSize() const {
  int w = 0, h = 0;
  if (renderer()) SDL_GetRendererOutputSize(renderer(), &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

void WindowBackend::Present() {
  if (!renderer()) return;
  if (!pacer_) {
    SDL_RenderPresent(renderer());
    return;
  }
  pacer_->BeforePresent();
  SDL_RenderPresent(renderer());
  pacer_->AfterPresent();
}

void WindowBackend::HoldUnshownFrame() {
  // The caller's next frame comes when it comes; waiting here would only block its thread.
  if (!pacer_) return;
  MainThreadDispatcher& dispatcher = MainThreadDispatcher::Get();
  if (dispatcher.workInFlight() > 0)
    dispatcher.WaitIdle(kHoldForWorkSeconds);
  else
    std::this_thread::sleep_for(std::chrono::duration<double>(pacer_->period()));
}

void WindowBackend::HoldUnchangedFrame() {
  // As a present that returned at once: the frame ends on the refresh it would have shown on.
  if (!pacer_) return;
  pacer_->BeforePresent();
  pacer_->AfterPresent();
}

bool WindowBackend::SavePng(const std::string& path) {
  // Reads back what is on screen at the window's own size; headless screenshots go through
  // the software backend instead.
  const Vec2 size = outputSize();
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(
      0, static_cast<int>(size.x), static_cast<int>(size.y), 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  bool ok = SDL_RenderReadPixels(renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels,
                                 s->pitch) == 0 &&
            IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) Log::Error("render: cannot write screenshot '" + path + "': " + SDL_GetError());
  SDL_FreeSurface(s);
  return ok;
}

bool WindowBackend::ToggleFullscreen() {
  if (!window_) return false;
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    Log::Warning(std::string("render: cannot switch full screen: ") + SDL_GetError());
    return false;
  }
  return true;
}

bool WindowBackend::SetFullscreen(bool on) {
  if (!window_) return false;
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  return full == on || ToggleFullscreen();
}

Vec2 WindowBackend::WindowToGamePixel(Vec2 windowPoint) const {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  const Vec2 out = outputSize();
  // On high-DPI screens the renderer has more pixels than the window has points.
  const Vec2 dpi = (ww > 0 && wh > 0) ? out / Vec2(ww, wh) : Vec2(1, 1);
  return letterbox().OutputToGame(windowPoint * dpi);
}

std::unique_ptr<RenderBackend> CreateWindowBackend(const WindowOptions& options) {
  auto b = std::make_unique<WindowBackend>(options);
  if (!b->ok()) return nullptr;
  return b;
}

}  // namespace eng
