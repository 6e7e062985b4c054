// Fuzzes the TIFF reader on arbitrary bytes (fuzz/FuzzImages.h gives the checks).

#include "fuzz/FuzzImages.h"
#include "graphics/images/TiffImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzimages::RunReader(data, size,
                          [](YBitmap& bitmap, YStream& stream) { LoadTIFF(bitmap, stream, YString("fuzz.tif")); });
    return 0;
}
