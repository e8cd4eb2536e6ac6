// SDL event translation. The mouse is pointer 0; each finger on a touch screen is a pointer of
// its own (SDL's mouse events made from touches are left out), so press areas can be held with
// several fingers at once.
#include "engine/input/sdl_input.h"

#include "engine/input/input_system.h"
#include "engine/render/render_backend.h"

namespace eng {

namespace {
Vec2 MousePoint(RenderBackend& backend) {
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  return backend.WindowToGamePixel({static_cast<float>(x), static_cast<float>(y)});
}

// A finger's place in window pixels (SDL gives it as a fraction of the window); false when
// its window is gone.
bool FingerPoint(const SDL_TouchFingerEvent& f, RenderBackend& backend, Vec2& at) {
  SDL_Window* window = SDL_GetWindowFromID(f.windowID);
  if (!window) window = SDL_GetMouseFocus();
  if (!window) return false;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  at = backend.WindowToGamePixel({f.x * static_cast<float>(w), f.y * static_cast<float>(h)});
  return true;
}

// Fingers are pointers 1 and up; the mouse is 0.
int FingerPointer(SDL_FingerID id) {
  return 1 + static_cast<int>(static_cast<unsigned long long>(id) % 1000000u);
}
}  // namespace

bool FeedSdlEvent(const SDL_Event& e, InputSystem& input, RenderBackend& backend) {
  // Touches come as finger events below; SDL's mouse copies of them would press twice.
  const bool fromTouch = ((e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) &&
                          e.button.which == SDL_TOUCH_MOUSEID) ||
                         (e.type == SDL_MOUSEMOTION && e.motion.which == SDL_TOUCH_MOUSEID);
  if (fromTouch) return true;
  switch (e.type) {
    case SDL_QUIT:
      return false;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      Vec2 at;
      if (!FingerPoint(e.tfinger, backend, at)) break;
      const int pointer = FingerPointer(e.tfinger.fingerId);
      if (e.type == SDL_FINGERDOWN)
        input.PointerDown(at, pointer);
      else if (e.type == SDL_FINGERUP)
        input.PointerUp(at, pointer);
      else
        input.PointerMove(at, pointer);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT)
        input.PointerDown(backend.WindowToGamePixel(
            {static_cast<float>(e.button.x), static_cast<float>(e.button.y)}));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT)
        input.PointerUp(backend.WindowToGamePixel(
            {static_cast<float>(e.button.x), static_cast<float>(e.button.y)}));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.state & SDL_BUTTON_LMASK)
        input.PointerMove(backend.WindowToGamePixel(
            {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}));
      break;
    case SDL_MOUSEWHEEL: {
      const float notches =
          static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
      input.Wheel(MousePoint(backend), notches);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Keycode key = e.key.keysym.sym;
      const bool down = e.type == SDL_KEYDOWN;
      if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) {
        if (down && !e.key.repeat) input.BackButton();
        break;
      }
      if (e.key.repeat) break;
      input.Key(SDL_GetKeyName(key), down);
      break;
    }
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
          input.AppBackground(true);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
          input.AppBackground(false);
          break;
        default:
          break;
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      input.AppBackground(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      input.AppBackground(false);
      break;
    default:
      break;
  }
  return true;
}

}  // namespace eng
