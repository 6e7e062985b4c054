/*
 * Turns an element tree into the bytes of a library. WriteResourceLibrary walks the elements below
 * the root, asks the provider for each one's source and puts its bytes on the output, either
 * through compressing tasks that share the output under one lock or directly, one entry after
 * another. Both ways record the entry's offset and plain size on its element, so the tree can be
 * serialised only after the last entry is written. WriteLibraryDefinition does that and closes
 * with the trailer.
 */
#include "io/ResourceLibraryWriter.h"

#include <memory>

#include "core/Paths.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YModule.h"
#include "io/ProgressControls.h"
#include "io/YMd5.h"
#include "io/YResourceLibrary.h"
#include "io/YZstdStream.h"
#include "text/YElement.h"

namespace {

constexpr uint32_t FlagEntriesCompressed = ResourceLibraryEntriesCompressed;
constexpr uint32_t FlagDefinitionCompressed = ResourceLibraryDefinitionCompressed;
constexpr uint32_t FlagSequential = ResourceLibrarySequential;
constexpr uint32_t FlagScrambled = ResourceLibraryScrambled;
constexpr uint32_t FlagZstd = ResourceLibraryZstd;

// Takes the place of quality / 5 inside the tasks, so quality 10 and quality 100 give the same
// entry frames there; the quality then matters only for the definition.
constexpr int32_t ParallelLevel = 20;
constexpr int32_t BatchLimit = 16;  // a batch runs once more than this many tasks wait
constexpr int32_t WriterPriority = 2;
constexpr int64_t PieceSize = 65536;

int32_t ClampQuality(int32_t quality)
{
    return quality < 1 ? 1 : quality > 100 ? 100 : quality;
}

// Compresses (or copies) the whole source into the target in 64 KiB pieces; returns the plain
// byte count. A compressed copy ends its frame.
int64_t CopyEntry(YStream& source, YStream& target, bool compress, int32_t level, bool scramble)
{
    if (!compress)
        return CopyStream(source, target, INT64_MAX);
    YZstdStream packer;
    packer.SetScramble(scramble);
    packer.Init(&target, true, level);
    // The count comes from the source side; the target's position moves by compressed bytes and
    // could not tell the plain size.
    int64_t plain = CopyStream(source, packer, INT64_MAX);
    // Callers read the target's length or position right after this returns, so the frame's end
    // has to be out by then.
    packer.Finish();
    return plain;
}

void SetEntryAttributes(YElement& element, int64_t start, int64_t size)
{
    element.SetAttribute(YKey("filestart"), YVariant(start));
    element.SetAttribute(YKey("filesize"), YVariant(size));
}

void WriteLittleEndian(YStream& output, uint64_t value, int32_t bytes)
{
    uint8_t buffer[8];
    for (int32_t i = 0; i < bytes; ++i)
        buffer[i] = static_cast<uint8_t>(value >> (8 * i));
    output.Write(buffer, bytes);
}

// The tasks of one writer call; deletes whatever is left (with the sources it holds).
struct TaskList {
    PtrArray<YTask> tasks;

