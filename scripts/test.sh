#!/usr/bin/env bash
# Builds everything and runs every test: installs what is missing, checks the layers, builds and
# tests the release and the sanitizer builds (the end-to-end tests of the release build also in a
# time zone off UTC with daylight saving), builds the program as a plain Release build without
# the presets, runs each fuzz target briefly on its seeds and each benchmark twice in one process
# as a smoke test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# Each step's line starts with the time since the start, to see where the run's time goes.
step() { printf '== [%dm%02ds] %s\n' $((SECONDS / 60)) $((SECONDS % 60)) "$*"; }
bash scripts/install-deps.sh
bash scripts/check-layers
bash scripts/check-format

# The kernel forms follow the processor: where it runs the AVX-512 forms, their tests must run
# and fail rather than skip; elsewhere they skip, and the benchmarks of the forms it lacks stay
# out of the smoke run.
step "kernel forms of this processor"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target isa_level >/dev/null
source scripts/kernel-forms.sh
echo "$kernel_forms_line"
if [ "$kernel_level" -ge 9 ]; then
  export QUARRIO_REQUIRE_AVX512=1
else
  unset QUARRIO_REQUIRE_AVX512
fi

# Most of the test time goes to the end-to-end tests waiting on slow servers (downloads trickling
# below the low-speed limit), so the next build runs beside each preset's tests, at low priority so
# that the tests keep the processors they ask for. Its output goes to a log, shown if it fails.
background_pid=
background_log=
start_in_background() {
  background_log=$1; shift
  ( renice -n 15 -p "$BASHPID" >/dev/null; "$@" ) >"$background_log" 2>&1 &
  background_pid=$!
}
# A failing step ends the script: the build beside it goes too, not left running on its own.
stop_tree() {
  local child
  for child in $(pgrep -P "$1" || true); do stop_tree "$child"; done
  kill "$1" 2>/dev/null || true
}
trap '[ -z "$background_pid" ] || stop_tree "$background_pid"' EXIT
finish_background() {
  local what=$1
  if ! wait "$background_pid"; then
    background_pid=; tail -n 200 "$background_log"; echo "$what failed"; exit 1
  fi
  background_pid=
  echo "$what: done beside the tests ($(grep -c 'Building' "$background_log" || true) compilations)"
}
build_asan() {
  cmake --preset asan >/dev/null && cmake --build --preset asan -j "$jobs"
}
build_plain_and_fuzz() {
  cmake -S . -B build/plain -DCMAKE_BUILD_TYPE=Release >/dev/null || return 1
  if ! cmake --build build/plain -j "$jobs" --target CorvantaManager >build/plain/build.log 2>&1; then
    tail -n 100 build/plain/build.log; return 1
  fi
  cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j "$jobs"
}

step "release: configure and build"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
mkdir -p build
for preset in release asan; do
  if [ "$preset" = release ]; then
    step "asan: configure and build, beside the release tests"
    start_in_background build/asan-build.log build_asan
  else
    step "plain Release build of CorvantaManager (no preset) and the fuzz build, beside the asan tests"
    start_in_background build/plain-and-fuzz-build.log build_plain_and_fuzz
  fi
  step "$preset: tests"
  env -u DISPLAY ctest --preset "$preset" -j "$jobs" -LE 'keyring|display|noglx|private-x'
  step "$preset: display tests on X servers of their own, side by side"
  LIBGL_ALWAYS_SOFTWARE=1 ctest --preset "$preset" -j "$jobs" -L private-x
  step "$preset: keyring tests, beside a private keyring"
  bash scripts/with-keyring.sh ctest --preset "$preset" -L keyring
  step "$preset: display tests under Xvfb"
  # -noreset: the server stays up between the test processes instead of resetting after each.
  LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x800x24 -noreset" ctest --preset "$preset" -j "$jobs" -L display
  step "$preset: display tests under Xvfb with a window manager"
  # Every desktop has one: the same tests again with openbox managing the server, which maps,
  # focuses and maximises windows in its own time (scripts/with-openbox.sh waits until it runs).
  LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x800x24 -noreset" \
    bash "$PWD/scripts/with-openbox.sh" ctest --preset "$preset" -j "$jobs" -L display
  step "$preset: display tests under Xvfb without GLX"
  LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x800x24 -extension GLX" ctest --preset "$preset" -L noglx
  if [ "$preset" = release ]; then
    finish_background "the asan build"
  fi
done

# File times are UTC: the installation, the update and the crash-consistency replay once more in
# a zone 3 h 30 min east of UTC whose daylight saving skips and repeats an hour.
off_utc_zone='XST-3:30XDT,M3.5.0,M10.5.0/3'
step "release: end-to-end tests in the zone $off_utc_zone"
TZ=$off_utc_zone ctest --preset release -j "$jobs" -R '^(EndToEndTest|UpdateTest|Batches/CrashConsistencyTest)\.'

# A packager's build: no preset, the default compiler, warnings not made errors, and none shown.
finish_background "the plain Release build and the fuzz build"
if grep -q 'warning:' build/plain/build.log; then
  cat build/plain/build.log; echo "the plain Release build printed warnings"; exit 1
