#!/usr/bin/env bash
# Runs the benchmark programs fully and prints, for each pair "ours reference" named in
# bench/pairs.txt, the median of the per-repetition ratios reference time / our time and their
# range; for e2e_bench also BM_SilentInstallDemo / (BM_CurlDownloadDemo + BM_TarZstdExtractDemo)
# the same way (goal: at most 1.3).
#
#   scripts/bench.sh                  # every program, each pinned to the last processor
#   scripts/bench.sh element_bench    # one program
#   scripts/bench.sh -c 3 io_bench    # pinned to processor 3 (a taskset list: "2,3", "4-7")
#   scripts/bench.sh -c none          # not pinned
#
# Options (the variables give the defaults):
#   -c CPUS   processors to pin each program to (taskset -c), or "none"   QUARRIO_BENCH_CPUS
#   -r COUNT  repetitions of every benchmark in each process (at least 3)  QUARRIO_BENCH_REPETITIONS (5)
#   -p COUNT  processes each program runs in, one after another            QUARRIO_BENCH_PROCESSES (1)
#   -n        do not configure and build (use the programs already built)
#   -k DIR    keep each program's raw results in DIR/NAME.json (every benchmark, paired or not;
#             from a second process on DIR/NAME.2.json and so on)
#
# Each process runs every benchmark COUNT times with the repetitions randomly interleaved
# (Google Benchmark's --benchmark_enable_random_interleaving), so a pair's two sides share the
# machine's changing conditions. Some benchmarks run at one of two speeds for a whole process, set
# by the process's address layout when it starts; more processes (-p) let the range show both.
# Repetition i of our benchmark is divided into repetition i of its reference (both of one
# process); the line shows the median of those ratios, their smallest and largest, and the median
# times of both sides. A ratio above 1 means our code is faster. Times are CPU time, except for
# benchmarks timed by the wall clock (their work runs in child processes, server threads or the X
# server; names ending in /real_time, or /manual_time where the benchmark measures each iteration
# itself): their real time. A benchmark of a kernel form that the run leaves out
# (scripts/kernel-forms.sh: the processor lacks it, or QUARRIO_ISA_LEVEL_LIMIT imitates such a
# processor) skips itself; its pairs print "not run" with the reason.
set -euo pipefail
cd "$(dirname "$0")/.."

cpus=${QUARRIO_BENCH_CPUS:-$(($(nproc) - 1))}
repetitions=${QUARRIO_BENCH_REPETITIONS:-5}
processes=${QUARRIO_BENCH_PROCESSES:-1}
do_build=1
keep=
while getopts "c:r:p:nk:" option; do
  case $option in
    c) cpus=$OPTARG ;;
    r) repetitions=$OPTARG ;;
    p) processes=$OPTARG ;;
    n) do_build=0 ;;
    k) keep=$OPTARG ;;
    *) sed -n '2,31p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
case $repetitions in ''|*[!0-9]*) echo "bench: -r needs a number" >&2; exit 2 ;; esac
[ "$repetitions" -ge 3 ] || { echo "bench: -r needs at least 3 repetitions for a median" >&2; exit 2; }
case $processes in ''|*[!0-9]*) echo "bench: -p needs a number" >&2; exit 2 ;; esac
[ "$processes" -ge 1 ] || { echo "bench: -p needs at least one process" >&2; exit 2; }

