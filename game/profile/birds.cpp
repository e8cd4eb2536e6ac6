// Per-bird profile records and their stored JSON text.
#include "game/profile/birds.h"

#include "game/profile/record_json.h"

namespace skybird {

namespace {

// With REQUIRED (a stored text) the list must be there; otherwise a missing one reads as empty.
bool ReadBirds(const nlohmann::json& obj, Birds& out, std::string& error, bool required) {
  bool ok = true;
  const nlohmann::json* list = record_json::FindArray(obj, "birds", ok, error);
  if (!ok) return false;
  if (!list && required) {
    // Every text the game stores has the list; without it the text is not one of ours, and
    // reading it as no records would close every bird or drop every level.
    error = "it has no \"birds\" list";
    return false;
  }
  Birds read;
  if (list) {
    for (std::size_t i = 0; i < list->size(); ++i) {
      const nlohmann::json& e = (*list)[i];
      BirdDynamicData bird;
      if (!e.is_object()) {
        error = "bird record " + std::to_string(i) + " is not an object";
        return false;
      }
      if (!record_json::ReadBool(e, "isOpened", bird.isOpened, error) ||
          !record_json::ReadInt(e, "HpValue", bird.HpValue, error) ||
          !record_json::ReadInt(e, "shotsValue", bird.shotsValue, error) ||
          !record_json::ReadInt(e, "powerValue", bird.powerValue, error)) {
        error = "bird record " + std::to_string(i) + ": " + error;
        return false;
      }
      read.birds.push_back(bird);
    }
  }
  out = std::move(read);
  return true;
}

nlohmann::ordered_json BirdsToJson(const Birds& birds) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const BirdDynamicData& b : birds.birds) {
    nlohmann::ordered_json e;
    e["isOpened"] = b.isOpened;
    e["HpValue"] = b.HpValue;
    e["shotsValue"] = b.shotsValue;
    e["powerValue"] = b.powerValue;
    list.push_back(std::move(e));
  }
  nlohmann::ordered_json doc;
  doc["birds"] = std::move(list);
  return doc;
}

}  // namespace

std::string ToStoredJson(const Birds& birds) {
  return BirdsToJson(birds).dump();
}

bool ParseStoredJson(const std::string& text, Birds& out, std::string& error) {
  nlohmann::json doc;
  return record_json::ParseObject(text, doc, error) &&
         ReadBirds(doc, out, error, /*required=*/true);
}

}  // namespace skybird

namespace eng {

Json FieldCodec<skybird::Birds>::Write(const skybird::Birds& v) {
  return Json::parse(skybird::ToStoredJson(v));
}

bool FieldCodec<skybird::Birds>::Read(skybird::Birds& v, const Json& j, FieldReader& r) {
  std::string error;
  if (!j.is_object()) {
    r.Fail("expected {\"birds\": [...]}");
    return false;
  }
  if (!skybird::ReadBirds(j, v, error, /*required=*/false)) {
    r.Fail(error);
    return false;
  }
  return true;
}

}  // namespace eng
