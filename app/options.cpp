// Flag parsing with CLI11; values are read here with from_chars, so every refusal is one short
// line naming the flag, what it takes and what it got, with exit code 2.
#include "app/options.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <type_traits>

#include "engine/device/system_language.h"
#include "platform/online/service_url.h"

namespace skybird {

namespace fs = std::filesystem;

namespace {

/// The text a refusal quotes: cut short, so a pasted essay does not become the message.
std::string Quoted(const std::string& text) {
  // The limit counts bytes: a text of exactly 24 is quoted whole, while one of 25 loses its last
  // byte and gains "...".
  constexpr std::size_t kShown = 24;
  return "'" + (text.size() > kShown ? text.substr(0, kShown) + "..." : text) + "'";
}

/// The whole of TEXT as one number of type T, else nullopt ("1.5" is no integer, "1e400" no
/// double, "nan" is a double the callers refuse by range).
template <typename T>
std::optional<T> Number(const std::string& text) {
#ifdef __EMSCRIPTEN__
  // The browser build's C++ library has no from_chars for floating point: strtod, held to the
  // same form (no leading space, sign '+' or hexadecimal, the whole text, in range).
  if constexpr (std::is_floating_point_v<T>) {
    // strtod would skip leading space and take "+1" or "0x10", which from_chars refuses. The empty
    // text needs its own test as well: strtod consumes nothing there, so stop would equal the end
    // and "" would pass as 0.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) || text[0] == '+' ||
        text.find_first_of("xX") != std::string::npos)
      return std::nullopt;
    // strtod sets errno on a range error but never clears it, so an ERANGE left by an earlier call
    // would refuse a good number.
    errno = 0;
    char* stop = nullptr;
    const double value = std::strtod(text.c_str(), &stop);
    // A stop short of the end means trailing text: "1.5x" leaves "x" unread and is refused instead
    // of being taken as 1.5.
    if (errno == ERANGE || stop != text.c_str() + text.size()) return std::nullopt;
    return static_cast<T>(value);
  } else
#endif
  {
    // from_chars accepts a minus sign only for signed types, so "-1" fails for the unsigned seed
    // but parses for a frame count, whose caller has to test the sign itself.
    T value{};
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, value);
    // Both tests are needed: ec catches text with no number at its start and values too large for
    // T, while stop catches a number followed by more. "1.5" read as an integer gives 1 with no
    // error and stops at the point.
    if (ec != std::errc() || stop != end) return std::nullopt;
    return value;
  }
}

// Both bounds are inclusive. NaN compares false with either of them and would slip through the
// range tests, so isfinite has to refuse it.
std::optional<double> Real(const std::string& text, double lo, double hi) {
  auto v = Number<double>(text);
  if (!v || !std::isfinite(*v) || *v < lo || *v > hi) return std::nullopt;
  return v;
}

/// A file the run writes: its folder must exist and it must not be a folder itself.
std::string OutputFileProblem(const std::string& path) {
  // With an error_code the query answers false on failure instead of throwing, so an odd path ends
  // in a one-line refusal or passes, never in an exception from here.
  std::error_code ec;
  if (fs::is_directory(path, ec)) return Quoted(path) + " is a folder";
  // A bare name such as "out.json" has an empty parent, which means the current folder, so there
  // is no folder to look for.
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty() && !fs::is_directory(parent, ec))
    return "there is no folder " + Quoted(parent.string());
  return "";
}

/// A file the run reads: it must exist and not be a folder.
std::string InputFileProblem(const std::string& path) {
  std::error_code ec;
  // Existence is tested first so that a missing path and a folder each get their own message.
  if (!fs::exists(path, ec)) return "there is no file " + Quoted(path);
  if (fs::is_directory(path, ec)) return Quoted(path) + " is a folder";
  return "";
}

