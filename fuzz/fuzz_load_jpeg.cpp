// Fuzzes LoadJPEG on arbitrary bytes (fuzz/FuzzImages.h gives the checks).

#include "fuzz/FuzzImages.h"
#include "graphics/images/JpegImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzimages::RunReader(data, size, LoadJPEG);
    return 0;
}
