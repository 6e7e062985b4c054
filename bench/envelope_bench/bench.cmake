# The reference of the envelope benchmarks, compiled by the compiler at its best for this processor.
set_source_files_properties("${dir}/reference_envelope.cpp" PROPERTIES COMPILE_OPTIONS "-O3;-march=native;-ffp-contract=off")
