// Settings window: the sound and music switches of the profile, with their pictures.
#include "game/menu/settings_window.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/profile/data.h"

namespace skybird {

namespace {
// Flips the profile's sound and music switches and shows their state as pictures. The window keeps
// no copy of either setting: a toggle writes to the profile, then UpdateValues reads both settings
// back and picks the sprites. Without a profile the pictures stay as they are and a toggle only
// logs a warning.
const eng::TypeRegistration<SettingsWindow> kReg("SettingsWindow",
                                                 [](auto& t) { SettingsWindow::Describe(t); });
}  // namespace

void SettingsWindow::Describe(eng::TypeBuilder<SettingsWindow>& t) {
  t.field("soundsEnabled", &SettingsWindow::soundsEnabled);
  t.field("soundsDisabled", &SettingsWindow::soundsDisabled);
  t.field("musicEnabled", &SettingsWindow::musicEnabled);
  t.field("musicDisabled", &SettingsWindow::musicDisabled);
  t.field("sound", &SettingsWindow::sound);
  t.field("music", &SettingsWindow::music);
  t.op("Open", &SettingsWindow::Open);
  t.op("UpdateValues", &SettingsWindow::UpdateValues);
  t.op("OnSounds", &SettingsWindow::OnSounds);
  t.op("OnMusic", &SettingsWindow::OnMusic);
}

void SettingsWindow::Open() {
  // The pictures are set before the window is activated, so it does not appear with those of an
  // earlier state.
  UpdateValues();
  object().SetActive(true);
}

void SettingsWindow::UpdateValues() {
  const Data* data = Data::Instance();
  if (!data) return;
  if (eng::Image* image = sound.get())
    image->sprite = data->IsSoundEnbled() ? soundsEnabled : soundsDisabled;
  if (eng::Image* image = music.get())
    image->sprite = data->IsMusicEnbled() ? musicEnabled : musicDisabled;
}

void SettingsWindow::OnSounds() {
  Data* data = Data::Instance();
  if (!data) {
    eng::Log::Warning("SettingsWindow: no profile; the sound setting cannot change");
    return;
  }
  data->SetIsSoundEnbled(!data->IsSoundEnbled());
  // Reading the profile again, rather than swapping the sprite here, keeps the picture tied to the
  // stored setting.
  UpdateValues();
}

void SettingsWindow::OnMusic() {
  Data* data = Data::Instance();
  if (!data) {
    eng::Log::Warning("SettingsWindow: no profile; the music setting cannot change");
    return;
  }
  data->SetIsMusicEnbled(!data->IsMusicEnbled());
  UpdateValues();
}

}  // namespace skybird
