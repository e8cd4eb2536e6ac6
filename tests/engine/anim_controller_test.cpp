// Controller files: loading by asset name, setting through the registry, and broken files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/anim/anim_loaders.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Resolves assets through the world, as content loading and script "set" steps do.
class AssetReader : public FieldReader {
 public:
  // Keeps only a reference, so the world has to outlive the reader.
  explicit AssetReader(World& w) : world_(w) {}
  // Objects and templates are answered with null, which is enough here because the tests set
  // nothing but a controller through this reader.
  Object* FindObject(const std::string&) override { return nullptr; }
  TemplateRef FindTemplate(const std::string&) override { return nullptr; }
  // Looks the asset up by runtime type, so the result comes back untyped. The text of a failed
  // load leaves through error, and the last test expects it among the messages given to Fail.
  std::shared_ptr<const void> FindAsset(std::type_index type, const std::string& name,
                                        std::string& error) override {
    return world_.assets().GetRaw(type, name, error);
  }
  // Collects messages instead of stopping, so a test can count them and look at their text.
  void Fail(const std::string& message) override { errors.push_back(message); }
  std::vector<std::string> errors;

 private:
  World& world_;
};

class ControllerFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep parallel runs from sharing a folder. An old folder of the same
    // name is removed first, so no file of an earlier run can be loaded.
    dir = fs::temp_directory_path() /
          ("skybird_anim_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "anims");
    InstallAnimLoaders(world, dir.string());
  }
  void TearDown() override { fs::remove_all(dir); }
  void Write(const std::string& name, const std::string& text) {
    // The temporary stream is closed at the end of the statement, so the text is written out
    // before a load follows. Writing the same name again replaces the old content.
    std::ofstream(dir / "anims" / (name + ".json")) << text;
  }
  fs::path dir;
  World world;
};

TEST_F(ControllerFileTest, ContentNamesAControllerAndTheAnimatorDumpsItsState) {
  Write("bird", R"({"comment": "the bird's wings",
    "default": "Fly",
    "states": {"Fly": {"duration": 0.5, "loop": true,
                       "tracks": [{"path": "", "property": "rotation.z", "keys": [[0, 0], [0.5, 10]]}]},
               "Boom": {"duration": 0.2, "next": "Fly"}},
    "transitions": [{"from": "any", "to": "Boom", "trigger": "boom"}]})");
  Object* o = world.CreateObject("Bird");
  auto* a = o->AddComponent<Animator>();
  AssetReader reader(world);
  ASSERT_TRUE(a->type()->field("controller")->set(*a, "anims/bird", reader));
  ASSERT_TRUE(reader.errors.empty());
  ASSERT_EQ(a->controller()->states().size(), 2u);
  EXPECT_EQ(a->controller()->file(), "anims/bird.json");

  // 0.125 s of a 0.5 s clip is 0.25 in normalized time, and the rotation has gone a quarter of the
  // way to 10 degrees, which is 2.5.
  world.Frame(0.125);
  // Set after the frame, so the trigger is still waiting and the state is still Fly when the
  // fields are dumped.
  a->SetTrigger("boom");
  auto dump = [&](const char* field) { return a->type()->field(field)->get(*a); };
  EXPECT_EQ(dump("controller"), "anims/bird");
  EXPECT_EQ(dump("state"), "Fly");
  EXPECT_NEAR(dump("normalizedTime").get<float>(), 0.25f, 1e-5);
  EXPECT_EQ(dump("triggers"), Json::array({"boom"}));
  EXPECT_EQ(dump("speed"), 1.0);
  EXPECT_EQ(dump("realTime"), false);
  EXPECT_NEAR(o->transform().localEulerAngles().z, 2.5f, 1e-3);
}

struct BrokenCase {
  const char* text;
  const char* expected;  // part of the error, after the file name
};

