// Settings window: the profile's settings, with their controls.
#include "game/menu/settings_window.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/device/device.h"
#include "game/menu/localization.h"
#include "game/menu/localize_now.h"
#include "game/play/game_controller.h"
#include "game/profile/data.h"
#include "game/services/audio_manager.h"

namespace skybird {

namespace {
// Passes each control's change to the profile and sets the controls from what the profile holds.
// Open fills the window before showing it, and the handlers for pictures and language refresh what
// they changed. Full screen and the usability of the vibration switch are read from the device
// instead, again on each Update. Showing values never notifies the controls, so a refresh does not
// loop back into the handlers.
const eng::TypeRegistration<SettingsWindow> kReg("SettingsWindow",
                                                 [](auto& t) { SettingsWindow::Describe(t); });

// Returns null after a warning when there is no profile, so callers must test the result. The
// argument is the end of that warning and names what cannot change.
Data* Profile(const char* what) {
  Data* data = Data::Instance();
  if (!data) eng::Log::Warning(std::string("SettingsWindow: no profile; ") + what);
  return data;
}

// A paused level keeps its sound off whatever the switch says; play going on restores it.
void KeepPausedSilent() {
  const GameController* gc = GameController::Instance();
  // With no level controller, or one that is not paused, the sound stays as it is.
  if (gc && gc->isGamePaused)
    if (AudioManager* audio = AudioManager::Instance()) audio->SetSounds(false);
}

// Turns a slider position from 0 to 1 into a whole percentage. Rounding gives 46 for 0.456, where
// a plain cast would give 45; the clamp turns 1.2 into 100.
int Percent(float volume) {
  return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * 100.0f));
}
}  // namespace

void SettingsWindow::Describe(eng::TypeBuilder<SettingsWindow>& t) {
  t.field("soundsEnabled", &SettingsWindow::soundsEnabled);
  t.field("soundsDisabled", &SettingsWindow::soundsDisabled);
  t.field("musicEnabled", &SettingsWindow::musicEnabled);
  t.field("musicDisabled", &SettingsWindow::musicDisabled);
  t.field("sound", &SettingsWindow::sound);
  t.field("music", &SettingsWindow::music);
  t.field("soundVolume", &SettingsWindow::soundVolume);
  t.field("musicVolume", &SettingsWindow::musicVolume);
  t.field("languageName", &SettingsWindow::languageName);
  t.field("systemLanguage", &SettingsWindow::systemLanguage);
  t.field("languageNames", &SettingsWindow::languageNames);
  t.field("reducedMotion", &SettingsWindow::reducedMotion);
  t.field("fullscreen", &SettingsWindow::fullscreen);
  t.field("vibration", &SettingsWindow::vibration);
  t.op("Open", &SettingsWindow::Open);
  t.op("UpdateValues", &SettingsWindow::UpdateValues);
  t.op("OnSounds", &SettingsWindow::OnSounds);
  t.op("OnMusic", &SettingsWindow::OnMusic);
  t.op("OnSoundVolume", &SettingsWindow::OnSoundVolume);
  t.op("OnMusicVolume", &SettingsWindow::OnMusicVolume);
  t.op("OnNextLanguage", &SettingsWindow::OnNextLanguage);
  t.op("OnPreviousLanguage", &SettingsWindow::OnPreviousLanguage);
  t.op("OnReducedMotion", &SettingsWindow::OnReducedMotion);
  t.op("OnFullscreen", &SettingsWindow::OnFullscreen);
  t.op("OnVibration", &SettingsWindow::OnVibration);
}

void SettingsWindow::Open() {
  UpdateValues();
  object().SetActive(true);
  // Opened by a press in the middle of a frame: its labels start only in the next one.
  LocalizeNow(object());
  // UpdateValues has already done this, but LocalizeNow has run since; repeating it makes the
  // language name the last text written to its label.
  ShowLanguage();
}

void SettingsWindow::UpdateValues() {
  const Data* data = Data::Instance();
  // Without a profile the controls keep what they showed before.
  if (!data) return;
  if (eng::Image* image = sound.get())
    image->sprite = data->IsSoundEnbled() ? soundsEnabled : soundsDisabled;
  if (eng::Image* image = music.get())
    image->sprite = data->IsMusicEnbled() ? musicEnabled : musicDisabled;
  // The profile holds 0 to 100 and the slider 0 to 1: a stored 35 shows as 0.35, which Percent
  // turns back into 35.
  if (eng::Slider* s = soundVolume.get())
    s->SetValueWithoutNotify(static_cast<float>(data->soundVolume) / 100.0f);
  if (eng::Slider* s = musicVolume.get())
    s->SetValueWithoutNotify(static_cast<float>(data->musicVolume) / 100.0f);
  if (eng::Toggle* t = reducedMotion.get()) t->SetIsOnWithoutNotify(data->ReducedMotion());
  if (eng::Toggle* t = vibration.get()) t->SetIsOnWithoutNotify(data->Vibration());
  ShowLanguage();
  FollowDevice();
}

