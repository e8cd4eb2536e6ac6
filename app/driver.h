// Command-line driver: flags, backends, the frame loop, scripts, dumps and screenshots.
#pragma once

namespace skybird {
/// Runs the game as the flags say and returns the exit code; a window run that gets as far as
/// its frame loop ends the process itself once everything is stored (EngineSetup::ExitProcess).
int RunFromCommandLine(int argc, char** argv);
}  // namespace skybird
