#!/usr/bin/env bash
# Builds and runs the tests under the sanitizers, each in a build folder of its own:
#   bash tools/sanitize.sh asan    every test with AddressSanitizer, LeakSanitizer and UBSan (build-asan/)
#   bash tools/sanitize.sh tsan    the tests that run threads with ThreadSanitizer (build-tsan/)
#   bash tools/sanitize.sh all     both
# Needs only what tools/setup.sh installs (GCC ships the sanitizer runtimes), and has it install
# what is missing first. Set CMAKE_CXX_COMPILER_LAUNCHER=ccache to reuse objects between runs,
# SKYBIRD_JOBS to change the parallelism (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
supp="$root/tools/sanitizers"
jobs="${SKYBIRD_JOBS:-$(nproc)}"

mode="${1:-all}"
case "$mode" in
  asan | tsan | all) ;;
  *)
    echo "usage: bash tools/sanitize.sh asan|tsan|all" >&2
    exit 2
    ;;
esac

bash tools/setup.sh deps

# -O1 keeps the instrumented tests quick without inlining away the frames a report names; -g1
# gives file and line in reports at a fraction of the full debug information's build time.
# LLVM's linker (the lld package) links the hundred instrumented test programs in half the time
# of the default one.
configure() {
  local dir="$1" sanitizers="$2" linker=()
  command -v ld.lld >/dev/null && linker=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld)
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
    -DSKYBIRD_SANITIZE="$sanitizers" -DSKYBIRD_BENCH=OFF -DSKYBIRD_TESTS=ON "${linker[@]}" >/dev/null
}

# Test discovery runs the test programs while building, so the options hold for the build too.
# Leak stacks are unwound in full (fast_unwind_on_malloc=0): outside libraries have no frame
# pointers, and a suppression can only name a library's function when its frame is in the stack.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:fast_unwind_on_malloc=0"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp"

# The window tests' offscreen windows draw in software: SDL would otherwise load the system's GL
# driver for them and unload it at the window's end, and that driver's leaks (and threads) are
# then reported from frames no suppression can name.
export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0

run_asan() {
  echo "== AddressSanitizer + UndefinedBehaviorSanitizer: every test (build-asan/)"
  configure build-asan address,undefined
  cmake --build build-asan -j"$jobs"
  (cd build-asan && ctest --output-on-failure -j"$jobs")
}

run_tsan() {
  echo "== ThreadSanitizer: the tests that run threads (build-tsan/)"
  # This GCC's ThreadSanitizer cannot map its shadow memory when the kernel randomises mmap
  # with more than 28 bits; such machines build (test discovery runs the programs) and test
  # without address randomisation.
  local wrap=() bits
  bits="$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 28)"
  if ((bits > 28)); then wrap=(setarch "$(uname -m)" -R); fi
  configure build-tsan thread
  "${wrap[@]}" cmake --build build-tsan -j"$jobs" --target threaded_tests
  (cd build-tsan && "${wrap[@]}" ctest --output-on-failure -j"$jobs" -L threads)
}

case "$mode" in
  asan) run_asan ;;
  tsan) run_tsan ;;
  all)
    run_asan
    run_tsan
    ;;
esac
echo "== sanitizers: $mode passed"
