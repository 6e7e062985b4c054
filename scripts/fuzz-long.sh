#!/usr/bin/env bash
# The long local fuzzing: builds the fuzz targets, runs each one for a while on a copy of its
# committed corpus (a few at a time), then merges what the run found into fuzz/corpus/<target>/
# with libFuzzer's -merge=1, which keeps an input only when it adds coverage to the corpus.
# The corpora stay inside their limits (64 KiB a file, 8 MiB for all of them together): each
# target's merged corpus is kept up to its share, smallest inputs first (the hand-written seeds
# always stay). A target's share is the larger of an even part of the 8 MiB and what its corpus
# held before, never more than the room the other corpora leave; when all of them together are
# still above 8 MiB, the largest generated inputs of the targets run go until they are not.
# Prints one summary line per target and a closing line with the inputs run and the targets
# merged; fails when a target crashed, leaked, hung or could not be merged (naming it), or when
# the corpora are above a limit. -t decides every target's time, whatever its options file says.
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
    *) sed -n '2,22p' "$0"; exit 2 ;;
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
    -DCMAKE_CXX_COMPILER=clang++-14 -DQUARRIO_FUZZ=ON -DQUARRIO_TESTS=OFF -DQUARRIO_BENCH=OFF \
    -DQUARRIO_WERROR=ON >/dev/null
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
is_generated() { [[ $(basename "$1") =~ ^[0-9a-f]{40}$ ]]; }

# Every target of the build has an even share of the total, whichever ones this run fuzzes.
all_targets=$(find "$build/fuzz" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x | wc -l)
[ "$all_targets" -gt 0 ] || all_targets=1
even_share=$((max_total / all_targets))

# One target: the run on a copy of the corpus, then the merge into <out>/<name>.merged. The
# committed corpus is not touched here; commit_target does that, one target at a time.
run_target() {
  local name=$1 program="$build/fuzz/$1" committed="fuzz/corpus/$1"
  local work="$out/$name.corpus" log="$out/$name.log" merge_log="$out/$name.merge.log"
  mkdir -p "$committed"
  rm -rf "$work" && mkdir -p "$work"
  cp -r "$committed/." "$work/"
  local files_before bytes_before
  files_before=$(corpus_files "$committed")
  bytes_before=$(corpus_bytes "$committed")
  # A target's own libFuzzer options (memory limits, a shorter input timeout) are the words of
  # fuzz/<target>.options; they come after the defaults, so they win, except the time of the run:
  # -t decides it, after them, so an options file may keep the time CI gives the target.
  local options=()
  [ -f "fuzz/$name.options" ] && read -r -a options <"fuzz/$name.options"
  local status=0
  "$program" -max_len=$max_file -timeout=60 -rss_limit_mb=2048 "${options[@]}" -max_total_time="$seconds" \
    -print_final_stats=1 -artifact_prefix="$out/$name-" "$work" >"$log" 2>&1 || status=$?
  local executions ran
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  ran=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -n 1)
  echo "${executions:-?}" >"$out/$name.executions"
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
  if ! "$program" -merge=1 -max_len=$max_file -timeout=60 -rss_limit_mb=2048 "${options[@]}" \
      "$merged" "$committed" "$work" >"$merge_log" 2>&1; then
    echo "$name: FAILED in the merge; see $merge_log" >"$out/$name.summary"
    return 1
  fi
  echo "${executions:-?} ${ran:-?} $files_before $bytes_before" >"$out/$name.merged-stats"
}

