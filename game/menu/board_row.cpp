// Leaderboard row: writes one entry into its labels.
#include "game/menu/board_row.h"

#include "engine/core/object.h"

namespace skybird {

namespace {
const eng::TypeRegistration<BoardRow> kReg("BoardRow", [](auto& t) { BoardRow::Describe(t); });
}  // namespace

void BoardRow::Describe(eng::TypeBuilder<BoardRow>& t) {
  t.field("rank", &BoardRow::rank)
      .field("playerName", &BoardRow::playerName)
      .field("score", &BoardRow::score)
      .field("playerMark", &BoardRow::playerMark);
}

// Each label is written only if its handle is set, so a row may leave some out. Rank and score are
// printed as they come, without a range check.
void BoardRow::Show(const platform::LeaderboardEntry& entry, bool isPlayer) {
  if (eng::Text* t = rank.get()) t->text = std::to_string(entry.rank) + ".";
  if (eng::Text* t = playerName.get()) t->text = entry.name.empty() ? "-" : entry.name;
  if (eng::Text* t = score.get()) t->text = std::to_string(entry.score) + "km";
  // Set both ways, so a row reused for another player's entry loses the mark.
  if (eng::Object* mark = playerMark.get()) mark->SetActive(isPlayer);
}

}  // namespace skybird
