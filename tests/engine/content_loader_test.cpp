// Scene and template files: building, references, overrides, and errors that name their place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/content_library.h"
#include "engine/core/type_registry.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Component with a field for each kind of value these tests load: numbers, text, references to an
// object and to a component, a template and a list. The fields awakes and seenPartnerPos are not
// registered, so content cannot set them; they record what the creation hook did and saw.
class Probe : public Component {
 public:
  float speed = 1;
  int count = 0;
  std::string label;
  std::string type;  // a field may be called "type": the entry names its component with "$type"
  Handle<Object> target;
  // Content writes an object path here, as for target, but the handle ends up on the Probe of that
  // object: "B/C" gives the component on C.
  Handle<Probe> partner;
  TemplateRef spawn;
  std::vector<int> list;
  int awakes = 0;
  Vec3 seenPartnerPos{0};
  void Awake() override {
    // Counted instead of flagged, so that a hook running twice shows up as well as one not
    // running.
    ++awakes;
    // Creation hooks see every field already set, references included.
    if (partner) seenPartnerPos = partner->transform().position();
  }
};
// Registered from a namespace-scope object, so the type is known by name before the first test
// loads any content. A field left out here would be reported as unknown when a file sets it.
const TypeRegistration<Probe> kProbe("Probe", [](auto& t) {
  t.field("speed", &Probe::speed);
  t.field("count", &Probe::count);
  t.field("label", &Probe::label);
  t.field("type", &Probe::type);
  t.field("target", &Probe::target);
  t.field("partner", &Probe::partner);
  t.field("spawn", &Probe::spawn);
  t.field("list", &Probe::list);
});

// Gives each test a content folder of its own on disk, with the scenes and templates folders a
// library reads from, and removes it afterwards.
class ContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests that run at the same time in separate processes
    // out of each other's folders.
    dir = fs::temp_directory_path() /
          ("skybird_content_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left, since stray files would
    // be picked up by CheckAll.
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "templates");
  }
  void TearDown() override { fs::remove_all(dir); }
  // Takes a path relative to the content folder and creates missing parent folders, so
  // "templates/ui/Tag.json" works directly. Writing the same path again replaces the file, which
  // the table-driven tests rely on.
  void Write(const std::string& rel, const std::string& text) {
    fs::create_directories((dir / rel).parent_path());
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a library opens the file.
    std::ofstream(dir / rel) << text;
  }
  fs::path dir;
};

