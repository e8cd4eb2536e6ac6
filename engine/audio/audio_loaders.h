// Where the game's sounds come from: the asset loader that turns "audio/<name>" into a clip.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"

namespace eng {

class World;

class ClipCache;

/// Registers the world's loader for AudioClip assets. "audio/shot" (or just "shot") is read
/// from <contentDir>/audio/shot.json (a synth recipe), .wav or .ogg, first found in that
/// order; a name with its ending ("audio/shot.wav") names the file itself. Errors name the
/// file (relative to the content folder) and, for recipes, the field. Rendered recipes are
/// kept in `cacheDir` (see ClipCache) and read from there on later runs; with no cacheDir
/// they are rendered in memory at every load. With `prefetch`, every recipe of the folder is
/// made at once on a few threads of its own, and a load takes the result (waiting for it if
/// it is still under way), so a start-up that opens its window meanwhile finds its sounds
/// made; the log reads as if each had been loaded when asked for.
void InstallAudioLoaders(World& world, const std::string& contentDir,
                         const std::string& cacheDir = "", bool prefetch = false);

/// Loads one clip file by its ending (.json recipe, .wav, .ogg). `displayName` is how errors
/// name the file. A recipe is still read and checked when its clip is in `cache`.
std::shared_ptr<const AudioClip> LoadAudioClipFile(const std::string& path,
                                                   const std::string& displayName,
                                                   std::string& error,
                                                   const ClipCache* cache = nullptr);

}  // namespace eng
