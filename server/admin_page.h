// The operators' page, built from server/admin/ with its charting library inlined.
#pragma once

#include <string>

namespace skybird::server {

/// The whole page: HTML, its script and uPlot, needing nothing from any other address.
const std::string& AdminPageHtml();

}  // namespace skybird::server