TEST_F(ContentTest, BuildsASceneWithForwardReferencesTemplatesAndOverrides) {
  // Paths in a template start at the template's root: "Wing" is its child, and "." written on Wing
  // means the root, not Wing itself.
  Write("templates/Fly.json",
        R"({"name": "Fly", "tag": "Fly", "components": [{"$type": "Probe", "speed": 2,
      "target": "Wing"}], "children": [{"name": "Wing", "position": [0.5, 0],
      "components": [{"$type": "Probe", "target": "."}]}]})");
  // A refers to B/C before that object appears in the file, so references can be resolved just
  // after the objects exist. Fly1 replaces values on its root and on Wing, and its partner "A" is
  // an object of the scene, not of the template.
  Write("scenes/Test.json", R"({"objects": [
      {"name": "A", "position": [1, 2, 0], "rotation": 90, "scale": 2,
       "components": [{"$type": "Probe", "count": 3, "label": "hi", "type": "wide", "partner": "B/C", "spawn": "Fly",
                       "list": [1, 2]}]},
      {"name": "B", "children": [{"name": "C", "position": [5, 0], "components": [{"$type": "Probe"}]}]},
      {"template": "Fly", "name": "Fly1", "position": [9, 9],
       "overrides": {"": {"Probe": {"speed": 7, "partner": "A"}}, "Wing": {"Probe": {"count": 4}}}},
      {"name": "Hidden", "active": false, "components": [{"$type": "Probe"}]}
  ]})");
  World world;
  ContentLibrary lib(dir.string());
  world.SetSceneLoader(lib.MakeSceneLoader());
  ASSERT_TRUE(world.LoadSceneNow("Test"));

  auto* a = world.FindByPath("A")->GetComponent<Probe>();
  EXPECT_EQ(a->count, 3);
  EXPECT_EQ(a->label, "hi");
  EXPECT_EQ(a->type, "wide");
  EXPECT_EQ(a->list, (std::vector<int>{1, 2}));
  ASSERT_TRUE(a->partner.alive());
  EXPECT_EQ(a->partner->object().path(), "B/C");
  // C's x of 5, as seen from A's creation hook: the later object was already built and placed when
  // the hook of the earlier one ran.
  EXPECT_FLOAT_EQ(a->seenPartnerPos.x, 5);
  EXPECT_NEAR(world.FindByPath("A")->transform().eulerAngles().z, 90, 1e-3);
  // A single number for "scale" applies to the other axes too, so y is 2.
  EXPECT_FLOAT_EQ(world.FindByPath("A")->transform().localScale().y, 2);

  Object* fly = world.FindByPath("Fly1");
  ASSERT_NE(fly, nullptr);
  EXPECT_EQ(fly->tag(), "Fly");
  auto* fp = fly->GetComponent<Probe>();
  EXPECT_FLOAT_EQ(fp->speed, 7);
  EXPECT_EQ(fp->target.get(), world.FindByPath("Fly1/Wing"));
  EXPECT_EQ(fp->partner->object().name(), "A");
  auto* wing = world.FindByPath("Fly1/Wing")->GetComponent<Probe>();
  EXPECT_EQ(wing->count, 4);
  // The "." written in the template leads to this instance's root.
  EXPECT_EQ(wing->target.get(), fly);

  // Inactive objects are built but get no creation hook yet.
  Object* hidden = world.FindByPath("Hidden");
  EXPECT_FALSE(hidden->activeSelf());
  EXPECT_EQ(hidden->GetComponent<Probe>()->awakes, 0);

  // Copies made at run time get their own references inside the copy.
  Object* copy = world.Instantiate(a->spawn, Vec3(0), Quat(1, 0, 0, 0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "Fly(Clone)");
  // Compared with the copy's own Wing; a reference shared with Fly1 would have the same name but
  // be a different object.
  EXPECT_EQ(copy->GetComponent<Probe>()->target.get(), copy->FindChild("Wing"));
  EXPECT_EQ(copy->GetComponent<Probe>()->awakes, 1);
  // Still the template's 2: the 7 that the scene set on Fly1 must not leak into the template that
  // later copies are made from.
  EXPECT_FLOAT_EQ(copy->GetComponent<Probe>()->speed, 2);
}

TEST_F(ContentTest, ProblemsNameTheFileTheObjectAndTheField) {
  // Several separate faults in one file, three of them inside a single component, to show that the
  // check goes on after the first and reports them together.
  Write("scenes/Bad.json", R"({"objects": [
      {"name": "Root", "children": [{"name": "Kid", "components": [
          {"$type": "Probe", "speed": "fast", "nope": 1, "target": "Missing"},
          {"$type": "NoSuchType"}, {"type": "Probe"}]}]},
      {"name": "T", "template": "Absent"},
      {"name": "X", "colour": 1}
  ]})");
  Write("scenes/Broken.json", "{\"objects\": [\n  {\"name\": }\n]}");
  Write("templates/Loop.json", R"({"name": "Loop", "children": [{"template": "Loop"}]})");
  World world;
  ContentLibrary lib(dir.string());
  const std::vector<std::string> problems = lib.CheckAll(world);
  // Looks for a fragment in any of the problems, so the test does not depend on their order or
  // number.
  auto has = [&](const std::string& needle) {
    return std::any_of(problems.begin(), problems.end(),
                       [&](const std::string& p) { return p.find(needle) != std::string::npos; });
  };
  EXPECT_TRUE(has(
      "scenes/Bad.json: object 'Root/Kid': component 'Probe' field 'speed': expected a number"));
  EXPECT_TRUE(has("scenes/Bad.json: object 'Root/Kid': component 'Probe': unknown field 'nope'"));
  EXPECT_TRUE(has("component 'Probe' field 'target': no object at path 'Missing'"));
  EXPECT_TRUE(has("scenes/Bad.json: object 'Root/Kid': unknown component type 'NoSuchType'"));
  EXPECT_TRUE(
      has("scenes/Bad.json: object 'Root/Kid': a component needs \"$type\" (found the old "
          "\"type\" key: run tools/content/migrate_component_type.py)"));
  EXPECT_TRUE(has("scenes/Bad.json: object 'T': field 'template': no template named 'Absent'"));
  EXPECT_TRUE(has("scenes/Bad.json: object 'X': unknown member 'colour'"));
  EXPECT_TRUE(has("scenes/Broken.json: not valid JSON at line 2"));
  EXPECT_TRUE(has("template 'Loop' contains itself"));
  EXPECT_TRUE(world.roots().empty());  // the check leaves nothing behind
}