TEST_F(ControllerFileTest, BrokenFilesNameTheFileAndThePlaceOfTheProblem) {
  // Holds only the members, without the outer braces, which are added where the text is written at
  // the end.
  const std::string ok = R"("default": "Walk", "states": {"Walk": {"duration": 1}})";
  // Indices in the messages count from 0, so tracks[1]: keys[2] is the third key of the second
  // track. When position goes from [1, 2, 3] to [1, 2], the second key is reported, while a colour
  // of two numbers is already refused at keys[0]. Some cases are well-formed but contradict
  // themselves: an event at 1.5 s in a 1 s clip, a next state on a loop, or a state called any,
  // the word transitions use in from.
  const std::vector<BrokenCase> cases = {
      {"{\"default\": \"Walk\",\n \"states\": {", "not valid JSON at line 2"},
      {R"({"states": {"Walk": {"duration": 1}}})", "field 'default'"},
      {R"({"default": "Run", "states": {"Walk": {"duration": 1}}})", "no state named 'Run'"},
      {R"({"default": "Walk", "states": {"Walk": {"duration": 0}}})",
       "state 'Walk': field 'duration'"},
      {R"({"default": "Walk", "states": {"Walk": {"duration": 1, "lop": true}}})",
       "state 'Walk': unknown member 'lop'"},
      {R"({"default": "Walk", "states": {"Walk": {"duration": 1, "tracks": [
          {"property": "position.x", "keys": [[0, 1]]},
          {"property": "position.y", "keys": [[0, 1], [0.5, 2], [1]]}]}}})",
       "state 'Walk': tracks[1]: keys[2]: expected [time, value]"},
      {R"({"default": "Walk", "states": {"Walk": {"duration": 1, "tracks": [
          {"property": "scale.x", "keys": [[0.5, 1], [0.2, 2]]}]}}})",
       "state 'Walk': tracks[0]: keys[1]: time"},
      {R"({"default": "Walk", "states": {"Walk": {"duration": 1, "tracks": [
          {"property": "position", "keys": [[0, 3]]}]}}})",
       "state 'Walk': tracks[0]: keys[0]: expected [x, y] or [x, y, z]"},
      {R"({"default": "Walk", "states": {"Walk": {"duration": 1, "tracks": [
          {"property": "position", "keys": [[0, [1, 2, 3]], [1, [1, 2]]]}]}}})",
       "state 'Walk': tracks[0]: keys[1]: expected the same shape"},
      {R"({"default": "Walk", "states": {"Walk": {"duration": 1, "tracks": [
          {"component": "Image", "field": "color", "keys": [[0, [1, 1]], [1, [1, 1, 1]]]}]}}})",
       "state 'Walk': tracks[0]: keys[0]: expected the same shape"},
      {R"({"default": "Walk", "states": {"Walk": {"duration": 1, "tracks": [
          {"property": "size", "keys": [[0, 1]]}]}}})",
       "state 'Walk': tracks[0]: field 'property'"},
      {R"({"default": "Walk", "states": {"Walk": {"duration": 1, "tracks": [
          {"component": "SpriteRenderer", "keys": [[0, 1]]}]}}})",
       "state 'Walk': tracks[0]: field 'field'"},
      {R"({"default": "Walk", "states": {"Walk": {"duration": 1, "tracks": [
          {"property": "active", "keys": [[0, 1]]}]}}})",
       "state 'Walk': tracks[0]: keys[0]: expected true or false"},
      {R"({"default": "Walk", "states": {"Walk": {"duration": 1, "events": [
          {"time": 1.5, "operation": "Action"}]}}})",
       "state 'Walk': events[0]: field 'time'"},
      {R"({"default": "Walk", "states": {"Walk": {"duration": 1, "loop": true, "next": "Walk"}}})",
       "state 'Walk': field 'next'"},
      {R"({"default": "Walk", "states": {"Walk": {"duration": 1}},
          "transitions": [{"from": "any", "to": "Fatal", "trigger": "boom"}]})",
       "transitions[0]: field 'to'"},
      {R"({"default": "Walk", "states": {"Walk": {"duration": 1}},
          "transitions": [{"from": "Walk", "to": "Walk", "trigger": "boom", "exitTime": -1}]})",
       "transitions[0]: field 'exitTime'"},
      {R"({"default": "any", "states": {"any": {"duration": 1}}})", "state 'any'"},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.text);
    Write("broken", c.text);
    // Empties the cache so that each case is answered from the text just written under the same
    // name.
    world.assets().Clear();
    std::string error;
    EXPECT_FALSE(world.assets().Get<AnimatorController>("anims/broken", error));
    EXPECT_NE(error.find("anims/broken.json: "), std::string::npos) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }

  // A sound file loads; a fixed file is picked up on the next request.
  Write("broken", "{" + ok + "}");
  std::string error;
  // No Clear comes before this request, so the failed loads of the same name must not have been
  // remembered.
  EXPECT_TRUE(world.assets().Get<AnimatorController>("anims/broken", error)) << error;
  EXPECT_FALSE(world.assets().Get<AnimatorController>("anims/none", error));
  EXPECT_NE(error.find("anims/none.json: cannot read"), std::string::npos) << error;
}

TEST_F(ControllerFileTest, AnAnimatorNamingABrokenFileHasNoControllerAndRunsSafely) {
  Write("bad", R"({"default": "Walk", "states": {"Walk": {"duration": "long"}}})");
  Object* o = world.CreateObject("Char");
  auto* a = o->AddComponent<Animator>();
  AssetReader reader(world);
  // The duration is text instead of a number, so the load fails, set returns false and exactly one
  // message reaches the reader.
  EXPECT_FALSE(a->type()->field("controller")->set(*a, "anims/bad", reader));
  ASSERT_EQ(reader.errors.size(), 1u);
  EXPECT_NE(reader.errors[0].find("anims/bad.json: state 'Walk': field 'duration'"),
            std::string::npos);
  EXPECT_FALSE(a->controller());
  // Without a controller there is no state to play and nothing that listens to a trigger. These
  // calls and the frame must leave the state name empty and the time at 0.
  a->Play("Walk");
  a->SetTrigger("boom");
  world.Frame(0.1);
  EXPECT_EQ(a->state(), "");
  EXPECT_FLOAT_EQ(a->normalizedTime(), 0);
}

}  // namespace
