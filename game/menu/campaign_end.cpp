// The closing screen of the campaign and the map's entry that leads back to it.
#include "game/menu/campaign_end.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/content_checks.h"
#include "game/profile/data.h"
#include "game/services/audio_manager.h"

namespace skybird {

namespace {

// Judges from the stored profile whether the campaign is won and drives two components with that
// profile: the closing screen, which fills itself once in Start, and the map entry that leads to
// it. The entry asks twice, in OnEnable for its look and again in OnClick before it loads the
// scene, so a press never relies on what was last drawn.
const eng::TypeRegistration<CampaignEnd> kEndReg("CampaignEnd",
                                                 [](auto& t) { CampaignEnd::Describe(t); });
const eng::TypeRegistration<EndingEntry> kEntryReg("EndingEntry",
                                                   [](auto& t) { EndingEntry::Describe(t); });

void SetActive(const eng::Handle<eng::Object>& o, bool active) {
  if (eng::Object* obj = o.get()) obj->SetActive(active);
}

}  // namespace

// The first record bearing the last level's number decides; earlier levels do not count. Without a
// profile or such a record the campaign is not won.
bool IsCampaignWon() {
  Data* data = Data::Instance();
  if (!data) return false;
  for (const LevelData& level : data->GetLevels())
    if (level.levelNumber == kCampaignLevelCount) return level.starsCount >= kMaxLevelStars;
  return false;
}

void CampaignEnd::Describe(eng::TypeBuilder<CampaignEnd>& t) {
  t.field("birds", &CampaignEnd::birds);
  t.field("starsLabel", &CampaignEnd::starsLabel);
  t.op("OnMenuClick", &CampaignEnd::OnMenuClick);
}

void CampaignEnd::Start() {
  Data* data = Data::Instance();
  const int selected = data ? data->selectedBirdIndex : 0;
  // An index outside the list matches no entry, so every bird is hidden; without a profile bird 0
  // shows.
  for (std::size_t i = 0; i < birds.size(); ++i)
    SetActive(birds[i], static_cast<int>(i) == selected);
  // Each record is held between 0 and the level maximum, so a stored -1 adds 0, and numbers
  // outside the campaign are skipped.
  int earned = 0;
  if (data)
    for (const LevelData& level : data->GetLevels())
      if (level.levelNumber >= 1 && level.levelNumber <= kCampaignLevelCount)
        earned += std::min(std::max(level.starsCount, 0), kMaxLevelStars);
  if (eng::Text* label = starsLabel.get())
    label->text = std::to_string(earned) + "/" + std::to_string(kCampaignLevelCount * kMaxLevelStars);
  if (AudioManager* audio = AudioManager::Instance()) audio->ToMenu();
}

void CampaignEnd::OnMenuClick() {
  world().LoadScene("Menu");
}

void CampaignEnd::CheckContent(std::vector<std::string>& problems) const {
  checks::RequireEntries(birds, 3, "birds", "one picture for each bird", problems);
  checks::RequireSet(starsLabel, "starsLabel", problems);
}

void EndingEntry::Describe(eng::TypeBuilder<EndingEntry>& t) {
  t.field("cover", &EndingEntry::cover);
  t.field("readyGlow", &EndingEntry::readyGlow);
  t.op("OnClick", &EndingEntry::OnClick);
}

void EndingEntry::OnEnable() {
  const bool won = IsCampaignWon();
  SetActive(cover, !won);
  SetActive(readyGlow, won);
}

void EndingEntry::OnClick() {
  if (!IsCampaignWon()) return;
  // Checked before loading, so a missing scene leaves the player on the map with an error in the
  // log.
  if (!world().HasScene(kCampaignEndScene)) {
    eng::Log::Error(std::string("EndingEntry: no scene named '") + kCampaignEndScene + "'");
    return;
  }
  world().LoadScene(kCampaignEndScene);
}

}  // namespace skybird