TEST_F(ContentTest, SoundContentHasNoProblemsAndNamesStayInsideTheFolder) {
  Write("templates/ui/Tag.json", R"({"components": [{"$type": "Probe", "label": "x"}]})");
  Write("scenes/Good.json", R"({"objects": [{"template": "ui/Tag"}]})");
  World world;
  ContentLibrary lib(dir.string());
  EXPECT_TRUE(lib.CheckAll(world).empty());
  std::string error;
  // A name that climbs out of the folder yields no template, whether or not such a file exists on
  // the machine.
  EXPECT_EQ(lib.GetTemplate("../../etc/passwd", error), nullptr);
  // This path leads back to a scene that does exist, so the refusal comes from the form of the
  // name and not from a missing file.
  EXPECT_FALSE(lib.HasScene("../scenes/Good"));
  EXPECT_TRUE(lib.HasScene("Good"));
}

}  // namespace

namespace {

/// A scene whose one root holds a chain of DEPTH objects named "A" (the root included).
std::string ChainScene(int depth) {
  // Opens depth - 1 wrapping objects, puts a childless one in the middle and closes the wrappers
  // again; a depth of 1 gives the plain object. In JSON levels that is 2 for the outer braces and
  // list, 2 per wrapper and 1 for the innermost object: 201 for a depth of 100.
  std::string s = R"({"objects": [)";
  for (int i = 1; i < depth; ++i) s += R"({"name": "A", "children": [)";
  s += R"({"name": "A"})";
  for (int i = 1; i < depth; ++i) s += "]}";
  return s + "]}";
}

// Joins n copies with the separator between them and none at the end, so the result fits inside a
// JSON list; n = 0 gives an empty string.
std::string Repeat(const std::string& part, int n, const std::string& separator = "") {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? separator : "") + part;
  return s;
}

}  // namespace

// Files too deep or too large are refused with a message naming the file (and the object where
// there is one), not a crash or a build that takes the machine's memory.
TEST_F(ContentTest, RefusesNestingAndSizesPastTheLimits) {
  // With 64 levels allowed, the first object refused is the 65th, and the message carries its full
  // path.
  const std::string deepPath = Repeat("A", 65, "/");
  // T0 to T64 are 65 names. The refused object is a child written in T63.json, so that file is
  // named in the message, and the path uses template names although the files call their objects
  // "T".
  std::string templatePath = "T0";
  for (int i = 1; i <= 64; ++i) templatePath += "/T" + std::to_string(i);
  struct Case {
    const char* what;
    std::string scene;
    std::string mentions;
  };
  // The two limits are told apart by size: 100 nested objects are 201 JSON levels, under 256, so
  // the object limit answers. In the bracket case the opening text is 13 characters and already 2
  // levels deep; level 257 is 255 brackets later, at column 268. The large file repeats an
  // 18-character entry 524288 times, about 9.5 MiB with its commas.
  const Case cases[] = {
      {"children 12,500 deep", ChainScene(12500),
       "scenes/Deep.json: nests deeper than 256 levels at line 1"},
      {"100,000 brackets",
       R"({"objects": [)" + std::string(100000, '[') + std::string(100000, ']') + "]}",
       "scenes/Deep.json: nests deeper than 256 levels at line 1, column 268"},
      {"children 100 deep", ChainScene(100),
       "scenes/Deep.json: object '" + deepPath + "': objects nest deeper than 64 levels"},
      {"templates inside templates 80 deep", R"({"objects": [{"template": "T0"}]})",
       "templates/T63.json: object '" + templatePath + "': objects nest deeper than 64 levels"},
      {"a file over 8 MiB",
       R"({"objects": [)" + Repeat(R"({"name": "Object"})", (9 << 20) / 18, ",") + "]}",
       "scenes/Deep.json: larger than the 8 MiB a JSON file may hold"},
  };
  for (int i = 0; i < 80; ++i)
    Write("templates/T" + std::to_string(i) + ".json",
          R"({"name": "T", "children": [{"template": "T)" + std::to_string(i + 1) + R"("}]})");
  // Ends the chain with a template that exists and has no children, so depth is the one thing
  // wrong with it.
  Write("templates/T80.json", R"({"name": "T"})");
  for (const Case& c : cases) {
    // The same scene file is rewritten for each case, and the fresh world and library below keep
    // an earlier case from answering for it.
    Write("scenes/Deep.json", c.scene);
    World world;
    ContentLibrary lib(dir.string());
    std::vector<std::string> problems;
    EXPECT_FALSE(lib.BuildScene(world, "Deep", false, &problems)) << c.what;
    ASSERT_FALSE(problems.empty()) << c.what;
    // Cut to 300 characters because a message may hold a very long path.
    EXPECT_NE(problems.front().find(c.mentions), std::string::npos)
        << c.what << ": " << problems.front().substr(0, 300);
  }
}

