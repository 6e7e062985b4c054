# Sourced by scripts/test.sh and scripts/bench.sh after the release build: which kernel forms
# this run exercises, asked of the project's own detection (build/release/tools/isa_level/
# isa_level; QUARRIO_ISA_LEVEL_LIMIT lowers it to imitate an older processor, for the tests
# and benchmarks alone). Sets
#   kernel_level        the instruction-set level (8: AVX2 with FMA and BMI; 9: also AVX-512)
#   kernel_forms_line   "kernel forms tested: ..." for the log
#   kernel_forms_left   "" when every form runs, else the line that says which are left out
kernel_level=$(build/release/tools/isa_level/isa_level)
case $kernel_level in ''|*[!0-9]*) echo "isa_level printed no level" >&2; exit 1 ;; esac
if [ -n "${QUARRIO_ISA_LEVEL_LIMIT:-}" ]; then
  kernel_why="QUARRIO_ISA_LEVEL_LIMIT=$QUARRIO_ISA_LEVEL_LIMIT leaves them out"
fi
if [ "$kernel_level" -ge 9 ]; then
  kernel_forms_line="kernel forms tested: baseline, AVX2, AVX-512"
  kernel_forms_left=""
elif [ "$kernel_level" -ge 8 ]; then
  kernel_forms_line="kernel forms tested: baseline, AVX2 (AVX-512 not run: ${kernel_why:-the processor lacks it})"
  kernel_forms_left="benchmarks of the AVX-512 forms and their references left out: ${kernel_why:-the processor lacks AVX-512}"
else
  kernel_forms_line="kernel forms tested: baseline (AVX2 and AVX-512 not run: ${kernel_why:-the processor lacks them})"
  kernel_forms_left="benchmarks of the AVX2 and AVX-512 forms and their references left out: ${kernel_why:-the processor lacks AVX2}"
fi
