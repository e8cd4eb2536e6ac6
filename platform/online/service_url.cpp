// Backend address check: a plain http(s) address the client can append its paths to.
#include "platform/online/service_url.h"

#include <cctype>

namespace skybird::platform {

namespace {

// The cast matters because std::isalnum is undefined for a negative char, which a non-ASCII byte
// can be. With "@" not accepted, "user@host" fails as a host.
bool HostChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
}

bool PathChar(char c) {
  // Unreserved characters, "/" and percent escapes; nothing curl or a server would read as
  // anything but a path.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '%';
}

}  // namespace

// Reads left to right, each part starting where the last ended: scheme, host, port, path. The
// first bad part sets why and ends the parse; on success why is left untouched.
std::optional<ServiceUrl> ServiceUrl::Parse(const std::string& text, std::string& why) {
  constexpr std::size_t kMaxLength = 512;
  if (text.empty() || text.size() > kMaxLength) {
    why = "an address of 1 to 512 characters is needed";
    return std::nullopt;
  }
  std::size_t at = 0;
  if (text.rfind("http://", 0) == 0)
    at = 7;
  else if (text.rfind("https://", 0) == 0)
    at = 8;
  else {
    why = "only http:// and https:// addresses are taken";
    return std::nullopt;
  }
  // For a bracketed host the search starts at "]", so the colons of "[::1]:8080" do not end the
  // host early. Without a "]" the host runs to the end of the text and fails the check below.
  const std::size_t hostEnd = text.find_first_of(":/", text[at] == '[' ? text.find(']', at) : at);
  const std::string host = text.substr(at, hostEnd == std::string::npos ? std::string::npos
                                                                           : hostEnd - at);
  bool hostOk = !host.empty();
  if (hostOk && host.front() == '[') {
    hostOk = host.size() > 2 && host.back() == ']';
    for (std::size_t i = 1; hostOk && i + 1 < host.size(); ++i)
      hostOk = std::isxdigit(static_cast<unsigned char>(host[i])) || host[i] == ':' ||
               host[i] == '.';
  } else {
    for (char c : host) hostOk = hostOk && HostChar(c);
    hostOk = hostOk && host.front() != '.' && host.front() != '-';
  }
  if (!hostOk) {
    why = "no host name or address";
    return std::nullopt;
  }
  std::size_t rest = at + host.size();
  if (rest < text.size() && text[rest] == ':') {
    const std::size_t portEnd = text.find('/', rest);
    const std::string port =
        text.substr(rest + 1, portEnd == std::string::npos ? std::string::npos : portEnd - rest - 1);
    long value = 0;
    // Five digits at most keep value within 99999, so it cannot overflow; "00080" passes as 80.
    bool portOk = !port.empty() && port.size() <= 5;
    for (char c : port) {
      portOk = portOk && std::isdigit(static_cast<unsigned char>(c));
      if (portOk) value = value * 10 + (c - '0');
    }
    if (!portOk || value < 1 || value > 65535) {
      why = "the port must be 1 to 65535";
      return std::nullopt;
    }
    rest += 1 + port.size();
  }
  for (std::size_t i = rest; i < text.size(); ++i)
    if (!PathChar(text[i])) {
      why = "the path takes letters, digits and -._~%/ only";
      return std::nullopt;
    }
  ServiceUrl url;
  url.base = text;
  while (url.base.size() > at + host.size() && url.base.back() == '/') url.base.pop_back();
  return url;
}

}  // namespace skybird::platform
