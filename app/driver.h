// Command-line driver: flags, backends, the frame loop, scripts, dumps and screenshots.
#pragma once

namespace skybird {
int RunFromCommandLine(int argc, char** argv);
}
