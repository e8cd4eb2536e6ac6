// Renders synth recipes (format in synth_recipe.h) to PCM clips.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/synth_recipe.h"

namespace eng {

/// Turns a recipe into samples. Rendering is deterministic: the same recipe gives the same
/// clip on every machine and run, noise included.
class Synth {
 public:
  /// Mixes every voice and note of the recipe. Should the mix reach full scale, it is scaled
  /// down to stay below it, with a warning naming `file`, rather than clipping.
  static std::shared_ptr<AudioClip> Render(const SynthRecipe& recipe, const std::string& file);
  /// Reads and renders a recipe; nullptr with `error` naming the file and the field.
  static std::shared_ptr<AudioClip> FromJson(const nlohmann::json& json, const std::string& file,
                                             std::string& error);
};

}  // namespace eng
