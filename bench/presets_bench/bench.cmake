# The preset manager's benchmarks: each measures one part of the presets against the plain work
# it cannot do without, over preset trees made once per run. The references need no library
# beyond the framework's own text painter.
