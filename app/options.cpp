// Flag parsing with CLI11; every refusal is one line and exit code 2.
#include "app/options.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <iostream>

namespace skybird {

std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
  CLI::App app{"skybird: a bird climbs the sky by releasing droppings", "skybird"};
  app.add_flag("--headless", o.headless, "run with no window and silent audio");
  app.add_option("--scene", o.scene, "scene to open where the menu would");
  app.add_option("--content", o.contentDir, "content folder")->check(CLI::ExistingDirectory);
  app.add_option("--data-dir", o.dataDir, "folder of the player's profile");
  auto* seed = app.add_option("--seed", o.seed, "random seed");
  app.add_option("--dt", o.dt, "fixed frame time in seconds (headless)")->check(CLI::Range(1e-4, 1.0));
  long long frames = 0;
  double seconds = 0;
  auto* fr = app.add_option("--frames", frames, "run length in frames (headless)")->check(CLI::NonNegativeNumber);
  auto* sec = app.add_option("--seconds", seconds, "run length in seconds (headless)")->check(CLI::NonNegativeNumber);
  fr->excludes(sec);
  app.add_option("--script", o.script, "JSON script of timed steps")->check(CLI::ExistingFile);
  app.add_option("--dump", o.dump, "write a state dump at the end of the run");
  app.add_option("--screenshot", o.screenshot, "write a PNG at the end of the run");
  app.add_option("--log", o.log, "diagnostic log file (default: standard error)");
  app.add_flag("--check-content", o.checkContent, "check every content file and exit");
  app.add_flag("--prefs-dump", o.prefsDump, "print the preferences store as JSON and exit");
  app.add_option("--prefs-import", o.prefsImport, "write the keys of a JSON object into the store and exit")
      ->check(CLI::ExistingFile);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << "skybird: " << e.what() << "\n";
    return 2;
  }
  if (*fr) o.frames = frames;
  if (*sec) {
    if (!std::isfinite(seconds)) {
      std::cerr << "skybird: --seconds must be a finite number\n";
      return 2;
    }
    o.seconds = seconds;
  }
  o.seedGiven = seed->count() > 0;
  return std::nullopt;
}

}  // namespace skybird