# Replaces a target's generated inputs by its merged corpus, smallest inputs first, up to its
# share of the total; run one target at a time, so the room left by the others is exact.
commit_target() {
  local name=$1 committed="fuzz/corpus/$1" merged="$out/$1.merged"
  local executions ran files_before bytes_before
  read -r executions ran files_before bytes_before <"$out/$name.merged-stats"
  local seeds=" " file
  for file in "$committed"/*; do
    [ -f "$file" ] || continue
    if is_generated "$file"; then
      rm -f "$file"
    else
      seeds+="$(sha1sum "$file" | cut -d' ' -f1) "
    fi
  done
  local others cap
  others=$(($(find fuzz/corpus -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }') - $(corpus_bytes "$committed")))
  cap=$((bytes_before > even_share ? bytes_before : even_share))
  [ $cap -le $((max_total - others)) ] || cap=$((max_total - others))
  local used dropped=0 size
  used=$(corpus_bytes "$committed")
  while read -r size file; do
    [[ $seeds == *" $(basename "$file") "* ]] && continue
    if [ $((used + size)) -le $cap ]; then
      cp "$file" "$committed/"
      used=$((used + size))
    else
      dropped=$((dropped + 1))
    fi
  done < <(find "$merged" -maxdepth 1 -type f -printf '%s %p\n' | sort -n)
  local note=""
  [ $dropped -eq 0 ] || note=", $dropped largest inputs left out to stay within $cap bytes"
  printf '%s: %s executions in %ss, corpus %s files / %s bytes (was %s / %s)%s\n' "$name" "$executions" \
    "$ran" "$(corpus_files "$committed")" "$(corpus_bytes "$committed")" "$files_before" "$bytes_before" \
    "$note" >"$out/$name.summary"
}

# Every job records its own exit status in <out>/<target>.status as it ends, whichever command
# ended it, so a target's result never depends on which wait reaped its job. A job without a
# status file was killed before it could write one.
declare -A running=()
start_target() {
  local name=$1
  rm -f "$out/$name.status" "$out/$name.summary" "$out/$name.executions" "$out/$name.merged-stats"
  # shellcheck disable=SC2016 # expanded when the job ends
  (trap 'echo $? >"$out/$name.status"' EXIT; run_target "$name") &
  running[$!]=$name
}
# Waits until one of the jobs ends and forgets it; the waits only pace the run.
reap_one() {
  local finished=""
  wait -n -p finished "${!running[@]}" || true
  if [ -n "$finished" ]; then
    unset "running[$finished]"
  else
    running=() # none of them is a child any more
  fi
}

echo "== fuzz-long: ${#targets[@]} targets, ${seconds}s each, $parallel at a time"
for name in "${targets[@]}"; do
  while [ ${#running[@]} -ge "$parallel" ]; do reap_one; done
  echo "== fuzz-long: $name"
  start_target "$name"
done
while [ ${#running[@]} -gt 0 ]; do reap_one; done

failed_targets=()
committed_targets=()
inputs=0
for name in "${targets[@]}"; do
  status=$(cat "$out/$name.status" 2>/dev/null || echo none)
  if [ "$status" = 0 ] && [ -f "$out/$name.merged-stats" ]; then
    commit_target "$name"
    committed_targets+=("$name")
  else
    failed_targets+=("$name")
    [ -f "$out/$name.summary" ] ||
      echo "$name: FAILED (job status $status) before its merge; see $out/$name.log" >"$out/$name.summary"
  fi
  executions=$(cat "$out/$name.executions" 2>/dev/null || true)
  case $executions in '' | *[!0-9]*) ;; *) inputs=$((inputs + executions)) ;; esac
done

# Corpora that were above the total limit before this run (or whose seeds grew) come back within
# it: the largest generated inputs of this run's targets go first; the seeds always stay.
total=$(find fuzz/corpus -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
if [ "$total" -gt $max_total ] && [ ${#committed_targets[@]} -gt 0 ]; then
  dropped=0
  while read -r size file; do
    [ "$total" -gt $max_total ] || break
    rm -f "$file"
    total=$((total - size))
    dropped=$((dropped + 1))
  done < <(for name in "${committed_targets[@]}"; do
             find "fuzz/corpus/$name" -maxdepth 1 -type f -regextype posix-extended -regex '.*/[0-9a-f]{40}' \
               -printf '%s %p\n'
           done | sort -rn)
  [ $dropped -eq 0 ] || echo "fuzz-long: left out the $dropped largest generated inputs to bring the corpora within 8 MiB"
fi

echo "== fuzz-long: summary"
failed=0
[ ${#failed_targets[@]} -eq 0 ] || failed=1
for name in "${targets[@]}"; do
  cat "$out/$name.summary"
done

# The limits of the committed corpora.
large=$(find fuzz/corpus -type f -size +$((max_file / 1024))k)
if [ -n "$large" ]; then
  echo "fuzz-long: corpus files above 64 KiB:"; echo "$large"; failed=1
fi
total=$(find fuzz/corpus -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
[ "$total" -le $max_total ] || { echo "fuzz-long: the corpora are above 8 MiB" >&2; failed=1; }
closing="fuzz-long: $inputs inputs run, ${#committed_targets[@]} of ${#targets[@]} targets merged"
closing+=", all corpora $total bytes (limit $max_total)"
[ ${#failed_targets[@]} -eq 0 ] || closing+="; failed: ${failed_targets[*]}"
echo "$closing"
exit $failed
