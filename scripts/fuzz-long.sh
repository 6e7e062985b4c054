#!/usr/bin/env bash
# The long local fuzzing: builds the fuzz targets, runs each one for a while on a copy of its
# committed corpus (a few at a time), then merges what the run found into fuzz/corpus/<target>/
# with libFuzzer's -merge=1, which keeps an input only when it adds coverage to the corpus.
# Prints one summary line per target and fails when a target crashed, leaked or hung, or when
# the corpora outgrow their limits (64 KiB a file, 8 MiB for all of them together).
#
#   scripts/fuzz-long.sh                        # every target, 600 s each, 5 at a time
#   scripts/fuzz-long.sh -t 900 fuzz_file_items # one target for 15 minutes
#
# Options (the variables give the defaults):
#   -t SECONDS   time per target            QUARRIO_FUZZ_LONG_SECONDS (600)
#   -j COUNT     targets at a time (1 to 5) QUARRIO_FUZZ_LONG_JOBS (5)
#   -b FOLDER    build folder               QUARRIO_FUZZ_BUILD (build/fuzz)
#   -n           do not configure and build (use the targets already in the build folder)
# Logs, crash inputs and the run's own corpora stay in <build folder>/fuzz-long/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${QUARRIO_FUZZ_LONG_SECONDS:-600}
parallel=${QUARRIO_FUZZ_LONG_JOBS:-5}
build=${QUARRIO_FUZZ_BUILD:-build/fuzz}
do_build=1
while getopts "t:j:b:n" option; do
  case $option in
    t) seconds=$OPTARG ;;
    j) parallel=$OPTARG ;;
    b) build=$OPTARG ;;
    n) do_build=0 ;;
    *) sed -n '2,16p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
case $seconds in ''|*[!0-9]*) echo "fuzz-long: -t needs a number of seconds" >&2; exit 2 ;; esac
case $parallel in [1-5]) ;; *) echo "fuzz-long: -j takes 1 to 5" >&2; exit 2 ;; esac

max_file=65536
max_total=$((8 * 1024 * 1024))

if [ $do_build -eq 1 ]; then
  # The cache variables of the "fuzz" preset, in any build folder.
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 \
    -DCMAKE_CXX_COMPILER=clang++-14 -DQUARRIO_FUZZ=ON -DQUARRIO_TESTS=OFF -DQUARRIO_BENCH=OFF >/dev/null
  cmake --build "$build" -j "$parallel"
fi

targets=()
if [ $# -gt 0 ]; then
  for name in "$@"; do
    [ -x "$build/fuzz/$name" ] || { echo "fuzz-long: no target $build/fuzz/$name" >&2; exit 2; }
    targets+=("$name")
  done
else
  for program in "$build"/fuzz/fuzz_*; do
    [ -x "$program" ] && [ -f "$program" ] && targets+=("$(basename "$program")")
  done
fi
[ ${#targets[@]} -gt 0 ] || { echo "fuzz-long: no fuzz targets in $build/fuzz" >&2; exit 2; }

out="$build/fuzz-long"
mkdir -p "$out"

corpus_files() { find "$1" -maxdepth 1 -type f | wc -l; }
corpus_bytes() { find "$1" -maxdepth 1 -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }'; }

# One target: the run on a copy of the corpus, then the merge. Writes <out>/<name>.summary.
run_target() {
  local name=$1 program="$build/fuzz/$1" committed="fuzz/corpus/$1"
  local work="$out/$name.corpus" log="$out/$name.log" merge_log="$out/$name.merge.log"
  mkdir -p "$committed"
  rm -rf "$work" && mkdir -p "$work"
  cp -r "$committed/." "$work/"
  local files_before bytes_before
  files_before=$(corpus_files "$committed")
  bytes_before=$(corpus_bytes "$committed")
  local status=0
  "$program" -max_total_time="$seconds" -max_len=$max_file -timeout=60 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$out/$name-" "$work" >"$log" 2>&1 || status=$?
  local executions
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [ $status -ne 0 ]; then
    # The committed corpus stays as it was; the input that failed is kept beside the log.
    echo "$name: FAILED (exit $status) after ${executions:-?} executions; see $log and $out/$name-*" \
      >"$out/$name.summary"
    return 1
  fi
  # Minimisation: the smallest set of inputs (committed and new) that keeps every feature
  # replaces the inputs named by their SHA-1; the hand-written seeds (any other name) stay.
  local merged="$out/$name.merged"
  rm -rf "$merged" && mkdir -p "$merged"
  if ! "$program" -merge=1 -max_len=$max_file -timeout=60 -rss_limit_mb=2048 \
      "$merged" "$committed" "$work" >"$merge_log" 2>&1; then
    echo "$name: FAILED in the merge; see $merge_log" >"$out/$name.summary"
    return 1
  fi
  local seeds=" " file
  for file in "$committed"/*; do
    [ -f "$file" ] || continue
    if [[ $(basename "$file") =~ ^[0-9a-f]{40}$ ]]; then
      rm -f "$file"
    else
      seeds+="$(sha1sum "$file" | cut -d' ' -f1) "
    fi
  done
  for file in "$merged"/*; do
    [ -f "$file" ] || continue
    [[ $seeds == *" $(basename "$file") "* ]] || cp "$file" "$committed/"
  done
  local files_after bytes_after
  files_after=$(corpus_files "$committed")
  bytes_after=$(corpus_bytes "$committed")
  printf '%s: %s executions in %ss, corpus %s files / %s bytes (was %s / %s)\n' "$name" "${executions:-?}" \
    "$seconds" "$files_after" "$bytes_after" "$files_before" "$bytes_before" >"$out/$name.summary"
}

echo "== fuzz-long: ${#targets[@]} targets, ${seconds}s each, $parallel at a time"
declare -A pid_of=()
failed=0
for name in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
    wait -n || true
  done
  echo "== fuzz-long: $name"
  run_target "$name" &
  pid_of[$name]=$!
done
for name in "${targets[@]}"; do
  wait "${pid_of[$name]}" || failed=1
done

echo "== fuzz-long: summary"
for name in "${targets[@]}"; do
  cat "$out/$name.summary" 2>/dev/null || { echo "$name: no summary"; failed=1; }
done

# The limits of the committed corpora.
large=$(find fuzz/corpus -type f -size +$((max_file / 1024))k)
if [ -n "$large" ]; then
  echo "fuzz-long: corpus files above 64 KiB:"; echo "$large"; failed=1
fi
total=$(find fuzz/corpus -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
echo "fuzz-long: all corpora $total bytes (limit $max_total)"
[ "$total" -le $max_total ] || { echo "fuzz-long: the corpora are above 8 MiB" >&2; failed=1; }
exit $failed
