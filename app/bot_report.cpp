// The outcome of a bot's attempt, from the rules' counters and the profile's coins.
#include "app/bot_report.h"

#include <algorithm>
#include <fstream>

#include "app/bot.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/play/bird.h"
#include "game/play/game_controller.h"
#include "game/profile/data.h"

namespace skybird {

void BotReferee::Watch(const Bot& bot, eng::World& world) {
  if (!bot.started()) return;
  if (!seen_) {
    seen_ = true;
    scene_ = world.activeSceneName();
    const Data* data = Data::Instance();
    coinsBefore_ = data ? data->coins : 0;
  }
  // The bird keeps the last obstacle that charged it, and one cannot charge twice in a row, so
  // every new one there is one charge.
  const GameController* gc = GameController::Instance();
  const Bird* bird = gc ? gc->bird.get() : nullptr;
  const eng::Collider* last = bird ? bird->prevObstacle.get() : nullptr;
  if (!last) return;
  const eng::HandleId id = last->handleId();
  if (!(id == lastObstacle_)) ++obstacleCharges_;
  lastObstacle_ = id;
}

nlohmann::json BotReferee::Summary(const Bot& bot, eng::World& world) const {
  const GameController* gc = GameController::Instance();
  const Data* data = Data::Instance();
  const int stars = gc ? gc->starsCount : 0;
  float finish = 0;
  bool haveFinish = false;
  for (eng::Object* o : world.AllObjects(true))
    if (o->CompareTag("LevelComplete")) {
      const float y = o->transform().position().y;
      finish = haveFinish ? std::max(finish, y) : y;
      haveFinish = true;
    }
  nlohmann::json j;
  j["scene"] = seen_ ? scene_ : world.activeSceneName();
  j["won"] = stars >= 3;
  // "result": the result window came up; "running": the run's length ran out first.
  j["ended"] = bot.finished() ? "result" : "running";
  j["stars"] = stars;
  j["bird"] = GameController::SelectedBirdIndex();
  j["maxHeight"] = bot.started() ? bot.maxHeight() : 0.0f;
  j["finishHeight"] = haveFinish ? nlohmann::json(finish) : nlohmann::json(nullptr);
  j["attemptSeconds"] = bot.started() ? std::max(0.0, bot.attemptSeconds()) : 0.0;
  j["coinsEarned"] = data && seen_ ? data->coins - coinsBefore_ : 0;
  j["taps"] = bot.taps();
  j["obstacleCharges"] = obstacleCharges_;
  j["gameSeconds"] = world.time().time;
  return j;
}

bool BotReferee::Write(const Bot& bot, eng::World& world, const std::string& file) const {
  std::ofstream out(file);
  out << Summary(bot, world).dump(1) << "\n";
  // A full disk shows only when the buffered text reaches the file.
  out.close();
  if (!out) {
    eng::Log::Error("bot: cannot write the report " + file);
    return false;
  }
  return true;
}

}  // namespace skybird