programs=()
if [ $# -gt 0 ]; then
  for name in "$@"; do programs+=("$name"); done
else
  for dir in bench/*/; do
    ls "$dir"*.cpp >/dev/null 2>&1 && programs+=("$(basename "$dir")")
  done
fi

if [ $do_build -eq 1 ]; then
  bash scripts/install-deps.sh
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$(nproc)" --target "${programs[@]}" isa_level
fi
source scripts/kernel-forms.sh
echo "== $kernel_forms_line"
[ -z "$kernel_forms_left" ] || echo "== $kernel_forms_left"

pin=()
if [ "$cpus" != none ]; then
  taskset -c "$cpus" true 2>/dev/null || { echo "bench: cannot pin to processors '$cpus'" >&2; exit 2; }
  pin=(taskset -c "$cpus")
  where="pinned to processor(s) $cpus"
else
  where="not pinned"
fi
if [ "$processes" -eq 1 ]; then
  echo "== $where; $repetitions interleaved repetitions of each benchmark"
else
  echo "== $where; $repetitions interleaved repetitions of each benchmark in each of $processes processes"
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for name in "${programs[@]}"; do
  program=build/release/bench/$name
  [ -x "$program" ] || { echo "bench: no program $program" >&2; exit 2; }
  # gui_bench presents windows: it runs on its own Xvfb screen of 1920 x 1080; ui_bench shows the
  # main window: on its own 1280 x 800 screen, OpenGL by Mesa's software renderer.
  display=()
  [ "$name" = gui_bench ] && display=(xvfb-run -a -s "-screen 0 1920x1080x24 -noreset")
  [ "$name" = ui_bench ] && display=(env LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x800x24 -noreset")
  # JSON, not CSV: the CSV reporter gives up when a benchmark adds a counter that the first
  # benchmarks of the program did not have (max_ulp of the AVX-512 rows).
  results=()
  for ((process = 1; process <= processes; ++process)); do
    result=$out/$name.json
    [ "$process" -eq 1 ] || result=$out/$name.$process.json
    "${display[@]}" "${pin[@]}" "$program" --benchmark_format=json --benchmark_repetitions="$repetitions" \
      --benchmark_enable_random_interleaving=true >"$result" 2>"$out/$name.err" ||
      { cat "$out/$name.err" >&2; exit 1; }
    [ -z "$keep" ] || { mkdir -p "$keep" && cp "$result" "$keep/"; }
    results+=("$result")
  done
  # One line a run, in the CSV reporter's columns: name, iterations, real_time, cpu_time,
  # time_unit, two unused columns, the error message in the label's place, and error_occurred.
  awk '
    /^    {$/ { name = ""; real = ""; cpu = ""; unit = ""; error = "false"; message = "" }
    /^      "error_message": / { message = $0; sub(/^      "error_message": "/, "", message); sub(/",?$/, "", message); gsub(/,/, ";", message) }
    /^      "name": / { name = $0; sub(/^      "name": "/, "", name); sub(/",$/, "", name) }
    /^      "real_time": / { real = $2; sub(/,$/, "", real) }
    /^      "cpu_time": / { cpu = $2; sub(/,$/, "", cpu) }
    /^      "time_unit": / { unit = $2; gsub(/[",]/, "", unit) }
    /^      "error_occurred": true/ { error = "true" }
    /^    }/ { if (name != "") printf "%s,0,%s,%s,%s,,,%s,%s\n", name, real, cpu, unit, message, error }
    BEGIN { print "name,iterations,real_time,cpu_time,time_unit,bytes_per_second,items_per_second,label,error_occurred" }
  ' "${results[@]}" >"$out/$name.csv"
  echo "== $name"
  # Rows of single repetitions only (aggregate rows end in _mean, _median, _stddev, _cv); a
  # benchmark's repetitions come in the order they ran.
  awk -F, -v pairs=bench/pairs.txt '
    function sort(a, n,   i, j, x) {
      for (i = 2; i <= n; ++i) { x = a[i]; for (j = i - 1; j >= 1 && a[j] > x; --j) a[j + 1] = a[j]; a[j + 1] = x }
    }
    function median(a, n) { sort(a, n); return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
    # The median of per-repetition ratios top_i / bottom_i, with their range and both medians.
    function report(label, ref, n, top, bottom, unit,   i, r, t, b, m) {
      for (i = 1; i <= n; ++i) { r[i] = top[i] / bottom[i]; t[i] = top[i]; b[i] = bottom[i] }
      m = median(r, n); sort(r, n)
      printf "%-44s %-44s ratio %5.2f  (repetitions %.2f .. %.2f; medians %.3g / %.3g %s)\n", label, ref, m,
             r[1], r[n], median(t, n), median(b, n), unit
    }
    NR > 1 {
      gsub(/"/, "", $1)
      if ($9 == "true") { skipped[$1] = $8; next }
      if ($1 ~ /_(mean|median|stddev|cv)$/) next
      k = $1; n = ++count[k]
      t[k, n] = ($1 ~ /\/(real|manual)_time$/) ? $3 : $4
      unit[k] = $5
    }
    # The reason a benchmark named name (or name/arguments) skipped itself; "" when it did not.
    function skip_reason(name,   k) {
      for (k in skipped) if (k == name || index(k, name "/") == 1) return skipped[k]
      return ""
    }
    END {
      while ((getline line < pairs) > 0) {
        if (line ~ /^#/ || line == "") continue
        split(line, p, " ")
        reported = 0
        for (k in count) {
          if (index(k, p[1] "/") != 1 && k != p[1]) continue
          ref = p[2] substr(k, length(p[1]) + 1)
          if (!(ref in count)) continue
          n = count[k] < count[ref] ? count[k] : count[ref]
          ok = n > 0
          for (i = 1; i <= n; ++i) { top[i] = t[ref, i]; bottom[i] = t[k, i]; if (bottom[i] <= 0) ok = 0 }
          if (ok) { report(k, ref, n, top, bottom, unit[k]); reported = 1 }
        }
        why = skip_reason(p[1]); if (why == "") why = skip_reason(p[2])
        if (!reported && why != "") printf "%-44s %-44s not run (%s)\n", p[1], p[2], why
      }
      # The whole silent installation against a plain download plus a plain extraction.
      s = "BM_SilentInstallDemo/real_time"; c = "BM_CurlDownloadDemo/real_time"; x = "BM_TarZstdExtractDemo/real_time"
      if (s in count && c in count && x in count) {
        n = count[s]; if (count[c] < n) n = count[c]; if (count[x] < n) n = count[x]
        for (i = 1; i <= n; ++i) { top[i] = t[s, i]; bottom[i] = t[c, i] + t[x, i] }
        # Printed as ours / reference here: the goal is a bound on our extra time.
        report("BM_SilentInstallDemo", "BM_CurlDownloadDemo+BM_TarZstdExtractDemo (goal <= 1.30)", n, top, bottom,
               unit[s])
      }
    }' "$out/$name.csv" | sort
done
