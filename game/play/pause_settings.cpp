// The pause window's switches, written through to the player's settings.
#include "game/play/pause_settings.h"

#include "engine/core/log.h"
#include "game/menu/localize_now.h"
#include "game/play/game_controller.h"
#include "game/profile/data.h"
#include "game/services/audio_manager.h"

namespace skybird {

// Keeps the two toggles and the profile in step. Opening the window loads the stored values into
// the toggles; a press stores the new value and then loads both again. Without a profile the
// toggles keep their state and a press only logs a warning.
void PauseSettings::OnEnable() {
  LocalizeNow(object());
  UpdateValues();
}

void PauseSettings::UpdateValues() {
  const Data* data = Data::Instance();
  if (!data) return;
  // Set without notifying, because OnSounds and OnMusic end by calling this method and a notifying
  // write could call them again.
  if (eng::Toggle* t = soundToggle.get()) t->SetIsOnWithoutNotify(data->IsSoundEnbled());
  if (eng::Toggle* t = musicToggle.get()) t->SetIsOnWithoutNotify(data->IsMusicEnbled());
}

void PauseSettings::OnSounds(bool isOn) {
  Data* data = Data::Instance();
  if (!data) {
    eng::Log::Warning("PauseSettings: no profile; the sound switch is not kept");
    return;
  }
  data->SetIsSoundEnbled(isOn);
  // Storing the switch applies it to the listener at once; a paused level stays silent.
  const GameController* gc = GameController::Instance();
  // Has to follow the store, which applies the choice to the listener; silencing first would be
  // undone by it.
  if (gc && gc->isGamePaused)
    if (AudioManager* audio = AudioManager::Instance()) audio->SetSounds(false);
  UpdateValues();
}

void PauseSettings::OnMusic(bool isOn) {
  Data* data = Data::Instance();
  if (!data) {
    eng::Log::Warning("PauseSettings: no profile; the music switch is not kept");
    return;
  }
  data->SetIsMusicEnbled(isOn);
  // Shows what the profile now holds, so the switch follows the stored value and not merely the
  // press.
  UpdateValues();
}

void PauseSettings::Describe(eng::TypeBuilder<PauseSettings>& t) {
  t.field("soundToggle", &PauseSettings::soundToggle);
  t.field("musicToggle", &PauseSettings::musicToggle);
  t.op("UpdateValues", &PauseSettings::UpdateValues);
  t.op("OnSounds", &PauseSettings::OnSounds);
  t.op("OnMusic", &PauseSettings::OnMusic);
}

namespace {
const eng::TypeRegistration<PauseSettings> kReg("PauseSettings",
                                                [](auto& t) { PauseSettings::Describe(t); });
}  // namespace

}  // namespace skybird
