// The server's log: one line a call to standard error, with the time. Nothing secret goes in
// (no token, no device id, no body).
#pragma once

#include <string>

namespace skybird::server {
void Log(const std::string& line);
}
