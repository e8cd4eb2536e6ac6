// Sprite files to Sprite assets.
#include "engine/render/render_loaders.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>

#include "engine/core/json_file.h"
#include "engine/core/log.h"
#include "engine/core/text_file.h"
#include "engine/core/world.h"
#include "engine/render/sprite.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// Turns sprite names into Sprite assets for a world's asset library. InstallRenderLoaders
// registers a callback that runs LoadSprite, which tries the candidate files in order, reads the
// optional JSON settings beside the one it finds and builds the sprite from the file's bytes. A
// failure travels up as a null pointer with its reason in `error`, and the callback alone decides
// whether that becomes a placeholder.
bool ReadFile(const fs::path& p, std::string& out) {
  return ReadTextFile(p.string(), out);
}

/// Pixels per unit written on the SVG root element, or 0 when it says nothing.
float PixelsPerUnitInSvg(const std::string& svg) {
  const std::string tag = Sprite::SvgRootTag(svg);
  static const std::regex attr(R"(data-pixels-per-unit\s*=\s*["']([0-9.]+)["'])");
  std::smatch m;
  if (!std::regex_search(tag, m, attr)) return 0;
  // The pattern also lets through text that is no plain number: "." makes stof throw and so gives
  // 0, while "1.2.3" is read as 1.2.
  try {
    return std::stof(m[1].str());
  } catch (...) {
    return 0;
  }
}

// A pixelsPerUnit of 0 means the settings gave none; pivot counts only when hasPivot is set.
struct Sidecar {
  float pixelsPerUnit = 0;
  bool hasPivot = false;
  Vec2 pivot{0.5f, 0.5f};
};

/// Reads the optional <stem>.json next to a sprite; a broken one is logged and ignored.
Sidecar ReadSidecar(const fs::path& spriteFile) {
  Sidecar s;
  fs::path side = spriteFile;
  side.replace_extension(".json");
  // With an error code, exists does not throw, and a check that fails counts as no settings.
  std::error_code ec;
  if (!fs::exists(side, ec)) return s;
  nlohmann::json j;
  std::string error;
  if (!ReadJsonFile(side.string(), "sprite settings '" + side.string() + "'", j, error)) {
    Log::Error(error + "; using defaults");
    return s;
  }
  if (!j.is_object()) {
    Log::Error("sprite settings '" + side.string() + "': not a JSON object; using defaults");
    return s;
  }
  // Each setting is checked by itself, so a bad pivot still leaves a good pixelsPerUnit in force.
  if (auto it = j.find("pixelsPerUnit"); it != j.end()) {
    if (it->is_number() && it->get<float>() > 0)
      s.pixelsPerUnit = it->get<float>();
    else
      Log::Error("sprite settings '" + side.string() +
                 "': pixelsPerUnit must be a positive number");
  }
  if (auto it = j.find("pivot"); it != j.end()) {
    if (it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number()) {
      s.hasPivot = true;
      s.pivot = {(*it)[0].get<float>(), (*it)[1].get<float>()};
    } else {
      Log::Error("sprite settings '" + side.string() + "': pivot must be [x, y]");
    }
  }
  return s;
}

std::shared_ptr<const Sprite> LoadSprite(const fs::path& dir, const std::string& name,
                                         Sprite::SvgCheck check, std::string& error) {
  std::vector<fs::path> candidates;
  if (EndsWith(name, ".svg") || EndsWith(name, ".png")) {
    candidates.push_back(dir / name);
  } else {
    candidates.push_back(dir / (name + ".svg"));
    candidates.push_back(dir / (name + ".png"));
  }
  for (const fs::path& file : candidates) {
    std::string bytes;
    // Only an unreadable file leads on to the next candidate. Once one is read, its failure ends
    // the search, so a broken bird.svg is reported even if bird.png exists.
    if (!ReadFile(file, bytes)) continue;
    const Sidecar side = ReadSidecar(file);
    std::shared_ptr<Sprite> sprite;
    std::string why;
    if (file.extension() == ".svg") {
      // The settings file wins over the SVG: 50 there beats data-pixels-per-unit="200". With
      // neither, 0 is passed on.
      const float ppu = side.pixelsPerUnit > 0 ? side.pixelsPerUnit : PixelsPerUnitInSvg(bytes);
      sprite = Sprite::FromSvg(name, std::move(bytes), ppu, why, check);
    } else {
      sprite = Sprite::FromBitmap(name, std::move(bytes), side.pixelsPerUnit, why);
    }
    if (!sprite) {
      error = "'" + file.string() + "': " + why;
      return nullptr;
    }
    if (side.hasPivot) sprite->setPivot(side.pivot);
    return sprite;
  }
  error = "no file " + candidates.front().string() + (candidates.size() > 1 ? " (nor .png)" : "");
  return nullptr;
}

}  // namespace

void InstallRenderLoaders(World& world, const std::string& contentDir, bool strict,
                          bool pictures) {
  const fs::path dir(contentDir);
  const Sprite::SvgCheck check = pictures ? Sprite::SvgCheck::Picture : Sprite::SvgCheck::SizeOnly;
  // The captures are copies, because the library calls the loader after this function has
  // returned.
  world.assets().SetLoader<Sprite>(
      [dir, strict, check](const std::string& name,
                           std::string& error) -> std::shared_ptr<const Sprite> {
        auto sprite = LoadSprite(dir, name, check, error);
        if (sprite || strict) return sprite;
        // The library keeps what we return, so this line is written once per name.
        Log::Error("sprite '" + name + "': " + error + "; drawing a placeholder");
        return Sprite::Placeholder(name);
      });
}

}  // namespace eng
