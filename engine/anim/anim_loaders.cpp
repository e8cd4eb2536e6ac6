// Loading animation controller files from the content folder.
#include "engine/anim/anim_loaders.h"

#include "engine/anim/animator_controller.h"
#include "engine/core/json_file.h"
#include "engine/core/text_file.h"
#include "engine/core/world.h"

namespace eng {

void InstallAnimLoaders(World& world, const std::string& contentDir) {
  world.assets().SetLoader<AnimatorController>(
      [contentDir](const std::string& name,
                   std::string& error) -> std::shared_ptr<const AnimatorController> {
        // Names stay inside the content folder: content cannot reach other files by "..".
        if (!IsContentName(name)) {
          error = "'" + name + "' is not a controller name such as \"anims/bird\"";
          return nullptr;
        }
        const std::string file = name + ".json";
        Json doc;
        if (!ReadJsonFile(contentDir + "/" + file, file, doc, error)) return nullptr;
        return AnimatorController::FromJson(doc, file, error);
      });
}

}  // namespace eng
