// Loading animation controller files from the content folder.
#include "engine/anim/anim_loaders.h"

#include <fstream>
#include <sstream>

#include "engine/anim/animator_controller.h"
#include "engine/core/world.h"

namespace eng {

void InstallAnimLoaders(World& world, const std::string& contentDir) {
  world.assets().SetLoader<AnimatorController>(
      [contentDir](const std::string& name,
                   std::string& error) -> std::shared_ptr<const AnimatorController> {
        // Names stay inside the content folder: content cannot reach other files by "..".
        if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos) {
          error = "'" + name + "' is not a controller name such as \"anims/bird\"";
          return nullptr;
        }
        const std::string file = name + ".json";
        std::ifstream in(contentDir + "/" + file, std::ios::binary);
        if (!in) {
          error = file + ": cannot read the file";
          return nullptr;
        }
        std::stringstream text;
        text << in.rdbuf();
        return AnimatorController::Parse(text.str(), file, error);
      });
}

}  // namespace eng
