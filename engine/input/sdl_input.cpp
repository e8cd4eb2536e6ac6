// SDL event translation. Touches arrive as SDL's synthesised mouse events, so one pointer
// path serves mouse and finger alike.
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
}  // namespace

bool FeedSdlEvent(const SDL_Event& e, InputSystem& input, RenderBackend& backend) {
  switch (e.type) {
    case SDL_QUIT:
      return false;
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
      if (key == SDLK_F11) {
        if (down && !e.key.repeat) backend.ToggleFullscreen();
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