TEST_F(ContentTest, BuildsObjectsAtTheDeepestAllowedLevel) {
  // Exactly at the limit, as the counterpart to the refusals above: 64 objects are 129 JSON
  // levels, so neither limit is reached too early.
  Write("scenes/Deep.json", ChainScene(64));
  World world;
  ContentLibrary lib(dir.string());
  std::vector<std::string> problems;
  ASSERT_TRUE(lib.BuildScene(world, "Deep", false, &problems)) << problems.front();
  EXPECT_NE(world.FindByPath(Repeat("A", 64, "/")), nullptr);
}

// A file with a fault in every entry lists the first ones and counts the rest, so the report
// (and the memory it takes) stays in proportion to the file.
TEST_F(ContentTest, ListsTheFirstHundredProblemsOfAFileAndCountsTheRest) {
  Write("scenes/Many.json",
        R"({"objects": [)" + Repeat(R"({"name": "X", "colour": 1})", 250, ",") + "]}");
  World world;
  ContentLibrary lib(dir.string());
  std::vector<std::string> problems;
  EXPECT_FALSE(lib.BuildScene(world, "Many", false, &problems));
  // 250 faulty entries give 100 listed problems and one closing line that counts the other 150.
  // The assertion stops the test before front() and back() could touch an empty list.
  ASSERT_EQ(problems.size(), 101u);
  EXPECT_EQ(problems.front(), "scenes/Many.json: object 'X': unknown member 'colour'");
  EXPECT_EQ(problems.back(), "scenes/Many.json: 150 more problem(s) not listed");
}

// Whole-number fields take any JSON number that names a value of their type, and refuse the rest
// with the range rather than wrapping it or converting outside the type's range.
TEST_F(ContentTest, WholeNumberFieldsTakeOnlyValuesInTheirRange) {
  struct Case {
    const char* value;
    bool taken;
    int expect;
  };
  // Covers both ends of a 32-bit int and the first value beyond each. "3.0" and "1e3" are written
  // as floating-point numbers but name whole values, so they are taken. The lowest value is
  // spelled -2147483647 - 1 because 2147483648 does not fit an int before the minus is applied.
  const Case cases[] = {
      {"7", true, 7},
      {"3.0", true, 3},
      {"1e3", true, 1000},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
      {"1e20", false, 0},
      {"-1e300", false, 0},
      {"2147483647.5", false, 0},
      {"3.5", false, 0},
  };
  for (const Case& c : cases) {
    Write("scenes/N.json",
          std::string(R"({"objects": [{"name": "A", "components": [{"$type": "Probe", "count": )") +
              c.value + "}]}]}");
    World world;
    ContentLibrary lib(dir.string());
    std::vector<std::string> problems;
    // The result of the build is itself checked: true for a value that is taken, false as soon as
    // a field is refused.
    EXPECT_EQ(lib.BuildScene(world, "N", false, &problems), c.taken) << c.value;
    if (c.taken) {
      EXPECT_EQ(world.FindByPath("A")->GetComponent<Probe>()->count, c.expect) << c.value;
    } else {
      // Exactly one problem, so a refused number is not reported a second time by a later step.
      ASSERT_EQ(problems.size(), 1u) << c.value;
      EXPECT_EQ(problems[0],
                "scenes/N.json: object 'A': component 'Probe' field 'count': expected a whole "
                "number from -2147483648 to 2147483647")
          << c.value;
    }
  }
}

