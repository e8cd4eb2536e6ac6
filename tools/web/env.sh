# Environment for Emscripten from Debian, sourced by the web build scripts.
# Emscripten's system libraries (C, C++ with exceptions, GL, the SDL glue) come built in
# Debian's package, in a cache it marks frozen; the web build uses them as they are, so no
# machine spends the several CPU minutes of building them again.
# emcc's JavaScript tools load their modules from Debian's node folder, wherever node came from.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

skybird_web_cache_root() {
  local root="${SKYBIRD_WEB_CACHE:-/var/cache/skybird-web}"
  if ! mkdir -p "$root" 2>/dev/null || [ ! -w "$root" ]; then
    root="${XDG_CACHE_HOME:-$HOME/.cache}/skybird-web"
    mkdir -p "$root"
  fi
  echo "$root"
}
