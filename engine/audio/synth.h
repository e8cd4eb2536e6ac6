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
  /// Changes whenever the same recipe would render to other samples, so that clips rendered
  /// by an older synth (and cached) are not used.
  static constexpr int kVersion = 2;

  /// Mixes every voice and note of the recipe. Should the mix reach full scale, it is scaled
  /// down to stay below it, with a warning naming `file`, rather than clipping. `mixPeak`,
  /// when given, receives the mix's peak before that scale-down. A long clip is rendered on
  /// up to `threads` threads (0: as many as there are cores, at most 8); the samples are the
  /// same for any number.
  static std::shared_ptr<AudioClip> Render(const SynthRecipe& recipe, const std::string& file,
                                           float* mixPeak = nullptr, unsigned threads = 0);
  /// The number of sample frames Render gives for the recipe, without rendering it.
  static std::size_t Frames(const SynthRecipe& recipe);
  /// The warning Render gives for a mix that peaked at `mixPeak`, if it was scaled down; for
  /// a clip taken from a cache, so its recipe's problem is still told.
  static void ReportScaleDown(const std::string& file, float mixPeak);
  /// Reads and renders a recipe; nullptr with `error` naming the file and the field.
  static std::shared_ptr<AudioClip> FromJson(const nlohmann::json& json, const std::string& file,
                                             std::string& error);
};

}  // namespace eng
