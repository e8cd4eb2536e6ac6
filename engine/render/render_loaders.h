// Registers the loaders of the render module's assets (sprites) with a world's asset library.
#pragma once

#include <string>

namespace eng {

class World;

/// Sprites by name: "sprites/bird" reads <contentDir>/sprites/bird.svg, else bird.png (a name
/// with its ending is read as given). Pixels per unit are 100 unless the SVG's root element
/// has data-pixels-per-unit="N" or a sidecar sprites/bird.json holds {"pixelsPerUnit": N}
/// (it may also give "pivot": [x, y] as fractions from the bottom-left).
///
/// A missing or broken file is logged once and yields a magenta placeholder, so a game with a
/// bad sprite still runs. With `strict` (the content check) it is an error instead.
/// Without `pictures` (a headless replay that never draws) an SVG's declared size is read and
/// nothing is rasterised: sizes, and so colliders fitted to sprites, stay the same.
void InstallRenderLoaders(World& world, const std::string& contentDir, bool strict = false,
                          bool pictures = true);

}  // namespace eng