// A template building on another, a scene on a base scene, and one-line "set" values: each layer
// lands where it says, the outermost winning, with references resolved in the file that wrote it.
TEST_F(ContentTest, TemplatesAndScenesBuildOnBasesWithOneLineSets) {
  // The layers from the inside out: Base sets speed 2 and count 1, Derived raises count to 5 and
  // relabels the inherited Wing, and the scene sets speed 9. Fly1 therefore ends with speed 9 and
  // count 5.
  Write("templates/Base.json", R"({"name": "Base", "tag": "Fly", "components": [
      {"$type": "Probe", "speed": 2, "count": 1}],
      "children": [{"name": "Wing", "components": [{"$type": "Probe", "label": "base"}]}]})");
  // "Tail" is a child that Derived itself adds, so the set can be resolved just once both layers
  // are built.
  Write("templates/Derived.json", R"({"template": "Base", "name": "Derived", "scale": 2,
      "set": {"Probe.count": 5, "Wing/Probe.label": "derived", "Wing/Probe.target": "Tail"},
      "children": [{"name": "Tail", "components": [{"$type": "Probe"}]}]})");
  Write("scenes/base/Common.json", R"({"objects": [
      {"name": "Camera", "components": [{"$type": "Probe", "count": 1}]},
      {"name": "Bird", "position": [-10, 0]}]})");
  // The set changes Camera, which comes from the base scene, and points it at Fly1/Wing, which
  // exists just in this scene. It has to be applied after the objects of both files are there.
  Write("scenes/Level.json", R"({"extends": "base/Common",
      "set": {"Camera/Probe.count": 3, "Camera/Probe.target": "Fly1/Wing"},
      "objects": [{"template": "Derived", "name": "Fly1", "position": [4, 5],
                   "set": {"Probe.speed": 9, "Probe.partner": "Camera"}}]})");
  World world;
  ContentLibrary lib(dir.string());
  world.SetSceneLoader(lib.MakeSceneLoader());
  ASSERT_TRUE(world.LoadSceneNow("Level"));

  Object* fly = world.FindByPath("Fly1");
  ASSERT_NE(fly, nullptr);
  // The tag is written in Base alone and must survive both layers on top of it.
  EXPECT_EQ(fly->tag(), "Fly");
  EXPECT_FLOAT_EQ(fly->transform().localScale().x, 2);
  EXPECT_FLOAT_EQ(fly->transform().position().y, 5);
  auto* p = fly->GetComponent<Probe>();
  EXPECT_FLOAT_EQ(p->speed, 9);  // the scene's set over the template's
  EXPECT_EQ(p->count, 5);        // the derived template's over its base's
  EXPECT_EQ(p->partner.get(), world.FindByPath("Camera")->GetComponent<Probe>());
  auto* wing = world.FindByPath("Fly1/Wing")->GetComponent<Probe>();
  EXPECT_EQ(wing->label, "derived");
  EXPECT_EQ(wing->target.get(), world.FindByPath("Fly1/Tail"));  // relative to Derived's root
  auto* cam = world.FindByPath("Camera")->GetComponent<Probe>();
  EXPECT_EQ(cam->count, 3);
  EXPECT_EQ(cam->target.get(), world.FindByPath("Fly1/Wing"));
  // Nothing in Level mentions Bird, so it shows that untouched objects of the base scene come
  // along too.
  ASSERT_NE(world.FindByPath("Bird"), nullptr);

  // A copy made at run time carries both template layers.
  std::string error;
  Object* copy = world.Instantiate(lib.GetTemplate("Derived", error), Vec3(0), Quat(1, 0, 0, 0));
  ASSERT_NE(copy, nullptr) << error;
  EXPECT_EQ(copy->GetComponent<Probe>()->count, 5);
  EXPECT_EQ(copy->FindChild("Wing")->GetComponent<Probe>()->target.get(), copy->FindChild("Tail"));

  // Base scenes are checked with the rest but cannot be opened as levels.
  EXPECT_FALSE(lib.HasScene("base/Common"));
  // A separate world, so the check starts without the objects of the level loaded above.
  World scratch;
  EXPECT_TRUE(lib.CheckAll(scratch).empty());
}

