# Environment for Emscripten from Debian, sourced by the web build scripts.
# Debian's emscripten marks its system-library cache frozen; ours is private (EM_CACHE in each
# deps folder) and must be built, which needs EM_FROZEN_CACHE empty ("0" still reads as set).
export EM_FROZEN_CACHE=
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
