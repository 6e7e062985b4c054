#!/usr/bin/env bash
# Builds everything and runs every test: installs what is missing, checks the layers, builds and
# tests the release and the sanitizer builds, runs each fuzz target briefly on its seeds and each
# benchmark once as a smoke test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash scripts/install-deps.sh
bash scripts/check-layers

for preset in release asan; do
  echo "== $preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset: tests"
  ctest --preset "$preset" -j "$jobs"
done

echo "== fuzz: build"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
fuzz_seconds=${QUARRIO_FUZZ_SECONDS:-30}
pids=()
names=()
for target in build/fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  work=$(mktemp -d)
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/"
  echo "== fuzz: $name for ${fuzz_seconds}s"
  "$target" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$work" >"build/fuzz/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done
fuzz_failed=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "fuzz target ${names[$i]} failed:"; tail -n 40 "build/fuzz/${names[$i]}.log"; fuzz_failed=1
  fi
done
[ $fuzz_failed -eq 0 ] || exit 1

echo "== benchmarks: smoke run"
for program in build/release/bench/*_bench; do
  [ -x "$program" ] || continue
  "$program" --benchmark_min_time=0.01 >/dev/null 2>"build/release/$(basename "$program").err" || { cat "build/release/$(basename "$program").err"; exit 1; }
  echo "$(basename "$program"): ran"
done
echo "all checks passed"
