// Fuzzes the script reader: the bytes are read as a script file is, and a script that is
// accepted runs every step against a small world, with a host that only counts what it is asked.
#include <cstdint>
#include <limits>
#include <string>

#include "app/script.h"
#include "engine/core/json_file.h"
#include "engine/core/world.h"
#include "fuzz/fuzz_support.h"

namespace {

class CountingHost : public skybird::ScriptHost {
 public:
  explicit CountingHost(eng::World& w) : world_(w) {}
  void Press(eng::Object&) override { ++calls; }
  void Release(eng::Object&) override { ++calls; }
  void PointerAt(Pointer, float, float) override { ++calls; }
  void Wheel(float, float, float) override { ++calls; }
  void Back() override { ++calls; }
  void Key(const std::string&, bool) override { ++calls; }
  void Background(bool) override { ++calls; }
  void SetFrameTime(double) override { ++calls; }
  void Answers(std::size_t) override { ++calls; }
  void Dump(const std::string&) override { ++calls; }        // never writes a file
  void Screenshot(const std::string&) override { ++calls; }  // never writes a file
  std::string PressReaches(float, float) override { return ""; }
  eng::World& world() override { return world_; }
  // Far enough into the run that every step is due: moments are whole frames or seconds >= 0.
  long long frames() const override { return std::numeric_limits<long long>::max() / 2; }
  double runTime() const override { return std::numeric_limits<double>::max(); }
  double frameTime() const override { return 1.0; }
  long long calls = 0;

 private:
  eng::World& world_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  skybird_fuzz::QuietLog();
  const std::string text(reinterpret_cast<const char*>(data), size);
  nlohmann::json doc;
  std::string error;
  if (!eng::ParseJsonText(text, "script", doc, error)) return 0;
  std::optional<skybird::Script> script = skybird::Script::FromJson(doc, error);
  if (!script) {
    if (error.empty()) skybird_fuzz::Fail();
    return 0;
  }
  eng::World world;
  eng::Object* root = world.CreateObject("Root");
  world.CreateObject("Child", root);
  CountingHost host(world);
  script->RunDue(host);
  return 0;
}
