// Hooks the animation module's content (controller files) into a world's asset library.
#pragma once

#include <string>

namespace eng {

class World;

/// Lets content name animation controllers: the asset "anims/bird" is the file
/// <contentDir>/anims/bird.json, read once per world. A broken file gives no asset and an error
/// naming the file and the place in it (state, track, key index, field).
void InstallAnimLoaders(World& world, const std::string& contentDir);

}  // namespace eng
