// Reading attempt recordings: their start, and steps limited to what a player's hands make.
#include "app/attempt_recording.h"

#include <fstream>
#include <iterator>
#include <limits>
#include <set>

namespace skybird {

using Json = nlohmann::json;

namespace {

// Turns a recording's JSON into an AttemptRecording, and that record into the profile its replay
// starts from. A file is read up to a size cap, passed on as text, parsed, and then checked member
// by member. The checks stop at the first failure and return nullopt, so the error names a single
// problem. Steps are checked against a list of allowed actions and members, and are stored only
// once the whole list has passed.
bool WholeNumber(const Json& j, long long lo, long long hi, long long& out) {
  if (!j.is_number_integer()) return false;
  // Compared as unsigned before the conversion below: 2^64 - 1 would turn into -1 as a long long.
  // The cast of hi needs hi >= 0.
  if (j.is_number_unsigned() && j.get<std::uint64_t>() > static_cast<std::uint64_t>(hi))
    return false;
  const long long v = j.get<long long>();
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

/// Members a step of each kind may carry besides "frame" and "do".
const std::map<std::string, std::set<std::string>>& AllowedSteps() {
  // Whatever is not listed is refused, so a new kind of step or member must be added here first.
  // "launch" is absent because the replay puts in its own, and a press's "hit" is accepted here
  // but dropped before the replay.
  static const std::map<std::string, std::set<std::string>> kSteps = {
      {"press", {"at", "hit"}},      {"release", {"at"}}, {"move", {"at"}},
      {"wheel", {"at", "notches"}},  {"key", {"key", "down"}},
      {"back", {}},                  {"background", {"paused"}},
      {"pad", {"button", "down", "axis", "value", "removed", "pad"}},
      {"dt", {"dt"}},                {"answers", {"count"}},
      {"end", {}}};
  return kSteps;
}

}  // namespace

std::optional<AttemptRecording> ParseAttemptRecording(const Json& doc, std::string& error) {
  if (!doc.is_object()) {
    error = "the recording is not a JSON object";
    return std::nullopt;
  }
  AttemptRecording r;
  long long n = 0;
  // Returns a pointer into doc, not a copy; on nullptr the error is already set and the caller
  // just returns.
  auto need = [&](const char* key) -> const Json* {
    auto it = doc.find(key);
    if (it == doc.end()) {
      error = std::string("the recording has no \"") + key + "\"";
      return nullptr;
    }
    return &*it;
  };
  const Json* j = need("format");
  if (!j) return std::nullopt;
  if (!WholeNumber(*j, 1, 1, n)) {
    error = "the recording's \"format\" is not 1";
    return std::nullopt;
  }
  if (!(j = need("scene"))) return std::nullopt;
  if (!j->is_string() || j->get<std::string>().empty() || j->get<std::string>().size() > 64) {
    error = "the recording's \"scene\" is not a scene name";
    return std::nullopt;
  }
  r.scene = j->get<std::string>();
  // The cast matters: std::isalnum is undefined for negative char values, which bytes of non-ASCII
  // text can be.
  for (char c : r.scene)
    if (!std::isalnum(static_cast<unsigned char>(c))) {
      error = "the recording's \"scene\" is not a scene name";
      return std::nullopt;
    }
  if (!(j = need("seed"))) return std::nullopt;
  // WholeNumber would stop at 2^63 - 1, so the full unsigned range is checked here. A larger
  // number is parsed as floating point and fails the integer test.
  if (!j->is_number_integer() || (!j->is_number_unsigned() && j->get<long long>() < 0)) {
    error = "the recording's \"seed\" is not a whole number from 0 to 2^64 - 1";
    return std::nullopt;
  }
  r.seed = j->get<std::uint64_t>();
  if (!(j = need("bird"))) return std::nullopt;
  if (!WholeNumber(*j, 0, 15, n)) {
    error = "the recording's \"bird\" is not a bird number";
    return std::nullopt;
  }
  r.bird = static_cast<int>(n);
  if (!(j = need("upgrades"))) return std::nullopt;
  if (!j->is_object()) {
    error = "the recording's \"upgrades\" is not an object";
    return std::nullopt;
  }
  for (auto [key, level] : {std::pair{"bullets", &r.bullets}, {"power", &r.power}, {"hp", &r.hp}}) {
    auto it = j->find(key);
    if (it == j->end() || !WholeNumber(*it, 0, 100, n)) {
      error = std::string("the recording's upgrade level \"") + key + "\" is missing or out of range";
      return std::nullopt;
    }
    *level = static_cast<int>(n);
  }
  // These two are optional: when absent the field stays empty, but a present one of the wrong type
  // or over 32 bytes still refuses the recording.
  for (auto [key, text] : {std::pair{"gameVersion", &r.gameVersion}, {"platform", &r.platform}}) {
    auto it = doc.find(key);
    if (it == doc.end()) continue;
    if (!it->is_string() || it->get<std::string>().size() > 32) {
      error = std::string("the recording's \"") + key + "\" is not a short text";
      return std::nullopt;
    }
    *text = it->get<std::string>();
  }
  if (!(j = need("claimedHeightKm"))) return std::nullopt;
  // Capped at the int range, as the replay counts its best height in an int.
  if (!WholeNumber(*j, 0, std::numeric_limits<int>::max(), n)) {
    error = "the recording's \"claimedHeightKm\" is not a whole number >= 0";
    return std::nullopt;
  }
  r.claimedHeightKm = n;
  if (!(j = need("steps"))) return std::nullopt;
  if (!j->is_array() || j->empty()) {
    error = "the recording's \"steps\" is not a list of steps";
    return std::nullopt;
  }
  long long last = 0;
  bool ended = false;
  for (std::size_t i = 0; i < j->size(); ++i) {
    const Json& s = (*j)[i];
    const std::string at = "step " + std::to_string(i + 1);
    // The order counts: s is const, and reading an absent key of a const object with [] is
    // undefined, so contains comes first.
    if (!s.is_object() || !s.contains("do") || !s["do"].is_string() || !s.contains("frame")) {
      error = at + ": expected {\"frame\", \"do\", ...}";
      return std::nullopt;
    }
    const std::string action = s["do"].get<std::string>();
    auto allowed = AllowedSteps().find(action);
    if (allowed == AllowedSteps().end()) {
      error = at + ": a recording cannot \"" + action.substr(0, 24) + "\"";
      return std::nullopt;
    }
    // Only member names are checked here; a bad value in "at", say, is left for the script reader
    // at replay.
    for (auto& [key, value] : s.items())
      if (key != "frame" && key != "do" && !allowed->second.count(key)) {
        error = at + ": \"" + action + "\" has no member \"" + key.substr(0, 24) + "\"";
        return std::nullopt;
      }
    if ((action == "press" || action == "release") && !s.contains("at")) {
      error = at + ": \"" + action + "\" needs \"at\"";
      return std::nullopt;
    }
    long long frame = 0;
    // The previous step's frame is the lower bound, so frames 5, 5, 9 pass and 5, 4 fails.
    if (!WholeNumber(s["frame"], last, kMaxReplayFrames, frame)) {
      error = at + ": \"frame\" must be a whole number from the step before's to " +
              std::to_string(kMaxReplayFrames);
      return std::nullopt;
    }
    // Tested before this step's own "end" is noted, so a second "end" is refused too and endFrame
    // is the last frame of the list.
    if (ended) {
      error = at + ": steps after \"end\"";
      return std::nullopt;
    }
    last = frame;
    if (action == "end") {
      ended = true;
      r.endFrame = frame;
    }
  }
  if (!ended) {
    error = "the recording has no \"end\" step";
    return std::nullopt;
  }
  r.steps = *j;
  return r;
}

std::optional<AttemptRecording> ReadAttemptRecording(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the recording '" + path + "'";
    return std::nullopt;
  }
  std::string text;
  // One byte more than the cap, so an oversized file arrives as 4,194,305 bytes and fails the size
  // check without being read whole.
  text.resize(kMaxRecordingBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A shorter file ends the read early, which is no error here; gcount gives the bytes really
  // read.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return ReadAttemptRecordingText(text, error);
}

std::optional<AttemptRecording> ReadAttemptRecordingText(const std::string& text,
                                                         std::string& error) {
  if (text.size() > kMaxRecordingBytes) {
    error = "the recording is larger than " + std::to_string(kMaxRecordingBytes) + " bytes";
    return std::nullopt;
  }
  // With exceptions off, malformed text gives a discarded value instead of throwing.
  const Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) {
    error = "the recording is not JSON";
    return std::nullopt;
  }
  return ParseAttemptRecording(doc, error);
}

Json ProfileFor(const AttemptRecording& r) {
  Json birds = Json::array();
  // At least birds 0 to 2 are written, and more when the recorded one lies beyond: bird 5 gives
  // six entries. Bird 0 is open even when another is selected, but with zero levels.
  for (int i = 0; i <= std::max(r.bird, 2); ++i) {
    const bool own = i == r.bird;
    birds.push_back({{"isOpened", own || i == 0},
                     {"HpValue", own ? r.hp : 0},
                     {"shotsValue", own ? r.bullets : 0},
                     {"powerValue", own ? r.power : 0}});
  }
  // "BirdsData" holds JSON dumped to a string, not a nested object, so its reader has to parse it
  // again.
  return Json{{"SelectedBirdIndex", r.bird}, {"BirdsData", Json{{"birds", birds}}.dump()}};
}

}  // namespace skybird
