// Achievements window: asks the game services which of the three are unlocked, and when.
#include "game/menu/achievements_window.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/menu/leaderboard_window.h"
#include "game/services/build_settings.h"

namespace skybird {

namespace {

const eng::TypeRegistration<AchievementRow> kRowReg(
    "AchievementRow", [](auto& t) { AchievementRow::Describe(t); });
const eng::TypeRegistration<AchievementsWindow> kReg(
    "AchievementsWindow", [](auto& t) { AchievementsWindow::Describe(t); });

}  // namespace

void AchievementRow::Describe(eng::TypeBuilder<AchievementRow>& t) {
  t.field("kind", &AchievementRow::kind)
      .field("locked", &AchievementRow::locked)
      .field("unlocked", &AchievementRow::unlocked)
      .field("date", &AchievementRow::date)
      .field("icon", &AchievementRow::icon);
}

// Kinds are compared exactly, case included. Open() and Show() both call this, so a row is
// requested and matched under the same id.
std::string AchievementRow::AchievementId() const {
  const BuildSettings& s = BuildSettings::Current();
  if (kind == "sunglasses") return s.sunglassesAchievementId;
  if (kind == "bubble") return s.bubbleAchievementId;
  if (kind == "cap") return s.capAchievementId;
  return "";
}

// Every handle is optional: a row that leaves one unset skips that part. Both objects are switched
// on each call, so a reused row never shows the two at once.
void AchievementRow::Show(const platform::AchievementState& state) {
  if (eng::Object* o = locked.get()) o->SetActive(!state.unlocked);
  if (eng::Object* o = unlocked.get()) o->SetActive(state.unlocked);
  // An unlock whose time is 0 or less still counts as unlocked but leaves the date blank.
  if (eng::Text* t = date.get())
    t->text = state.unlocked && state.unlockedAt > 0 ? LocalDateTime(state.unlockedAt, false) : "";
  if (eng::Image* i = icon.get())
    i->color = state.unlocked ? eng::Color{1, 1, 1, 1} : eng::Color{0.35f, 0.35f, 0.4f, 0.6f};
}

void AchievementsWindow::Describe(eng::TypeBuilder<AchievementsWindow>& t) {
  t.field("rows", &AchievementsWindow::rows)
      .field("offline", &AchievementsWindow::offline)
      .field("isLoading", &AchievementsWindow::isLoading_)
      .op("Open", &AchievementsWindow::Open)
      .op("Close", &AchievementsWindow::Close);
}

void AchievementsWindow::Open() {
  object().SetActive(true);
  isLoading_ = true;
  if (eng::Object* o = offline.get()) o->SetActive(false);
  std::vector<std::string> ids;
  for (auto& row : rows)
    if (AchievementRow* r = row.get()) {
      if (r->AchievementId().empty())
        eng::Log::Warning("achievements: a row names no known achievement ('" + r->kind + "')");
      // The warning does not drop the row: its empty id is still sent, so the list holds one id
      // for each row that is set.
      ids.push_back(r->AchievementId());
    }
  // Numbers this opening so that a late answer can be told apart: Open() takes 1, Close() moves
  // the count to 2, and an answer carrying 1 is then ignored.
  const int request = ++requests_;
  // The callback holds a handle instead of `this`, because the window may be gone by the time the
  // answer comes.
  const eng::Handle<AchievementsWindow> self(this);
  platform::GameServicesClient::Shared().LoadAchievements(
      ids, [self, request](const platform::AchievementsView& view) {
        AchievementsWindow* w = self.get();
        if (w && w->requests_ == request) w->Show(view);
      });
}

void AchievementsWindow::Close() {
  // Moving the count on makes the callback drop any answer still under way, so it cannot refresh a
  // closed window.
  ++requests_;
  isLoading_ = false;
  object().SetActive(false);
}

void AchievementsWindow::Show(const platform::AchievementsView& view) {
  isLoading_ = false;
  if (eng::Object* o = offline.get())
    o->SetActive(view.source == platform::ViewSource::LastSeen);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    AchievementRow* row = rows[i].get();
    if (!row) continue;
    // Starts fresh for each row, so a row whose id is not in the view gets the default state and
    // not its neighbour's. If an id occurs twice, the last entry wins.
    platform::AchievementState state;
    for (const platform::AchievementState& a : view.achievements)
      if (a.id == row->AchievementId()) state = a;
    row->Show(state);
  }
}

}  // namespace skybird
