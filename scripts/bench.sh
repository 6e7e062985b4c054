#!/usr/bin/env bash
# Runs every benchmark program fully and prints, for each pair BM_X/arg vs its reference
# (named in bench/pairs.txt as "ours reference"), the ratio reference time / our time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
out=$(mktemp -d)
for program in build/release/bench/*_bench; do
  [ -x "$program" ] || continue
  name=$(basename "$program")
  "$program" --benchmark_format=csv >"$out/$name.csv" 2>/dev/null
  echo "== $name"
  awk -F, 'NR > 1 { gsub(/"/, "", $1); t[$1] = $4 } END {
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
done
