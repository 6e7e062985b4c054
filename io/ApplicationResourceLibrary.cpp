#include "io/ApplicationResourceLibrary.h"

#include "core/Upward.h"
#include "core/YFileStream.h"
#include "io/BindCompressionStreams.h"
#include "io/YMemoryResourceLibrary.h"

namespace {

class ApplicationResourceLibrary : public YApplicationResourceLibrary {
public:
    ~ApplicationResourceLibrary() override
    {
        // The library state outlives this object and empties its library once more when it is
        // destroyed; it must not find this one then.
        if (GetApplicationResourceLibrary() == this)
            BindApplicationResourceLibrary(nullptr);
    }

    void LoadFromMemory(const void* data, int64_t size) override
    {
        // The block is only read: the library borrows it and never writes or frees it.
        YMemoryStream block(const_cast<void*>(data), size);
        library.LoadFromMemory(block);
    }
    void LoadFile(const YString& path) override { library.LoadFile(path); }
    void Clear() override { library.Clear(); }
    bool HasDefinition() const override { return library.childCount > 0 || library.attributeCount > 0; }

    YMemoryResourceLibrary library;
};

ApplicationResourceLibrary& GetInstance()
{
    static ApplicationResourceLibrary instance;
    return instance;
}

}  // namespace

YMemoryResourceLibrary& GetApplicationResources()
{
    return GetInstance().library;
}

void BindApplicationResources()
{
    // The definitions are deflated element trees: loading them needs the compression streams.
    BindCompressionStreams();
    BindApplicationResourceLibrary(&GetInstance());
}