// Broken bases and sets are reported with the file, the place and what is wrong, and the build
// goes on without crashing.
TEST_F(ContentTest, BrokenBasesAndSetsNameTheirPlace) {
  struct Case {
    const char* what;
    std::string scene;
    std::string mentions;
  };
  // A and B name each other as their base, so following either one without remembering the path
  // taken would not end.
  Write("templates/A.json", R"({"template": "B", "name": "A"})");
  Write("templates/B.json", R"({"template": "A", "name": "B"})");
  Write("templates/T.json",
        R"({"name": "T", "components": [{"$type": "Probe"}], "children": [{"name": "K"}]})");
  Write("scenes/base/Loop1.json", R"({"extends": "base/Loop2", "objects": []})");
  Write("scenes/base/Loop2.json", R"({"extends": "base/Loop1"})");
  // A cycle is reported in the file whose reference closes it: Loop1 extends Loop2, and Loop2
  // leads back to Loop1, so Loop2.json is named. Faults in a set are placed by how far the path
  // could be followed: a missing child names the set entry, while a missing component, unknown
  // field or bad value names the object reached.
  const Case cases[] = {
      {"a missing base", R"({"extends": "base/Nowhere", "objects": []})",
       "scenes/S.json: field 'extends': no base scene named 'base/Nowhere'"},
      {"bases in a cycle", R"({"extends": "base/Loop1"})",
       "scenes/base/Loop2.json: field 'extends': scenes extend each other in a cycle (base/Loop1 "
       "-> base/Loop2 -> base/Loop1)"},
      {"a base outside the folder", R"({"extends": "../../etc/passwd"})",
       "scenes/S.json: field 'extends': no base scene named '../../etc/passwd'"},
      {"templates building on each other", R"({"objects": [{"template": "A"}]})",
       "templates/B.json: object 'A': template 'A' contains itself or builds on itself (A -> B "
       "-> A)"},
      {"a set without a field", R"({"objects": [{"template": "T", "set": {"Probe": 1}}]})",
       "scenes/S.json: object 'T': set 'Probe': expected \"child/path/Component.field\""},
      {"a set on a missing child",
       R"({"objects": [{"template": "T", "set": {"Gone/Probe.count": 1}}]})",
       "scenes/S.json: object 'T': set 'Gone/Probe.count': no object 'Gone'"},
      {"a set on a missing component",
       R"({"objects": [{"template": "T", "set": {"K/Probe.count": 1}}]})",
       "scenes/S.json: object 'T'/K: component 'Probe': no such component on that object"},
      {"a set of an unknown field", R"({"objects": [{"template": "T", "set": {"Probe.nope": 1}}]})",
       "scenes/S.json: object 'T': component 'Probe': unknown field 'nope'"},
      {"a set of a bad value", R"({"objects": [{"template": "T", "set": {"Probe.count": "x"}}]})",
       "scenes/S.json: object 'T': component 'Probe' field 'count': expected a whole number"},
      {"a scene set on a missing object", R"({"objects": [], "set": {"Bird/Probe.count": 1}})",
       "scenes/S.json: scene: set 'Bird/Probe.count': no object 'Bird'"},
      {"a scene set of a bad value",
       R"({"objects": [{"template": "T"}], "set": {"T/Probe.speed": "fast"}})",
       "scenes/S.json: object 'T': component 'Probe' field 'speed': expected a number"},
      {"a scene without objects or base", R"({"set": {}})",
       "scenes/S.json: expected {\"objects\": [...]}"},
  };
  for (const Case& c : cases) {
    Write("scenes/S.json", c.scene);
    World world;
    ContentLibrary lib(dir.string());
    std::vector<std::string> problems;
    EXPECT_FALSE(lib.BuildScene(world, "S", false, &problems)) << c.what;
    ASSERT_FALSE(problems.empty()) << c.what;
    // The expected text must be in the first problem, so the cause is listed ahead of anything
    // that follows from it.
    EXPECT_NE(problems.front().find(c.mentions), std::string::npos)
        << c.what << ": " << problems.front();
  }
}