/// The first thing wrong with the values given, or "".
std::string ValueProblem(Options& o, const CLI::App& app, const std::string& seed,
                         const std::string& dt, const std::string& frames,
                         const std::string& seconds, const std::string& screen) {
  // Counts the flag on the command line instead of looking at the value, because several options
  // hold a default that looks just like a given value.
  auto given = [&](const char* flag) { return app.count(flag) > 0; };
  // An empty string in Options means "not given", so `--dump ""` would otherwise be ignored
  // without a word. This runs before the other checks, which can then count on some text being
  // there. --bot-policy is not listed because its IsMember check already refuses "".
  for (const char* flag : {"--scene", "--content", "--data-dir", "--script", "--record", "--dump",
                           "--screenshot", "--log", "--prefs-import", "--bot-report", "--preview",
                           "--seed", "--dt", "--frames", "--seconds", "--lang", "--backend",
                           "--verify-attempt", "--record-attempt", "--screen"})
    if (given(flag) && app.get_option(flag)->as<std::string>().empty())
      return std::string(flag) + " needs a value";

  if (given("--seed")) {
    o.seed = Number<std::uint64_t>(seed);
    if (!o.seed)
      return "--seed must be a whole number from 0 to " +
             std::to_string(std::numeric_limits<std::uint64_t>::max()) + ", not " + Quoted(seed);
  }
  // o.dt is written only once the value has passed; without the flag it keeps the default of 1/60.
  if (given("--dt")) {
    auto v = Real(dt, 1e-4, 1.0);
    if (!v) return "--dt must be a number of seconds from 0.0001 to 1, not " + Quoted(dt);
    o.dt = *v;
  }
  if (given("--frames")) {
    o.frames = Number<long long>(frames);
    if (!o.frames || *o.frames < 0)
      return "--frames must be a whole number from 0 to " +
             std::to_string(std::numeric_limits<long long>::max()) + ", not " + Quoted(frames);
  }
  // The message spells out kMaxRunSeconds by hand, so the two must change together. At the
  // smallest --dt the longest run is 1e9 / 1e-4 = 1e13 frames, well within a long long.
  if (given("--seconds")) {
    o.seconds = Real(seconds, 0, kMaxRunSeconds);
    if (!o.seconds)
      return "--seconds must be a number from 0 to 1000000000, not " + Quoted(seconds);
  }

  if (given("--screen")) {
    // WIDTHxHEIGHT, each a whole number of pixels within what SDL and memory allow.
    const std::size_t x = screen.find('x');
    // The split is at the first 'x': "1688x780" gives 1688 and 780, while "1x2x3" leaves "2x3" for
    // the height, which is no whole number. Without an 'x' neither part may be parsed, since npos
    // + 1 wraps to 0 and would read the whole text as the height.
    const auto w = x == std::string::npos ? std::nullopt : Number<int>(screen.substr(0, x));
    const auto h = x == std::string::npos ? std::nullopt : Number<int>(screen.substr(x + 1));
    if (!w || !h || *w < 160 || *h < 90 || *w > 8192 || *h > 8192)
      return "--screen must be WIDTHxHEIGHT in pixels, each from 160 (90 high) to 8192, such as "
             "1688x780, not " + Quoted(screen);
    o.screenWidth = *w;
    o.screenHeight = *h;
  }
  if (given("--lang") && !eng::SystemLanguage::IsLanguageTag(o.lang))
    return "--lang must be a language code with an optional script or region, such as de, "
           "pt-BR or zh-Hant, not " +
           Quoted(o.lang);

  if (given("--backend")) {
    std::string why;
#ifdef __EMSCRIPTEN__
    const bool pageItself = o.backend == "/";  // the page's own address
#else
    const bool pageItself = false;
#endif
    // Parsing serves only as a check here and fills in the reason; o.backend stays text, which
    // InstallOnlineServices parses again.
    if (!pageItself && !platform::ServiceUrl::Parse(o.backend, why))
      return "--backend must be an http:// or https:// address (" + why + "), not " +
             Quoted(o.backend);
  }

  std::error_code ec;
  if (given("--content") && !fs::is_directory(o.contentDir, ec))
    return "--content: " + Quoted(o.contentDir) + " is not a folder";
  // Unlike --content, a data folder that does not exist yet is accepted; only an existing path
  // that is no folder is refused.
  if (given("--data-dir") && fs::exists(o.dataDir, ec) && !fs::is_directory(o.dataDir, ec))
    return "--data-dir: " + Quoted(o.dataDir) + " is not a folder";
  // Only the first entry names std::pair: it fixes the element type that the bare braces after it
  // convert to.
  for (auto [flag, path] : {std::pair{"--script", &o.script},
                            {"--prefs-import", &o.prefsImport},
                            {"--verify-attempt", &o.verifyAttempt}})
    if (given(flag))
      if (std::string p = InputFileProblem(*path); !p.empty()) return std::string(flag) + ": " + p;
  // Output paths are checked before the run starts, so a mistyped folder is refused at once and
  // not after a long run.
  for (auto [flag, path] : {std::pair{"--record", &o.record},
                            {"--dump", &o.dump},
                            {"--screenshot", &o.screenshot},
                            {"--log", &o.log},
                            {"--bot-report", &o.botReport},
                            {"--preview", &o.preview},
                            {"--record-attempt", &o.recordAttempt}})
    if (given(flag))
      if (std::string p = OutputFileProblem(*path); !p.empty()) return std::string(flag) + ": " + p;
  return "";
}

}  // namespace

