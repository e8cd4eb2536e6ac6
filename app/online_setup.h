// Picks the online services of a run: the game backend server when one is named, else the
// stand-ins kept on the device.
#pragma once

#include <string>

namespace skybird {

/// Installs the HTTP backend and game services of the server at FLAG_URL (already checked),
/// else at SETTING_URL (a bad one is logged and the stand-ins stay), into the data folder of
/// this run. Without either the local stand-ins stay. In the browser "/" names the page's own
/// address. Returns the address used, or "".
std::string InstallOnlineServices(const std::string& flagUrl, const std::string& settingUrl);

}  // namespace skybird
