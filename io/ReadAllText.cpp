#include "io/ReadAllText.h"

#include <optional>

#include "core/YException.h"
#include "core/YStream.h"
#include "text/Codecs.h"

namespace {

// Hands the reads on and keeps the first failure: the codec's line reading takes any failure
// as the end of the input, which here must not pass for a complete text.
class FailureKeepingReader : public YStream {
public:
    explicit FailureKeepingReader(YStream& inner) : inner(inner) {}

    int64_t Read(void* buffer, int64_t count) override
    {
        try {
            return inner.Read(buffer, count);
        } catch (const YException& e) {
            failure.emplace(e);
            throw;
        }
    }

    std::optional<YException> failure;

private:
    YStream& inner;
};

}  // namespace

void ReadAllTextUTF8(YStream& stream, YString& text, bool fromStart)
{
    text.Clear();
    if (fromStart)
        stream.Seek(0, YStream::FromStart);
    FailureKeepingReader source(stream);
    TextByteReader reader;
    reader.source = &source;
    reader.buffer = YBuffer(1024);
    const YCodec& codec = GetCodecByName(YString("utf-8"));
    YString line;
    while (codec.ReadLine(reader, line)) {
        if (source.failure)
            break;
        text.Append(line);
        text.AppendChar(u'\n');
    }
    if (source.failure)
        throw YException(*source.failure);
    text.RemoveControlCharacters();
}

YString ReadAllTextUTF8(YStream& stream, bool fromStart)
{
    YString text;
    ReadAllTextUTF8(stream, text, fromStart);
    return text;
}