// Works in three stages: CLI11 fills the fields, ValueProblem checks and converts the values, then
// flags that need one another are compared. After a refusal the options may be partly filled.
std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
  CLI::App app{"skybird: a bird climbs the sky by releasing droppings", "skybird"};
  // These are taken as plain text so that ValueProblem converts them and words the refusal. CLI11
  // keeps references to them, so they must outlive the parse.
  std::string seed, dt, frames, seconds, screen;
  app.add_flag("--headless", o.headless, "run with no window and silent audio");
  app.add_flag("--fullscreen", o.fullscreen, "start the window in full screen");
  app.add_option("--scene", o.scene, "scene to open where the menu would");
  app.add_option("--content", o.contentDir,
                 "content folder (default: the installed one, or the source tree's for a build)");
  app.add_option("--data-dir", o.dataDir, "folder of the player's profile");
  app.add_option("--seed", seed, "random seed (default: drawn from the system, and logged)");
  app.add_option("--dt", dt, "fixed frame time in seconds (headless), 0.0001 to 1");
  auto* fr = app.add_option("--frames", frames, "run length in frames");
  auto* sec = app.add_option("--seconds", seconds, "run length in seconds of run time");
  // The exclusion works both ways, so giving both lengths is a parse error in either order.
  fr->excludes(sec);
  app.add_option("--script", o.script, "JSON script of timed steps");
  app.add_option("--record", o.record, "write the run's frame times and input as a script");
  app.add_option("--dump", o.dump, "write a state dump at the end of the run");
  app.add_option("--screenshot", o.screenshot, "write a PNG at the end of the run");
  app.add_option("--screen", screen,
                 "screen shape WIDTHxHEIGHT: the size of headless screenshots and of the window "
                 "(default 1280x720)");
  app.add_option("--log", o.log, "diagnostic log file (default: standard error)");
  app.add_flag("--check-content", o.checkContent, "check every content file and exit");
  app.add_flag("--prefs-dump", o.prefsDump, "print the preferences store as JSON and exit");
  app.add_option("--prefs-import", o.prefsImport,
                 "write the keys of a JSON object into the store and exit");
  app.add_flag("--bot", o.bot, "the level plays itself through the press areas");
  app.add_option("--bot-report", o.botReport, "write the bot's summary of the attempt (JSON)");
  app.add_option("--bot-policy", o.botPolicy,
                 "how the bot plays: skilled (the default) or hold (both press areas held)")
      ->check(CLI::IsMember({"skilled", "hold", "beat"}));
  app.add_option("--preview", o.preview, "draw the whole level column of --scene into a PNG");
  app.add_option("--lang", o.lang,
                 "language in place of the system's: an ISO 639 code with an optional script "
                 "or region (de, pt-BR, zh-Hant)");
  app.add_option("--verify-attempt", o.verifyAttempt,
                 "replay an attempt recording headless from a fresh profile (--data-dir, else a "
                 "temporary folder) and print the height it reached as JSON (--dump: the state it "
                 "ended on)");
  // The exclusion looks up --verify-attempt by name, so that option must already have been added.
  app.add_flag("--verify-worker", o.verifyWorker,
               "replay attempt recordings read from standard input (one JSON text a line) and "
               "answer each with one JSON line as --verify-attempt prints it, with its "
               "\"exitCode\"; each from a fresh profile in a new folder under --data-dir")
      ->excludes("--verify-attempt");
  app.add_option("--record-attempt", o.recordAttempt,
                 "write the recording of the run's last level attempt at its end");
  app.add_option("--backend", o.backend,
                 "address of the game backend server (http:// or https://); default: the "
                 "setting backend.url, else the services kept on the device");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // CallForHelp is itself a ParseError, so its handler has to come first, or --help would end as
    // an error with code 2.
    std::cout << app.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << "skybird: " << e.what() << "\n";
    return 2;
  }
  if (std::string problem = ValueProblem(o, app, seed, dt, frames, seconds, screen); !problem.empty()) {
    std::cerr << "skybird: " << problem << "\n";
    return 2;
  }
  if (!o.botReport.empty() && !o.bot) {
    std::cerr << "skybird: --bot-report needs --bot\n";
    return 2;
  }
  // The policy is never empty, as it defaults to "skilled", so only the flag's count shows that it
  // was given.
  if (app.count("--bot-policy") && !o.bot) {
    std::cerr << "skybird: --bot-policy needs --bot\n";
    return 2;
  }
  if (!o.preview.empty() && o.scene.empty()) {
    std::cerr << "skybird: --preview needs --scene\n";
    return 2;
  }
  // Callers must test whether a value is present, not whether it is zero: 0 also means stop.
  return std::nullopt;
}

}  // namespace skybird
