#!/usr/bin/env bash
# Runs every benchmark program fully and prints, for each pair BM_X/arg vs its reference
# (named in bench/pairs.txt as "ours reference"), the ratio reference time / our time; for
# e2e_bench also BM_SilentInstallDemo / (BM_CurlDownloadDemo + BM_TarZstdExtractDemo), the
# medians of their wall-clock times over five interleaved repetitions of the one run (goal: at
# most 1.3).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
out=$(mktemp -d)
for program in build/release/bench/*_bench; do
  [ -x "$program" ] || continue
  name=$(basename "$program")
  extra=()
  # The end-to-end ratio compares whole runs that share the machine with everything else: the
  # three are interleaved over repetitions and their medians compared.
  if [ "$name" = e2e_bench ]; then
    extra=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_enable_random_interleaving=true)
  fi
  "$program" --benchmark_format=csv "${extra[@]}" >"$out/$name.csv" 2>/dev/null
  echo "== $name"
  # CPU time (column 4), except for benchmarks timed by the wall clock (their work runs in child
  # processes or server threads): their real time (column 3).
  awk -F, 'NR > 1 { gsub(/"/, "", $1); t[$1] = ($1 ~ /\/real_time$/) ? $3 : $4 } END {
      while ((getline line < "bench/pairs.txt") > 0) {
        if (line ~ /^#/ || line == "") continue
        split(line, p, " ")
        for (k in t) {
          if (index(k, p[1] "/") == 1 || k == p[1]) {
            suffix = substr(k, length(p[1]) + 1); ref = p[2] suffix
            if (ref in t && t[k] > 0) printf "%-40s %-40s ratio %.2f\n", k, ref, t[ref] / t[k]
          }
        }
      }
    }' "$out/$name.csv" | sort
  if [ "$name" = e2e_bench ]; then
    # Column 3 is the wall-clock time: the work runs in child processes and server threads.
    awk -F, 'NR > 1 { gsub(/"/, "", $1); if (sub(/\/real_time_median$/, "", $1)) t[$1] = $3 } END {
        s = t["BM_SilentInstallDemo"]; r = t["BM_CurlDownloadDemo"] + t["BM_TarZstdExtractDemo"]
        if (s > 0 && r > 0)
          printf "%-40s %-40s ratio %.2f (medians %.1f / (%.1f + %.1f) ms, goal <= 1.30)\n", "BM_SilentInstallDemo",
                 "BM_CurlDownloadDemo+BM_TarZstdExtractDemo", s / r, s, t["BM_CurlDownloadDemo"], t["BM_TarZstdExtractDemo"]
      }' "$out/$name.csv"
  fi
done
