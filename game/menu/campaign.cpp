// Campaign map: the offered level, the entries' states from the profile, the glide and play.
#include "game/menu/campaign.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/tween/tweens.h"
#include "game/content_checks.h"
#include "game/profile/data.h"
#include "game/services/audio_manager.h"
#include "game/services/backend_manager.h"

namespace skybird {

namespace {

const eng::TypeRegistration<Campaign> kReg("Campaign", [](auto& t) { Campaign::Describe(t); });

// The start level never goes past this one, whatever the later records hold.
constexpr int kLastStartLevel = 17;
// From this level on the game music plays; the first levels keep the menu's.
constexpr int kFirstGameMusicLevel = 5;
constexpr float kGlideSeconds = 0.7f;

int StarsAt(const std::vector<LevelData>& levels, std::size_t k) {
  // An entry beyond a short stored list counts as never played.
  return k < levels.size() ? levels[k].starsCount : 0;
}

}  // namespace

void Campaign::Describe(eng::TypeBuilder<Campaign>& t) {
  t.field("scrollRect", &Campaign::scrollRect);
  t.field("levels", &Campaign::levels);
  t.field("selectedLevel", &Campaign::selectedLevel);
  t.op("UpdateStates", &Campaign::UpdateStates);
  t.op("SetScrollOnLevel", &Campaign::SetScrollOnLevel);
  t.op("OnPlayClick", &Campaign::OnPlayClick);
}

int Campaign::StartLevel(const std::vector<LevelData>& levels) {
  for (const LevelData& level : levels) {
    if (level.levelNumber == kLastStartLevel) return kLastStartLevel;
    if (level.starsCount == 0) return level.levelNumber;
  }
  return kLastStartLevel;
}

LevelState Campaign::StateFor(const std::vector<LevelData>& levels, std::size_t k) {
  if (k > 0 && StarsAt(levels, k - 1) == 0 && StarsAt(levels, k) < 1) return LevelState::Closed;
  return LevelState::Opened;
}

void Campaign::OnEnable() {
  if (eng::ScrollView* view = scrollRect.get()) view->setNormalizedPosition(1);
  for (const auto& entry : levels)
    if (CampaignLevel* e = entry.get()) e->Init([this](int level) { UpdateStates(level); });
  Data* data = Data::Instance();
  if (!data) {
    eng::Log::Warning("Campaign: no profile; the map shows no progress");
    return;
  }
  UpdateStates(StartLevel(data->GetLevels()));
}

void Campaign::UpdateStates(int level) {
  selectedLevel = level;
  static const std::vector<LevelData> kNone;
  Data* data = Data::Instance();
  const std::vector<LevelData>& records = data ? data->GetLevels() : kNone;
  for (std::size_t k = 0; k < levels.size(); ++k) {
    CampaignLevel* entry = levels[k].get();
    if (!entry) continue;
    entry->SetLevelState(StateFor(records, k));
    entry->SetStarsCount(StarsAt(records, k));
  }
  SetScrollOnLevel(level);
}

void Campaign::SetScrollOnLevel(int levelIndex) {
  if (levelIndex < 1 || levelIndex > static_cast<int>(levels.size()) || !levels[levelIndex - 1]) {
    eng::Log::Warning("Campaign: the map has no entry for level " + std::to_string(levelIndex));
    return;
  }
  CampaignLevel& entry = *levels[levelIndex - 1];
  if (eng::ScrollView* view = scrollRect.get()) {
    eng::Handle<eng::ScrollView> target(view);
    // A new glide does not stop one still running: each step writes where it has got to.
    eng::Tweens::To(
        *this, [target] { return target ? target->normalizedPosition() : 0.f; },
        [target](float v) {
          if (target) target->setNormalizedPosition(v);
        },
        entry.sctollValue, kGlideSeconds);
  }
  entry.SetLevelState(LevelState::Selected);
}

void Campaign::OnPlayClick() {
  const std::string scene = "Level" + std::to_string(selectedLevel);
  // A level that is not built yet keeps the player on the map, with the menu music.
  if (!world().HasScene(scene)) {
    eng::Log::Error("Campaign: no scene named '" + scene + "'; staying in the menu");
    return;
  }
  world().LoadScene(scene);
  if (BackendManager* backend = BackendManager::Instance())
    backend->SetStat("PlayLevel", selectedLevel);
  if (selectedLevel >= kFirstGameMusicLevel)
    if (AudioManager* audio = AudioManager::Instance()) audio->ToGame();
}

void Campaign::CheckContent(std::vector<std::string>& problems) const {
  checks::RequireEntries(levels, 17, "levels", "map entries: the level on offer can be 17",
                         problems);
  for (std::size_t k = 0; k < levels.size(); ++k) {
    const std::string scene = "Level" + std::to_string(k + 1);
    if (!world().HasScene(scene))
      problems.push_back("field 'levels': entry " + std::to_string(k) + " opens scene '" + scene +
                         "', which does not exist");
  }
  // The map, the level scenes and the profile's level records are one campaign: an entry the
  // profile has no record for shows no stars and never opens, and a level with no entry can
  // never be played. tools/levels/make_levels.py writes the scenes and the entries together.
  const std::size_t count = kCampaignLevelCount;
  if (levels.size() != count)
    problems.push_back("field 'levels': " + std::to_string(levels.size()) +
                       " entries, but the profile keeps " + std::to_string(count) +
                       " level records (kCampaignLevelCount)");
  const std::size_t past = std::max(count, levels.size()) + 1;
  if (world().HasScene("Level" + std::to_string(past)))
    problems.push_back("field 'levels': scene 'Level" + std::to_string(past) +
                       "' exists, but the campaign has " + std::to_string(count) +
                       " levels (kCampaignLevelCount) and the map no entry for it");
}

}  // namespace skybird
