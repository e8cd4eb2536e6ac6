// One replay per process, or one after another in a worker; both give the same answers.
#include "app/verify_command.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <vector>

#include "app/attempt_replay.h"
#include "engine/core/log.h"

namespace skybird {

namespace fs = std::filesystem;

namespace {

/// A folder that is removed when this goes, when it was made here.
struct Folder {
  fs::path path;
  bool remove = false;
  ~Folder() {
    std::error_code ec;
    if (remove) fs::remove_all(path, ec);
  }
};

/// DIR (made when it is not there) when given, else a new temporary folder; false with the
/// reason when neither can be had.
bool MakeFolder(const std::string& dir, const char* stem, Folder& out, std::string& why) {
  std::error_code ec;
  if (!dir.empty()) {
    out.path = dir;
    fs::create_directories(out.path, ec);
    if (!fs::is_directory(out.path, ec)) {
      why = "cannot make the folder " + dir;
      return false;
    }
    return true;
  }
  std::string pattern = (fs::temp_directory_path(ec) / (std::string(stem) + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) {
    why = "no temporary folder for the replay's profile";
    return false;
  }
  out.path = pattern;
  out.remove = true;
  return true;
}

void Print(const ReplayAnswer& a, bool withCode) {
  nlohmann::json line = a.answer;
  if (withCode) line["exitCode"] = a.code;
  std::cout << line.dump() << std::endl;
}

}  // namespace

int VerifyAttempt(const Options& o, const std::string& contentDir) {
  std::string error;
  const std::optional<AttemptRecording> rec = ReadAttemptRecording(o.verifyAttempt, error);
  if (!rec) {
    Print(UnusableRecording(error), false);
    return 2;
  }
  AttemptReplayer replayer(contentDir);
  // A fresh profile: the folder given (which must be new or empty) or a temporary one.
  Folder dir;
  ReplayAnswer a;
  std::error_code ec;
  if (!MakeFolder(o.dataDir, "skybird-verify", dir, error)) {
    a = UnusableRecording(error);
  } else if (!fs::is_empty(dir.path, ec)) {
    a = UnusableRecording("the data folder for the replay must be new or empty");
  } else {
    a = replayer.Replay(*rec, dir.path.string(), o.dump);
  }
  if (a.code == 2 && !a.answer.contains("scene")) {
    // The recording was read: its answer names what it claimed, as every other answer does.
    a.answer["scene"] = rec->scene;
    a.answer["claimedHeightKm"] = rec->claimedHeightKm;
    a.answer["heightKm"] = 0;
    a.answer["frames"] = 0;
  }
  Print(a, false);
  return a.code;
}

int VerifyWorker(const Options& o, const std::string& contentDir) {
  std::string error;
  Folder root;
  if (!MakeFolder(o.dataDir, "skybird-verifier", root, error)) {
    std::cerr << "skybird: " << error << "\n";
    return 1;
  }
  AttemptReplayer replayer(contentDir);
  // One line a job: the longest recording taken, its line end, and room to tell a longer one.
  std::vector<char> line(kMaxRecordingBytes + 2);
  for (long long job = 1;; ++job) {
    std::cin.getline(line.data(), static_cast<std::streamsize>(line.size()));
    const std::size_t got = static_cast<std::size_t>(std::cin.gcount());
    if (std::cin.eof() && got == 0) return 0;
    if (std::cin.fail() && !std::cin.eof()) {
      // Longer than any recording: the rest of the line is skipped, and the job refused.
      std::cin.clear();
      std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
      Print(UnusableRecording("the recording is larger than " +
                              std::to_string(kMaxRecordingBytes) + " bytes"),
            true);
      continue;
    }
    // The line without its end (the last one may have none).
    const std::string text(line.data(), got > 0 && !std::cin.eof() ? got - 1 : got);
    if (text.find_first_not_of(" \t\r") == std::string::npos) {
      if (std::cin.eof()) return 0;
      continue;  // blank lines are no jobs
    }
    const std::optional<AttemptRecording> rec = ReadAttemptRecordingText(text, error);
    if (!rec) {
      Print(UnusableRecording(error), true);
      continue;
    }
    Folder dir{root.path / ("job-" + std::to_string(job)), true};
    std::error_code ec;
    fs::remove_all(dir.path, ec);
    fs::create_directories(dir.path, ec);
    ReplayAnswer a = ec ? UnusableRecording("cannot make the replay's folder: " + ec.message())
                        : replayer.Replay(*rec, dir.path.string());
    Print(a, true);
    eng::Log::Info("verifier: job " + std::to_string(job) + " answered " +
                   std::to_string(a.code));
  }
}

}  // namespace skybird
