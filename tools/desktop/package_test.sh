#!/usr/bin/env bash
# CI's test of the Debian package on this machine: builds it (bash tools/setup.sh package),
# checks its launcher and metadata with the desktop's validators, installs it with apt, starts
# the installed game through its launcher's command from outside the source tree (headless, it
# must reach the menu with the installed content and keep its profile in the player's data
# folder), then removes it with apt and checks that no file of it is left behind. Needs root
# (or sudo) and a machine where nothing else installs packages meanwhile.
#   bash tools/desktop/package_test.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
apt=($sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -qq)
fail() {
  echo "package test: $*" >&2
  exit 1
}
if dpkg-query -W -f='${Status}' skybird 2>/dev/null | grep -q "install ok installed"; then
  fail "skybird is installed already; remove it first (apt-get purge skybird)"
fi

bash tools/setup.sh package
deb="$(ls dist/skybird_*.deb | tail -1)"
work="$(mktemp -d "${TMPDIR:-/tmp}/skybird-package-XXXXXX")"
trap 'rm -rf "$work"' EXIT

# The files of the package as the desktop will read them.
dpkg-deb -x "$deb" "$work/unpacked"
out="$(desktop-file-validate "$work"/unpacked/usr/share/applications/*.desktop)"
[ -z "$out" ] || fail "desktop-file-validate: $out"
appstreamcli validate --no-net --strict "$work"/unpacked/usr/share/metainfo/*.metainfo.xml

# Every file outside the places that change by themselves, before the install and after the
# removal: what the package, its scripts or the game added shows as a new name.
snapshot() {
  find /usr /etc /opt /var/lib -xdev \( -path /var/lib/dpkg -o -path /var/lib/apt \
    -o -path /var/lib/systemd -o -path /var/lib/ucf \) -prune -o -print 2>/dev/null | sort
}
snapshot >"$work/before.txt"

echo "package test: installing $deb"
"${apt[@]}" install "./$deb" >"$work/apt-install.log" || {
  cat "$work/apt-install.log" >&2
  fail "apt-get install failed"
}
dpkg -L skybird >"$work/files.txt"

# The launcher's command, run as the desktop would, from a folder outside the source tree.
desktop=/usr/share/applications/org.skybird.skybird.desktop
[ -f "$desktop" ] || fail "no launcher at $desktop"
command="$(sed -n 's/^Exec=//p' "$desktop")"
[ "$(command -v "$command")" = /usr/bin/skybird ] || fail "the launcher's '$command' is not /usr/bin/skybird"
mkdir -p "$work/player"
status=0
(cd "$work/player" && env -u XDG_DATA_HOME -u XDG_DATA_DIRS HOME="$work/player" timeout 120 \
  "$command" --headless --seed 1 --frames 90 --dump "$work/dump.json" \
  </dev/null >"$work/out.txt" 2>"$work/err.txt") || status=$?
[ "$status" -eq 0 ] || {
  cat "$work/err.txt" >&2
  fail "the installed game exited with $status"
}
grep -qF "content /usr/share/skybird" "$work/err.txt" || {
  cat "$work/err.txt" >&2
  fail "the installed game did not read /usr/share/skybird"
}
scene="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["scene"])' "$work/dump.json")"
[ "$scene" = Menu ] || fail "the installed game ended in scene '$scene', not the menu"
[ -f "$work/player/.local/share/skybird/prefs.sqlite" ] || fail "no profile in the player's data folder"
echo "package test: the installed game reached the menu ($(wc -l <"$work/files.txt") paths installed)"

echo "package test: removing it"
"${apt[@]}" purge skybird >"$work/apt-purge.log" || {
  cat "$work/apt-purge.log" >&2
  fail "apt-get purge failed"
}
left=()
while read -r f; do
  [ -f "$f" ] || [ -L "$f" ] && left+=("$f")
done <"$work/files.txt"
[ -e /usr/share/skybird ] && left+=(/usr/share/skybird)
((${#left[@]} == 0)) || fail "left behind: ${left[*]}"
snapshot >"$work/after.txt"
if ! diff "$work/before.txt" "$work/after.txt" >"$work/diff.txt"; then
  cat "$work/diff.txt" >&2
  fail "the files outside the package's own changed between before the install and after the removal"
fi
echo "package test: installed, started, removed; no file left behind"
