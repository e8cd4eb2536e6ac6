// The level picture of --preview: the whole column of a level in one tall PNG.
#pragma once

#include <string>

namespace eng {
class World;
}

namespace skybird {

/// Draws the loaded level from below its ground to above its finish line through its own
/// camera, tile by tile, without the HUD, and marks on it the height scale, every placed
/// thing's outline (hazards red, small flyers orange, stars yellow, pickups and bonuses
/// green, the finish line white) and each spawner's height band with its name and templates.
/// The camera is put back afterwards. False (logged) when there is no camera or the file
/// cannot be written.
bool WriteLevelPreview(eng::World& world, const std::string& path);

}  // namespace skybird
