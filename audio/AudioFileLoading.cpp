// LoadAudioFile and the file loaders: a reader chosen by the extension has the final word;
// any other extension tries the readers in turn.

#include "audio/CustomChunks.h"
#include "audio/YSampleBuffer.h"
#include "core/Paths.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"

namespace {

bool ExtensionIs(const YString& extension, const YString& name)
{
    return extension.Length() == name.Length() && extension.CompareNoCase(name) == 0;
}

// Runs one try of the fallback search: false when the reader threw a YException.
template <typename Load>
bool TryLoad(Load load)
{
    try {
        load();
        return true;
    } catch (const YException&) {
        // A failed try: the next reader is asked.
        return false;
    }
}

}  // namespace

void YSampleBuffer::LoadWAVFile(const YString& path)
{
    YFileStream file(path, YFileStream::OpenRead);
    LoadWAV(file);
    // The custom chunks are extra: a damaged chunk list keeps what was read before it.
    try {
        file.Seek(0, YStream::FromStart);
        SetCustomChunks(new CustomChunks());
        customChunks->Read(file);
    } catch (const YException&) {
        // Dropped: the samples are what the caller asked for.
    } catch (...) {
        ReportSystemException("Load custom chunks");
    }
    file.Close();
}

void YSampleBuffer::LoadAIFFFile(const YString& path)
{
    YFileStream file(path, YFileStream::OpenRead);
    LoadAIFF(file);
    file.Close();
}

void YSampleBuffer::LoadYAFFile(const YString& path)
{
    YFileStream file(path, YFileStream::OpenRead);
    LoadYAF(file);
    file.Close();
}

void YSampleBuffer::LoadFLACFile(const YString& path, int32_t frameLimit)
{
    YFileStream file(path, YFileStream::OpenRead);
    LoadFLAC(file, frameLimit);
    file.Close();
}

void YSampleBuffer::LoadMP3File(const YString& path)
{
    YFileStream file(path, YFileStream::OpenRead);
    LoadMP3(file);
    file.Close();
}

void YSampleBuffer::LoadAudioFile(const YString& path)
{
    const YString extension = GetFileExtension(GetFileNamePart(path));
    if (ExtensionIs(extension, "wav"))
        return LoadWAVFile(path);
    if (extension.Length() >= 3 && extension.CompareNoCase(0, "aif", 0, 3) == 0)
        return LoadAIFFFile(path);
    if (ExtensionIs(extension, "yaf"))
        return LoadYAFFile(path);
    if (ExtensionIs(extension, "flac"))
        return LoadFLACFile(path, 2147483647);
    if (ExtensionIs(extension, "mp3"))
        return LoadMP3File(path);
    bool loaded = TryLoad([&] { LoadWAVFile(path); }) || TryLoad([&] { LoadAIFFFile(path); }) ||
                  TryLoad([&] { LoadYAFFile(path); }) || TryLoad([&] { LoadFLACFile(path, 2147483647); });
    if (!loaded && (ExtensionIs(extension, "mpg") || ExtensionIs(extension, "mpeg")))
        loaded = TryLoad([&] { LoadMP3File(path); });
    if (!loaded)
        ThrowError("Unknown audio format {0}.", path);
    if (frames <= 0)
        ThrowException("Empty audio file.");
}
