// State dumps for tests and outside checks; the format only ever grows by new members.
#include "engine/core/state_dump.h"

#include <cmath>
#include <fstream>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace eng {

namespace {
// JSON has no NaN or infinity; a broken value shows as null rather than breaking the file.
Json Num(float v) {
  return std::isfinite(v) ? Json(v) : Json(nullptr);
}
Json Vec(const Vec3& v) {
  return Json::array({Num(v.x), Num(v.y), Num(v.z)});
}
}  // namespace

nlohmann::json DumpWorld(const World& world, double runTime) {
  Json objects = Json::array();
  for (Object* o : world.AllObjects(true)) {
    Json comps = Json::object();
    for (const auto& c : o->components()) {
      const TypeInfo* info = c->type();
      if (!info) continue;
      Json fields = Json::object();
      fields["enabled"] = c->enabled();
      for (const FieldInfo& f : info->fields) {
        try {
          fields[f.name] = f.get(*c);
        } catch (const std::exception& e) {
          fields[f.name] = nullptr;  // a value JSON cannot hold (e.g. text that is not UTF-8)
        }
      }
      // Two components of one type on an object keep both: the second as "Type#2".
      std::string key = info->name;
      for (int n = 2; comps.contains(key); ++n) key = info->name + "#" + std::to_string(n);
      comps[key] = std::move(fields);
    }
    objects.push_back({{"path", o->path()},
                       {"name", o->name()},
                       {"tag", o->tag()},
                       {"active", o->activeInHierarchy()},
                       {"position", Vec(o->transform().position())},
                       {"rotation", Vec(o->transform().eulerAngles())},
                       {"scale", Vec(o->transform().localScale())},
                       {"components", std::move(comps)}});
  }
  return {{"frame", world.time().frameCount}, {"time", runTime},
          {"gameTime", world.time().time},    {"timeScale", world.time().timeScale},
          {"scene", world.activeSceneName()}, {"log", Log::Lines()},
          {"objects", std::move(objects)}};
}

bool WriteDump(const World& world, double runTime, const std::string& path) {
  std::ofstream out(path);
  if (!out) {
    Log::Error("cannot write dump '" + path + "'");
    return false;
  }
  out << DumpWorld(world, runTime).dump(1, ' ', false, Json::error_handler_t::replace) << "\n";
  // A full disk shows only once the buffer goes out.
  out.close();
  if (!out) {
    Log::Error("cannot write dump '" + path + "': the write failed");
    return false;
  }
  return true;
}

}  // namespace eng
