#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz, replays the seed corpus and the committed
# regressions through every target, then fuzzes each target for SECONDS (default 30). Exits
# non-zero on any finding; the input that found it is kept in build-fuzz/artifacts/<target>/.
# Runs as root on a fresh Debian machine (installs clang-14 and libclang-rt-14-dev when missing;
# the game's own build dependencies come from tools/setup.sh).
#
#   bash tools/fuzz/run.sh [SECONDS] [TARGET...]
#   FUZZ_JOBS=N  runs N fuzzing processes per target at once (default 1)
#   FUZZ_BUILD_JOBS=N  parallel compile jobs (default: every core)
#   FUZZ_OPT=-O0  builds unoptimised: about half the compile time for a third of the runs a
#                 second, which suits a short check (CI) and not a long run (default -O1)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
seconds="${1:-30}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(content_fuzz profile_json_fuzz script_fuzz prefs_import_fuzz server_request_fuzz)
jobs="${FUZZ_JOBS:-1}"
build="$root/build-fuzz"

missing=()
command -v clang++-14 >/dev/null || missing+=(clang-14)
compgen -G "/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null ||
  missing+=(libclang-rt-14-dev)
if [ ${#missing[@]} -gt 0 ]; then
  echo "fuzz: installing ${missing[*]}"
  apt_get=(apt-get)
  [ "$(id -u)" -eq 0 ] || apt_get=(sudo apt-get)
  "${apt_get[@]}" update -q
  DEBIAN_FRONTEND=noninteractive "${apt_get[@]}" install -y -q "${missing[@]}"
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -DSKYBIRD_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="${FUZZ_OPT:--O1} -gline-tables-only" "${launcher[@]}" >/dev/null
cmake --build "$build" -j"${FUZZ_BUILD_JOBS:-$(nproc)}" --target "${targets[@]}"

bash "$root/tools/fuzz/make_corpus.sh" "$build/corpus"

# The content target's first input loads every shipped sound: the corpus replay renders them
# into this folder once and the fuzzing run reads them back, so its seconds go to fuzzing.
export SKYBIRD_SOUND_CACHE="$build/sound-cache"
# Leaks are reported by the sanitizer at exit; the targets keep one world for the whole run
# on purpose, so only what a single input leaks counts.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# The content target's first input loads every shipped sound, and rendering the music loops
# instrumented takes tens of seconds when they are not in the sound cache yet, so the per-input
# limit is generous.
common=(-rss_limit_mb=2560 -timeout=120 -print_final_stats=1)

status=0
cd "$build"  # -jobs writes its fuzz-N.log files into the working folder
for t in "${targets[@]}"; do
  bin="$build/fuzz/$t"
  seeds="$build/corpus/$t"
  # Inputs that once found a fault, when the target has any (git keeps no empty folder).
  regressions=()
  [ -d "$root/fuzz/regressions/$t" ] && regressions=("$root/fuzz/regressions/$t")
  work="$build/work/$t"
  artifacts="$build/artifacts/$t/"
  mkdir -p "$work" "$artifacts"
  echo "== $t: replaying $(ls "$seeds" | wc -l) seeds and" \
    "$( ((${#regressions[@]})) && ls "${regressions[0]}" | wc -l || echo 0) regressions"
  if ! "$bin" "${common[@]}" -runs=0 -artifact_prefix="$artifacts" "$seeds" "${regressions[@]}" \
    >"$build/$t.replay.log" 2>&1; then
    echo "fuzz: $t failed on the corpus (log: $build/$t.replay.log)"
    tail -40 "$build/$t.replay.log"
    status=1
    continue
  fi
  echo "== $t: fuzzing for ${seconds}s (${jobs} process(es))"
  rm -f "$build"/fuzz-*.log
  parallel=()
  [ "$jobs" -gt 1 ] && parallel=(-jobs="$jobs" -workers="$jobs")
  if ! "$bin" "${common[@]}" -max_total_time="$seconds" -artifact_prefix="$artifacts" \
    "${parallel[@]}" "$work" "$seeds" "${regressions[@]}" >"$build/$t.fuzz.log" 2>&1; then
    echo "fuzz: $t found a fault (inputs in $artifacts, log: $build/$t.fuzz.log)"
    tail -60 "$build/$t.fuzz.log"
    status=1
    continue
  fi
  logs=("$build/$t.fuzz.log")
  [ "$jobs" -gt 1 ] && logs=("$build"/fuzz-*.log)
  grep -h "stat::number_of_executed_units\|stat::average_exec_per_sec" "${logs[@]}" |
    sed "s/^/   $t /" || true
done
exit $status
