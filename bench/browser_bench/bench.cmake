# The file browser's benchmarks: each source file of this folder measures one part of the browser
# against the plain std::filesystem work it cannot do without, over folders made once per run by
# the browser's fixture builder (windows/browser/BrowserTestHelpers.h). The references need no
# library beyond the C++ library.
