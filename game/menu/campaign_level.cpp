// Campaign map entry: its labels from its place in the map, its stars and its state.
#include "game/menu/campaign_level.h"

#include <charconv>
#include <string>

#include "engine/core/object.h"
#include "engine/ui/button.h"

namespace skybird {

namespace {

// Keeps one map entry's number, state and stars in step with the objects that show them. The
// number is set twice: Awake reads it from the object's name, then Start replaces it with the
// place among the siblings and writes the labels. A press runs from OnClick through Select to the
// callback that Init stored, so before Init it has no effect.
const eng::TypeRegistration<CampaignLevel> kReg("CampaignLevel",
                                                [](auto& t) { CampaignLevel::Describe(t); });

// Indexed by the value of LevelState, so the order must stay that of the enum; both Write and Read
// rely on it.
constexpr const char* kStateNames[] = {"Closed", "Selected", "Opened"};

// The levels are 5 km apart.
constexpr int kKmPerLevel = 5;

void Show(const eng::Handle<eng::Object>& o, bool shown) {
  if (eng::Object* obj = o.get()) obj->SetActive(shown);
}

// For handles to components: switches the whole object the component sits on. A handle to an
// eng::Object takes the plain overload above, which is preferred to a template.
template <class T>
void Show(const eng::Handle<T>& c, bool shown) {
  if (T* comp = c.get()) comp->object().SetActive(shown);
}

}  // namespace

void CampaignLevel::Describe(eng::TypeBuilder<CampaignLevel>& t) {
  t.field("starsBlockGO", &CampaignLevel::starsBlockGO);
  t.field("stars", &CampaignLevel::stars);
  t.field("fadeCloseImage", &CampaignLevel::fadeCloseImage);
  t.field("selectedGlow", &CampaignLevel::selectedGlow);
  t.field("readyGlow", &CampaignLevel::readyGlow);
  t.field("kmTxt", &CampaignLevel::kmTxt);
  t.field("NumberTxt", &CampaignLevel::NumberTxt);
  t.field("sctollValue", &CampaignLevel::sctollValue);
  t.field("levelIndex", &CampaignLevel::levelIndex);
  t.property("levelState", &CampaignLevel::GetLevelState, &CampaignLevel::SetLevelState);
  t.property("starsCount", &CampaignLevel::GetStarsCount, &CampaignLevel::SetStarsCount);

  t.op("Select", &CampaignLevel::Select);
  t.op("OnClick", &CampaignLevel::OnClick);
}

void CampaignLevel::Awake() {
  const std::string& name = object().name();
  int n = 0;
  // The whole name must parse: "12" gives 12, while "12b" stops early, fails the end test and
  // leaves levelIndex as it was.
  const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
  // A name that is no number leaves 0; Start gives the number in play anyway.
  if (ec == std::errc() && end == name.data() + name.size()) levelIndex = n;
}

void CampaignLevel::Start() {
  int place = 0;
  if (const eng::Object* parent = object().parent()) {
    const auto& siblings = parent->children();
    for (std::size_t i = 0; i < siblings.size(); ++i)
      if (siblings[i] == &object()) place = static_cast<int>(i);
  }
  // The third child has place 2 and becomes level 3, labelled "3." and "15km". An entry without a
  // parent keeps place 0 and becomes level 1.
  levelIndex = place + 1;
  if (eng::Text* t = NumberTxt.get()) t->text = std::to_string(levelIndex) + ".";
  if (eng::Text* t = kmTxt.get()) t->text = std::to_string(kKmPerLevel * levelIndex) + "km";
}

void CampaignLevel::Init(std::function<void(int)> select) {
  onSelect = std::move(select);
  // With a count of 1 the loop below shows the first star and hides the second and third.
  starsCount = 1;
  Show(starsBlockGO, true);
  for (std::size_t i = 0; i < stars.size() && i < 3; ++i)
    Show(stars[i], starsCount > static_cast<int>(i));
}

// The state is not looked at here; OnClick does that first. Any other caller selects the level
// whatever its state.
void CampaignLevel::Select() {
  if (onSelect) onSelect(levelIndex);
}

void CampaignLevel::OnClick() {
  if (levelState == LevelState::Opened) Select();
}

// Each image is compared with the same state, so showing one hides the other two. A selected entry
// stays navigable although OnClick ignores it.
void CampaignLevel::SetLevelState(LevelState state) {
  levelState = state;
  Show(fadeCloseImage, state == LevelState::Closed);
  Show(selectedGlow, state == LevelState::Selected);
  Show(readyGlow, state == LevelState::Opened);
  // A closed level cannot be chosen: keys and pads pass over it (a tap on it does nothing).
  if (auto* button = object().GetComponent<eng::Button>())
    button->navigable = state != LevelState::Closed;
}

// The count is stored as given: 5 with three images lights all three and still reads back as 5.
void CampaignLevel::SetStarsCount(int count) {
  starsCount = count;
  Show(starsBlockGO, count > 0);
  for (std::size_t i = 0; i < stars.size(); ++i) Show(stars[i], static_cast<int>(i) < count);
}

}  // namespace skybird

namespace eng {

Json FieldCodec<skybird::LevelState>::Write(skybird::LevelState s) {
  return skybird::kStateNames[static_cast<int>(s)];
}

// The target is written only on an exact, case-sensitive match; a value that is no string or an
// unknown name leaves it untouched and reports the failure.
bool FieldCodec<skybird::LevelState>::Read(skybird::LevelState& s, const Json& j, FieldReader& r) {
  if (j.is_string())
    for (int i = 0; i < 3; ++i)
      if (j.get<std::string>() == skybird::kStateNames[i]) {
        s = static_cast<skybird::LevelState>(i);
        return true;
      }
  r.Fail("expected Closed, Selected or Opened");
  return false;
}

}  // namespace eng
