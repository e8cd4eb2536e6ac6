// The state dump: every live object with its placement and its components' registered fields.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace eng {

class World;

/// The dump as one JSON object: frame, time (run time), gameTime, timeScale, scene, log, and
/// objects (depth first in hierarchy order: path, name, tag, active, position, rotation,
/// scale, components). `runTime` is the driver's run time (frames x dt).
nlohmann::json DumpWorld(const World& world, double runTime);
/// Writes the dump to a file; false (logged) if it cannot be written.
bool WriteDump(const World& world, double runTime, const std::string& path);

}  // namespace eng