    ~TaskList() { DeleteAll(); }
    void DeleteAll()
    {
        for (int32_t i = 0; i < tasks.count; ++i)
            delete static_cast<ResourceCompressTask*>(tasks.data[i]);
        // RunBatch empties the list and the destructor comes here again; the zero count keeps it
        // from deleting the same tasks twice.
        tasks.count = 0;
    }
};

// Runs the waiting tasks; a task that failed ends the writer with its message.
void RunBatch(ProgressControls* progress, TaskList& list)
{
    // Happens when a full batch has just run and only elements without data followed it, or when
    // the tree has no entries.
    if (list.tasks.count == 0)
        return;
    RunTasksWithProgress(progress, list.tasks, WriterPriority, 0, list.tasks.count);
    for (int32_t i = 0; i < list.tasks.count; ++i) {
        YTask* task = list.tasks.data[i];
        if (!task->errorText.IsEmpty()) {
            // The text is taken out before DeleteAll destroys the task that holds it, and is cut
            // at its first line end. With several failures the first in list order wins, whichever
            // task finished first.
            YString message = task->errorText;
            int32_t lineEnd = message.FindChar(u'\n');
            if (lineEnd >= 0)
                message = message.Mid(0, lineEnd);
            list.DeleteAll();
            throw YException(message, 0);
        }
    }
    list.DeleteAll();
}

struct ProgressFailure {
    ProgressControls* progress = nullptr;
    bool failed = false;
    YException failure{YString(), 0};
};

void ReportTaskFinished(void* context, YTask*)
{
    auto* state = static_cast<ProgressFailure*>(context);
    if (state->failed)
        return;
    // RunTasks must go on waiting for the other tasks, so nothing may leave this callback.
    try {
        state->progress->TaskFinished();
    } catch (const YException& e) {
        // Only the first failure is kept for RunTasksWithProgress to throw; tasks that finish
        // later are no longer reported.
        state->failed = true;
        state->failure = e;
    } catch (...) {
        state->failed = true;
        state->failure = YException(YString("Progress report failed."), 0);
    }
}

}  // namespace

ResourceEntryProvider::~ResourceEntryProvider() = default;

YStream* SourceFileProvider::OpenEntry(const YString& baseFolder, YElement& element)
{
    if (element.parent == nullptr || !element.IsNamed(YString("file")))
        return nullptr;
    YString relative;
    if (AttributeNode* source = element.FindAttribute(YKey("srcpath")))
        relative = source->value.ToText();
    else
        relative = element.GetRequiredAttribute(YKey("path")).ToText();
    return new YFileStream(JoinPath(baseFolder, relative), YFileStream::OpenRead);
}

YElement* AddPathElement(const YString& path, YElement& parent, const YString& baseFolder)
{
    // A path that names nothing counts as a file here, so a mistyped one is noticed only when the
    // provider opens it.
    bool folder = YFile::FolderExists(baseFolder.IsEmpty() ? path : JoinPath(baseFolder, path));
    YElement* element = parent.AddChild(folder ? YString("dir") : YString("file"));
    element->SetAttribute(YKey("path"), YVariant(path));
    return element;
}

void AddPathElements(const YStringArray& paths, YElement& parent, const YString& baseFolder)
{
    for (const YString& path : paths)
        AddPathElement(path, parent, baseFolder);
}

// --- tasks ----------------------------------------------------------------------------------------

ResourceCompressTask::ResourceCompressTask(YElement* element, YStream* source, uint32_t flags, int32_t quality,
                                           YStream* output, YLock* outputLock, int64_t base)
    : element(element), source(source), flags(flags), quality(quality), output(output), outputLock(outputLock),
      base(base)
{
}

ResourceCompressTask::~ResourceCompressTask()
{
    // Null after a completed Run; still set when the task failed while compressing or was not run.
    delete source;
}

void ResourceCompressTask::Run(YTaskQueue*, YTaskWorker*)
{
    if (!source)
        return;
    int64_t plain = CopyEntry(*source, compressed, true, ParallelLevel, (flags & FlagScrambled) != 0);
    {
        // Compression ran without the lock, so workers overlap there. From reading the position to
        // the last piece the lock must stay held, or another task's bytes could land inside this
        // frame or shift its start.
        ScopedLock guard(outputLock);
        int64_t start = output->GetPosition();
        const uint8_t* bytes = compressed.GetData();
        int64_t left = compressed.GetLength();
        while (left > 0) {
            int64_t piece = left < PieceSize ? left : PieceSize;
            output->Write(bytes, piece);
            bytes += piece;
            left -= piece;
        }
        SetEntryAttributes(*element, start - base, plain);
    }
    // Source and buffer go now rather than with the task, which lives until its whole batch is
    // done.
    delete source;
    source = nullptr;
    compressed.FreeBuffer();
}