fi

fuzz_seconds=${QUARRIO_FUZZ_SECONDS:-20}
fuzz_parallel=${QUARRIO_FUZZ_PARALLEL:-$((jobs < 8 ? jobs : 8))}
fuzz_failed=0
step "fuzz: each target for ${fuzz_seconds}s, $fuzz_parallel at a time"
# Runs one target on a copy of its seeds, so CI never changes the committed corpus. A target's
# own libFuzzer options (memory limits, a longer run) are the words of fuzz/<target>.options,
# which come after the common ones and so take their place. A failing target is reported by the
# job itself, which then ends with fuzz_reported; any other end is reported by fuzz_wait.
fuzz_reported=100
fuzz_one() {
  local target=$1 name work options=()
  name=$(basename "$target")
  work=$(mktemp -d)
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/"
  [ -f "fuzz/$name.options" ] && read -r -a options <"fuzz/$name.options"
  # A fixed seed makes the run the same mutations on every machine (a slower one runs fewer of
  # them), so a green run here stays green in CI; scripts/fuzz-long.sh explores with fresh seeds.
  # An input that runs longer than a minute fails as a hang instead of using up the run, and every
  # failing input is kept as build/fuzz/<target>-<kind>-<hash>.
  if ! "$target" -seed=1 -timeout=60 -max_total_time="$fuzz_seconds" "${options[@]}" -print_final_stats=1 \
      -artifact_prefix="build/fuzz/$name-" "$work" >"build/fuzz/$name.log" 2>&1; then
    echo "fuzz target $name failed:"; tail -n 40 "build/fuzz/$name.log"; rm -rf "$work"; return $fuzz_reported
  fi
  echo "fuzz: $name: $(awk '/stat::number_of_executed_units/ { print $2 }' "build/fuzz/$name.log") executions," \
    "corpus $(find "$work" -type f | wc -l) files"
  rm -rf "$work"
}
# Waits for the job of the target; one that ended without its own report (its shell ended by a
# signal, a copy of its seeds that failed) is named here with its exit status and its log's tail.
fuzz_wait() {
  local pid=$1 name=$2 status=0
  wait "$pid" || status=$?
  [ "$status" -ne 0 ] || return 0
  fuzz_failed=1
  [ "$status" -ne "$fuzz_reported" ] || return 0
  local signal=
  [ "$status" -le 128 ] || signal=" (signal $((status - 128)))"
  echo "fuzz target $name: its job ended with status $status$signal before its summary line"
  if [ -f "build/fuzz/$name.log" ]; then tail -n 40 "build/fuzz/$name.log"; else echo "(no log written)"; fi
}
pids=()
names=()
for target in build/fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  # Targets with an open hang (an input that runs without end) stay out of the timed run until
  # it is found; they still build, for a run by hand.
  if grep -qx "$name" fuzz/open-hangs.txt 2>/dev/null; then
    echo "fuzz: $name: skipped, listed in fuzz/open-hangs.txt"; continue
  fi
  # A log of an earlier run must not pass for this one's.
  rm -f "build/fuzz/$name.log"
  fuzz_one "$target" &
  pids+=($!)
  names+=("$name")
  if [ ${#pids[@]} -ge "$fuzz_parallel" ]; then
    fuzz_wait "${pids[0]}" "${names[0]}"
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  fi
done
for i in "${!pids[@]}"; do
  fuzz_wait "${pids[$i]}" "${names[$i]}"
done
[ $fuzz_failed -eq 0 ] || exit 1

step "benchmarks: smoke run, two repetitions each"
# Every benchmark runs twice in one process, as scripts/bench.sh repeats them, so a benchmark
# whose repetitions cannot be put together (a set-up that fails in one of them) fails here. A
# benchmark of a form this run leaves out skips itself (and its pairs print "not run" in
# scripts/bench.sh).
[ -z "$kernel_forms_left" ] || echo "$kernel_forms_left"
for program in build/release/bench/*_bench; do
  [ -x "$program" ] || continue
  # gui_bench presents windows: it runs on its own Xvfb screen of 1920 x 1080; ui_bench shows the
  # main window: on its own 1280 x 800 screen, OpenGL by Mesa's software renderer.
  # QUARRIO_BENCH_SMOKE: the benchmarks that scale a catalogue take a small one.
  display=()
  [ "$(basename "$program")" = gui_bench ] && display=(xvfb-run -a -s "-screen 0 1920x1080x24 -noreset")
  [ "$(basename "$program")" = ui_bench ] && display=(env LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x800x24 -noreset")
  # Google Benchmark 1.7 spells the minimum time in seconds without a unit.
  QUARRIO_BENCH_SMOKE=1 "${display[@]}" "$program" --benchmark_repetitions=2 --benchmark_min_time=0.01 >/dev/null \
    2>"build/release/$(basename "$program").err" || { cat "build/release/$(basename "$program").err"; exit 1; }
  echo "$(basename "$program"): ran"
done
step "all checks passed"
