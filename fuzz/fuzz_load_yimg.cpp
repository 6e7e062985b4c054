// Fuzzes LoadYIMG on arbitrary bytes (fuzz/FuzzImages.h gives the checks).

#include "fuzz/FuzzImages.h"
#include "graphics/images/YimgImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzimages::RunReader(data, size, LoadYIMG);
    return 0;
}