void RunTasksWithProgress(ProgressControls* progress, const PtrArray<YTask>& tasks, int32_t priority, int32_t first,
                          int32_t last)
{
    YTaskQueue& queue = GetLibraryState().GetGeneralTaskQueue();
    queue.SetWorkerCount(false, -1);
    ProgressFailure state;
    state.progress = progress;
    bool report = progress != nullptr && (progress->HasWindow() || progress->HasBar());
    queue.RunTasks(tasks.data, tasks.count, priority, first, last, nullptr, report ? &ReportTaskFinished : nullptr,
                   &state);
    if (state.failed)
        throw state.failure;
}

// --- the writer -----------------------------------------------------------------------------------

void WriteResourceLibrary(const YString& context, YElement& root, YStream& output, ResourceEntryProvider& provider,
                          ProgressControls* progress, uint32_t flags, int32_t quality)
{
    quality = ClampQuality(quality);
    // Offsets count from here, not from the start of the output: with 10 bytes already there, the
    // first entry still gets filestart 0.
    const int64_t base = output.GetPosition();
    flags |= FlagZstd;
    const bool compress = (flags & FlagEntriesCompressed) != 0;
    const bool scramble = (flags & FlagScrambled) != 0;

    if (compress && (flags & FlagSequential) == 0) {
        YCriticalSectionLock outputLock;
        TaskList list;
        VisitDescendants(root, [&](const YElement& visited) {
            YElement& element = const_cast<YElement&>(visited);
            // Tested before the next source is opened: once 17 tasks wait, they run and are
            // deleted first, so 20 entries go as 17 and 3.
            if (list.tasks.count > BatchLimit)
                RunBatch(progress, list);
            std::unique_ptr<YStream> source(provider.OpenEntry(context, element));
            if (!source)
                return;
            auto task = std::make_unique<ResourceCompressTask>(&element, source.get(), flags, quality, &output,
                                                               &outputLock, base);
            // Given up only once the task owns it; had the construction thrown, the unique_ptr
            // would still delete the source.
            source.release();
            list.tasks.Add(task.get());
            task.release();
        });
        RunBatch(progress, list);
    } else {
        const int32_t level = quality / 5;
        VisitDescendants(root, [&](const YElement& visited) {
            YElement& element = const_cast<YElement&>(visited);
            std::unique_ptr<YStream> source(provider.OpenEntry(context, element));
            if (!source)
                return;
            int64_t start = output.GetPosition();
            int64_t plain = CopyEntry(*source, output, compress, level, scramble);
            SetEntryAttributes(element, start - base, plain);
        });
    }
    WriteLibraryDefinition(root, output, flags, quality);
}

void WriteLibraryDefinition(const YElement& root, YStream& output, uint32_t flags, int32_t quality)
{
    quality = ClampQuality(quality);
    YMemoryStream definition;
    root.SaveYBX(definition, true);
    // Saving leaves the position at the end; without the rewind CopyEntry would find nothing to
    // copy.
    definition.Seek(0, YStream::FromStart);

    const int64_t start = output.GetPosition();
    CopyEntry(definition, output, (flags & FlagDefinitionCompressed) != 0, quality / 5, (flags & FlagScrambled) != 0);
    const int64_t end = output.GetPosition();

    YMD5Stream md5;
    // Taken over the serialised bytes in memory, not the stored ones, so compressing or scrambling
    // the definition does not change how the digest is made.
    md5.Write(definition.GetData(), definition.GetLength());
    md5.Finish();
    uint8_t digest[YMD5Stream::DigestSize];
    md5.GetDigest(digest);
    output.Write(digest, YMD5Stream::DigestSize);
    WriteLittleEndian(output, static_cast<uint64_t>(end - start), 8);
    // Set here too for direct callers: flags 3 are stored as 35.
    WriteLittleEndian(output, flags | FlagZstd, 4);
}
