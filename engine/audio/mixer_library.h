// SDL2_mixer, loaded when the sound device first opens instead of being linked.
#pragma once

#include <SDL_mixer.h>

#include <string>

namespace eng {

/// The SDL2_mixer calls the mixer backend makes. Linked, the library's decoders bring some
/// forty more libraries into the process at start, and every library loaded after them (the
/// GL driver, when the window opens, above all) takes longer to bind; loaded on its own, in a
/// scope of its own, it costs only its own loading, and only once sound is wanted.
struct MixerLibrary {
  decltype(&Mix_OpenAudio) OpenAudio = nullptr;
  decltype(&Mix_QuerySpec) QuerySpec = nullptr;
  decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
  decltype(&Mix_CloseAudio) CloseAudio = nullptr;
  decltype(&Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
  decltype(&Mix_FreeChunk) FreeChunk = nullptr;
  decltype(&Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
  decltype(&Mix_HaltChannel) HaltChannel = nullptr;
  decltype(&Mix_Pause) Pause = nullptr;
  decltype(&Mix_Resume) Resume = nullptr;
  decltype(&Mix_Volume) Volume = nullptr;
  decltype(&Mix_Playing) Playing = nullptr;

  /// The library, loaded on the first call and kept for the process; nullptr with `why` set
  /// when it or one of its calls cannot be found.
  static const MixerLibrary* Get(std::string& why);
};

}  // namespace eng
