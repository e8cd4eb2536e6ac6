// The plain profile panel of the start menu.
#include "game/profile/profile_summary.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "game/profile/data.h"
#include "game/services/audio_manager.h"

namespace skybird {

// Keeps the two labels in step with the profile through Data's UpdateCoins hook: enabling
// subscribes Refresh and disabling takes it off again. Both ways of opening a level end in
// PlayScene, which asks the world to load the scene by name.
void ProfileSummary::Start() {
  if (AudioManager* audio = AudioManager::Instance()) audio->ToMenu();
}

void ProfileSummary::OnEnable() {
  if (Data* data = Data::Instance()) data->UpdateCoins.Add(this, &ProfileSummary::Refresh);
  // The hook reports only later coin changes, so the labels are filled once here. A new height
  // record alone triggers nothing; it appears at the next coin change or enable.
  Refresh();
}

void ProfileSummary::OnDisable() {
  if (Data* data = Data::Instance()) data->UpdateCoins.Remove(this, &ProfileSummary::Refresh);
}

void ProfileSummary::Refresh() {
  const Data* data = Data::Instance();
  if (!data) return;
  // The hook fires before the balance is stored, so this reads the field.
  if (coinsText) coinsText->text = "Coins: " + std::to_string(data->coins);
  // A record that was never stored reads as -1; nothing has been reached yet.
  if (recordText)
    recordText->text = "Record: " + std::to_string(std::max(data->heightRecord, 0)) + " km";
}

void ProfileSummary::Play() {
  PlayScene(levelScene);
}

void ProfileSummary::PlayScene(std::string scene) {
  eng::Log::Info("menu: opening " + scene);
  world().LoadScene(scene);
}

namespace {
const eng::TypeRegistration<ProfileSummary> kReg("ProfileSummary", [](auto& t) {
  t.field("coinsText", &ProfileSummary::coinsText);
  t.field("recordText", &ProfileSummary::recordText);
  t.field("levelScene", &ProfileSummary::levelScene);
  t.op("Refresh", &ProfileSummary::Refresh);
  t.op("Play", &ProfileSummary::Play);
  t.op("PlayScene", &ProfileSummary::PlayScene);
});
}  // namespace

}  // namespace skybird
