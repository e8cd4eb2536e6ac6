// Vibration cues, through the device's vibrator and the player's vibration setting.
#include "game/services/haptics.h"

#include "engine/device/device.h"
#include "game/profile/data.h"

namespace skybird::haptics {

namespace {
void Vibrate(float strength, int milliseconds) {
  const Data* data = Data::Instance();
  // Without a loaded profile the setting's default holds: on.
  if (data && data->started() && !data->Vibration()) return;
  eng::Device::Vibrate(strength, milliseconds);
}
}  // namespace

void Hit() {
  Vibrate(0.8f, 150);
}

void Win() {
  Vibrate(0.5f, 400);
}

}  // namespace skybird::haptics
