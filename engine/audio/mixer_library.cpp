// Finding SDL2_mixer and its calls at run time.
#include "engine/audio/mixer_library.h"

#include <SDL.h>

namespace eng {

namespace {

struct Loaded {
  MixerLibrary calls;
  std::string problem;
};

template <class F>
bool Find(void* library, const char* name, F& into, std::string& problem) {
  into = reinterpret_cast<F>(SDL_LoadFunction(library, name));
  if (!into && problem.empty()) problem = std::string("SDL2_mixer has no ") + name;
  return into != nullptr;
}

Loaded Load() {
  Loaded l;
  // The soname the build linked against before; a process that linked the library itself
  // (the tests) gets the same copy back.
  void* library = SDL_LoadObject("libSDL2_mixer-2.0.so.0");
  if (!library) {
    l.problem = std::string("SDL2_mixer cannot be loaded: ") + SDL_GetError();
    return l;
  }
  MixerLibrary& m = l.calls;
  std::string& p = l.problem;
  Find(library, "Mix_OpenAudio", m.OpenAudio, p);
  Find(library, "Mix_QuerySpec", m.QuerySpec, p);
  Find(library, "Mix_AllocateChannels", m.AllocateChannels, p);
  Find(library, "Mix_CloseAudio", m.CloseAudio, p);
  Find(library, "Mix_QuickLoad_RAW", m.QuickLoad_RAW, p);
  Find(library, "Mix_FreeChunk", m.FreeChunk, p);
  Find(library, "Mix_PlayChannelTimed", m.PlayChannelTimed, p);
  Find(library, "Mix_HaltChannel", m.HaltChannel, p);
  Find(library, "Mix_Pause", m.Pause, p);
  Find(library, "Mix_Resume", m.Resume, p);
  Find(library, "Mix_Volume", m.Volume, p);
  Find(library, "Mix_Playing", m.Playing, p);
  return l;
}

}  // namespace

const MixerLibrary* MixerLibrary::Get(std::string& why) {
  static const Loaded loaded = Load();
  if (!loaded.problem.empty()) {
    why = loaded.problem;
    return nullptr;
  }
  return &loaded.calls;
}

}  // namespace eng
