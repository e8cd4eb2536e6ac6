// One entry of the campaign map: its number, height, earned stars and whether it can be chosen.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/field_codec.h"
#include "engine/core/handle.h"
#include "engine/core/type_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace eng {
class Object;
}

namespace skybird {

/// What an entry of the map lets the player do.
enum class LevelState {
  Closed = 0,    ///< not reachable yet: covered, presses ignored
  Selected = 1,  ///< the level the play button loads
  Opened = 2,    ///< reachable: a press selects it
};

/// An entry of the map. The entries stand under one parent in level order and bear their
/// level numbers as names; the number in play is the entry's place among its siblings.
class CampaignLevel : public eng::Component {
 public:
  /// Holds the star images; shown only while the entry shows at least one star.
  eng::Handle<eng::Object> starsBlockGO;
  /// The star images, in order.
  std::vector<eng::Handle<eng::Object>> stars;
  /// Shown only while Closed.
  eng::Handle<eng::Image> fadeCloseImage;
  /// Shown only while Selected.
  eng::Handle<eng::Image> selectedGlow;
  /// Shown only while Opened.
  eng::Handle<eng::Image> readyGlow;
  /// "<5 x level>km".
  eng::Handle<eng::Text> kmTxt;
  /// "<level>.".
  eng::Handle<eng::Text> NumberTxt;
  /// Vertical position of the map's scroll view (0 bottom to 1 top) that brings this entry
  /// into the middle of the view.
  float sctollValue = 0;
  /// The level number, from 1.
  int levelIndex = 0;
  /// Called with levelIndex when an opened entry is pressed; set by Init.
  std::function<void(int)> onSelect;

  /// The level number from the object's name.
  void Awake() override;
  /// The level number from the entry's place under its parent, and its two labels.
  void Start() override;

  /// Takes the map's selection callback and shows one star until the map sets the real count.
  void Init(std::function<void(int)> select);
  /// Hands levelIndex to the map, when the map has given a callback.
  void Select();
  /// Bound to the entry's button: selects an opened entry; closed or selected ones ignore it.
  void OnClick();

  LevelState GetLevelState() const { return levelState; }
  /// Stores the state and shows the cover or the glow that goes with it.
  void SetLevelState(LevelState state);
  int GetStarsCount() const { return starsCount; }
  /// Stores the count and shows that many star images (and their block only when above 0).
  void SetStarsCount(int count);

  static void Describe(eng::TypeBuilder<CampaignLevel>& t);

 private:
  LevelState levelState = LevelState::Closed;
  int starsCount = 0;
};

}  // namespace skybird

namespace eng {

/// Written and read by name ("Opened").
template <>
struct FieldCodec<skybird::LevelState> {
  static Json Write(skybird::LevelState s);
  static bool Read(skybird::LevelState& s, const Json& j, FieldReader& r);
};

}  // namespace eng