// The full screen switch takes both its state and its usability from the device. For vibration
// only the usability comes from there; whether it is on remains the profile's choice, set in
// UpdateValues.
void SettingsWindow::FollowDevice() {
  if (eng::Toggle* t = fullscreen.get()) {
    t->interactable = eng::Device::CanFullscreen();
    t->SetIsOnWithoutNotify(eng::Device::Fullscreen());
  }
  if (eng::Toggle* t = vibration.get()) t->interactable = eng::Device::CanVibrate();
}

void SettingsWindow::Update() {
  FollowDevice();
}

void SettingsWindow::OnSounds() {
  Data* data = Profile("the sound setting cannot change");
  if (!data) return;
  data->SetIsSoundEnbled(!data->IsSoundEnbled());
  // Has to follow the flip, since the profile applies the setting at once and would otherwise let
  // sound back into a paused level.
  KeepPausedSilent();
  UpdateValues();
}

void SettingsWindow::OnMusic() {
  Data* data = Profile("the music setting cannot change");
  if (!data) return;
  data->SetIsMusicEnbled(!data->IsMusicEnbled());
  UpdateValues();
}

void SettingsWindow::OnSoundVolume(float volume) {
  // No refresh is needed, as the slider already stands where the player moved it.
  if (Data* data = Profile("the sound volume cannot change")) data->SetSoundVolume(Percent(volume));
}

void SettingsWindow::OnMusicVolume(float volume) {
  if (Data* data = Profile("the music volume cannot change")) data->SetMusicVolume(Percent(volume));
}

void SettingsWindow::OnNextLanguage() {
  StepLanguage(1);
}

void SettingsWindow::OnPreviousLanguage() {
  StepLanguage(-1);
}

void SettingsWindow::StepLanguage(int direction) {
  Data* data = Profile("the language cannot change");
  if (!data) return;
  // Place 0 is the system's language, then the languages in their order.
  const std::vector<std::string>& tags = Data::LabelLanguages();
  const int count = static_cast<int>(tags.size()) + 1;
  const auto it = std::find(tags.begin(), tags.end(), data->language);
  // A stored language that is not in the list counts as place 0, so stepping starts from the
  // system's language.
  const int now = it == tags.end() ? 0 : static_cast<int>(it - tags.begin()) + 1;
  // The remainder of a negative number is negative in C++, hence the added count and second
  // remainder. With four languages count is 5: stepping back from 0 gives -1, then 4, the last
  // language; stepping on from 4 gives 0.
  const int next = ((now + direction) % count + count) % count;
  // Place 0 has no tag of its own, so place n maps to tags[n - 1].
  data->SetLanguage(next == 0 ? std::string() : tags[static_cast<std::size_t>(next - 1)]);
  ShowLanguage();
}

void SettingsWindow::ShowLanguage() {
  eng::Text* label = languageName.get();
  const Data* data = Data::Instance();
  if (!label || !data) return;
  const std::vector<std::string>& tags = Data::LabelLanguages();
  const auto it = std::find(tags.begin(), tags.end(), data->language);
  const auto place = static_cast<std::size_t>(it - tags.begin());
  // When nothing is found, place equals the number of tags, which could still be a valid index in
  // a longer list of names; the first test rules that out. A language without a name here falls
  // back to the system's words.
  if (it != tags.end() && place < languageNames.size()) {
    label->text = languageNames[place];
  } else if (const Localization* words = systemLanguage.get()) {
    label->text = words->TextFor(LabelLanguage());
  }
}

void SettingsWindow::OnReducedMotion(bool on) {
  if (Data* data = Profile("reduced motion cannot change")) data->SetReducedMotion(on);
}

void SettingsWindow::OnFullscreen(bool on) {
  if (Data* data = Profile("full screen cannot change")) data->SetFullscreen(on);
  // Reads the device again, so the switch shows the mode the device reports and not merely what
  // was asked for.
  FollowDevice();
}

void SettingsWindow::OnVibration(bool on) {
  Data* data = Profile("vibration cannot change");
  if (!data) return;
  data->SetVibration(on);
  // A short buzz says what the switch does.
  if (on) eng::Device::Vibrate(0.5f, 120);
}

void SettingsWindow::CheckContent(std::vector<std::string>& problems) const {
  const std::size_t wanted = Data::LabelLanguages().size();
  // Names are matched to languages by position alone, so a new label language needs its name at
  // the same place. Only the count is checked here; names in the wrong order pass unnoticed.
  if (languageNames.size() != wanted)
    problems.push_back("field 'languageNames': needs " + std::to_string(wanted) +
                       " names, one for each label language, has " +
                       std::to_string(languageNames.size()));
}

}  // namespace skybird
