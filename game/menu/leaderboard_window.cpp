// Leaderboard window: asks the game services for the height board and shows their answer.
#include "game/menu/leaderboard_window.h"

#include <algorithm>
#include <ctime>

#include "engine/core/object.h"
#include "game/profile/data.h"
#include "game/services/build_settings.h"

namespace skybird {

namespace {

// Opens the window in a loading state, sends one query to the game services and fills the rows
// from the answer. Open first clears what an earlier visit left, then passes a callback holding a
// handle to the window and the number of its request. Open and Close both raise requests_, so an
// answer reaches Show only while its request is still the latest.
const eng::TypeRegistration<LeaderboardWindow> kReg(
    "LeaderboardWindow", [](auto& t) { LeaderboardWindow::Describe(t); });

void SetActive(const eng::Handle<eng::Object>& o, bool active) {
  if (eng::Object* object = o.get()) object->SetActive(active);
}

}  // namespace

std::string LocalDateTime(std::int64_t seconds, bool withTime) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm parts{};
  if (!localtime_r(&t, &parts)) gmtime_r(&t, &parts);
  char text[32];
  std::strftime(text, sizeof text, withTime ? "%Y-%m-%d %H:%M" : "%Y-%m-%d", &parts);
  return text;
}

void LeaderboardWindow::Describe(eng::TypeBuilder<LeaderboardWindow>& t) {
  t.field("topRows", &LeaderboardWindow::topRows)
      .field("aroundRows", &LeaderboardWindow::aroundRows)
      .field("loading", &LeaderboardWindow::loading)
      .field("offline", &LeaderboardWindow::offline)
      .field("lastSeen", &LeaderboardWindow::lastSeen)
      .field("empty", &LeaderboardWindow::empty)
      .field("unranked", &LeaderboardWindow::unranked)
      .field("bestValue", &LeaderboardWindow::bestValue)
      .field("isLoading", &LeaderboardWindow::isLoading_)
      .field("source", &LeaderboardWindow::source_)
      .op("Open", &LeaderboardWindow::Open)
      .op("Close", &LeaderboardWindow::Close);
}

void LeaderboardWindow::Open() {
  object().SetActive(true);
  isLoading_ = true;
  SetActive(loading, true);
  SetActive(offline, false);
  SetActive(empty, false);
  SetActive(unranked, false);
  for (auto& row : topRows)
    if (BoardRow* r = row.get()) r->object().SetActive(false);
  for (auto& row : aroundRows)
    if (BoardRow* r = row.get()) r->object().SetActive(false);
  if (eng::Text* t = bestValue.get()) t->text = "-";

  platform::LeaderboardQuery query;
  query.leaderboardId = BuildSettings::Current().heightLeaderboardId;
  // Asks for at least one entry even when no rows are set, so Show can still tell an empty board
  // from a filled one.
  query.topCount = std::max<int>(1, static_cast<int>(topRows.size()));
  // Whole-number division: four rows and five rows both ask for 2.
  query.aroundCount = static_cast<int>(aroundRows.size()) / 2;
  if (Data* data = Data::Instance()) query.playerName = data->BoardName();
  // Numbered before the call, so an answer that arrives while LoadLeaderboard is still running
  // already matches.
  const int request = ++requests_;
  const eng::Handle<LeaderboardWindow> self(this);
  platform::GameServicesClient::Shared().LoadLeaderboard(
      query, [self, request](const platform::LeaderboardView& view) {
        LeaderboardWindow* w = self.get();
        if (w && w->requests_ == request) w->Show(view);
      });
}

// After an Open that took number 1, closing moves the count to 2; the late answer still carries 1
// and is dropped.
void LeaderboardWindow::Close() {
  ++requests_;
  isLoading_ = false;
  object().SetActive(false);
}

void LeaderboardWindow::Show(const platform::LeaderboardView& view) {
  isLoading_ = false;
  SetActive(loading, false);
  const bool lastSeenOnly = view.source == platform::ViewSource::LastSeen;
  source_ = lastSeenOnly                                     ? "offline"
            : view.source == platform::ViewSource::Service ? "service"
                                                           : "device";
  SetActive(offline, lastSeenOnly);
  // A time of 0 or less leaves the label blank, where formatting it would print a date around the
  // start of 1970 or earlier.
  if (eng::Text* t = lastSeen.get())
    t->text = lastSeenOnly && view.fetchedAt > 0 ? LocalDateTime(view.fetchedAt, true) : "";
  // An empty player id matches nobody; otherwise entries with an empty id would pass for the
  // player.
  auto isPlayer = [&view](const platform::LeaderboardEntry& e) {
    return !view.playerId.empty() && e.playerId == view.playerId;
  };
  for (std::size_t i = 0; i < topRows.size(); ++i) {
    BoardRow* row = topRows[i].get();
    if (!row) continue;
    row->object().SetActive(i < view.top.size());
    if (i < view.top.size()) row->Show(view.top[i], isPlayer(view.top[i]));
  }
  SetActive(empty, view.top.empty());
  // Both a rank and a list of neighbours are needed. A rank alone hides the rows and shows the
  // unranked sign, so the block is not left bare.
  const bool ranked = view.playerRank.has_value() && !view.around.empty();
  for (std::size_t i = 0; i < aroundRows.size(); ++i) {
    BoardRow* row = aroundRows[i].get();
    if (!row) continue;
    const bool shown = ranked && i < view.around.size();
    row->object().SetActive(shown);
    if (shown) row->Show(view.around[i], isPlayer(view.around[i]));
  }
  SetActive(unranked, !ranked);
  // The greater of the two scores wins: an own best of 120 and a board score of 150 give "150km".
  // If just one is present it is used, and with neither the label shows "-".
  std::optional<std::int64_t> best = view.ownBest;
  if (view.playerScore && (!best || *view.playerScore > *best)) best = view.playerScore;
  if (eng::Text* t = bestValue.get()) t->text = best ? std::to_string(*best) + "km" : "-";
}

}  // namespace skybird
