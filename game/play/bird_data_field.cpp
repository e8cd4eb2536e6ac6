// Catalogue entries as component fields: the same members as the catalogue file.
#include "game/play/bird_data_field.h"

#include <utility>

namespace eng {
namespace {

// Member name and place in BirdData of every whole-number stat, in catalogue order.
constexpr std::pair<const char*, int skybird::BirdData::*> kInts[] = {
    {"maxShots", &skybird::BirdData::maxShots},
    {"startShots", &skybird::BirdData::startShots},
    {"stepsShotsCount", &skybird::BirdData::stepsShotsCount},
    {"startShotsPrice", &skybird::BirdData::startShotsPrice},
    {"maxPower", &skybird::BirdData::maxPower},
    {"startPower", &skybird::BirdData::startPower},
    {"stepsPowerCount", &skybird::BirdData::stepsPowerCount},
    {"startPowerPrice", &skybird::BirdData::startPowerPrice},
    {"maxHP", &skybird::BirdData::maxHP},
    {"startHP", &skybird::BirdData::startHP},
    {"stepsHPCount", &skybird::BirdData::stepsHPCount},
    {"startHPPrice", &skybird::BirdData::startHPPrice},
    {"openOnLevel", &skybird::BirdData::openOnLevel},
};

}  // namespace

// Writes every member, defaults included, under the same names that Read looks up, so a written
// entry reads back whole.
Json FieldCodec<skybird::BirdData>::Write(const skybird::BirdData& v) {
  Json j = Json::object();
  j["name"] = v.name;
  for (const auto& [name, member] : kInts) j[name] = v.*member;
  return j;
}

// Works on a copy and assigns it only when every present member was read, so a refused entry
// leaves v untouched. An empty object succeeds and changes nothing, and unknown members are
// ignored.
bool FieldCodec<skybird::BirdData>::Read(skybird::BirdData& v, const Json& j, FieldReader& r) {
  if (!j.is_object()) {
    r.Fail("expected a bird entry {\"name\": ..., \"maxShots\": ..., ...}");
    return false;
  }
  skybird::BirdData out = v;
  bool ok = true;
  if (auto it = j.find("name"); it != j.end()) ok = FieldCodec<std::string>::Read(out.name, *it, r);
  // Read stands left of the && so that it runs even after an earlier failure. With a bad maxShots
  // and a good maxHP, both are still read, and neither reaches v.
  for (const auto& [name, member] : kInts)
    if (auto it = j.find(name); it != j.end())
      ok = FieldCodec<int>::Read(out.*member, *it, r) && ok;
  if (ok) v = std::move(out);
  return ok;
}

}  // namespace eng
