// The verifier's commands: --verify-attempt FILE (one replay, one process) and --verify-worker
// (a long-lived process that replays one recording after another from standard input).
#pragma once

#include <string>

#include "app/options.h"

namespace skybird {

/// Replays the recording of --verify-attempt and prints its answer as one JSON line; the exit
/// code says the verdict (see ReplayAnswer).
int VerifyAttempt(const Options& o, const std::string& contentDir);

/// Reads recordings from standard input, one JSON text a line, and answers each with one JSON
/// line on standard output, in order: the answer --verify-attempt prints for it, with
/// "exitCode" the exit code it would have ended with. Each replay has a fresh profile in a new
/// folder under --data-dir (a temporary folder without it), removed after its answer. Returns 0
/// at the end of the input.
int VerifyWorker(const Options& o, const std::string& contentDir);

}  // namespace skybird
