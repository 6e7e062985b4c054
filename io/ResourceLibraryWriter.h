#pragma once
// Writing resource library files (the format that io/YResourceLibrary.h reads): the entries'
// stored bytes from the output's position on, then the definition tree and the 28-byte trailer.
//
//     YElement root;
//     YStringArray paths;                    // relative to the base folder
//     paths.Add(YString("Presets"));         // a folder: a "dir" element
//     paths.Add(YString("Presets/a.presets"));  // a file: a "file" element
//     AddPathElements(paths, root, base);
//     YFileStream output(target, YFileStream::OpenCreate);
//     SourceFileProvider files;
//     WriteResourceLibrary(base, root, output, files, progress, 35, 80);
//
// Entries are always Zstandard frames (the writer sets flag 32). With flag 1 and without flag 8
// the entries are compressed at level 20 in parallel tasks on the framework's task queue, in
// batches of 17 (so at most 17 sources are open at once), and lie in the file in the order the
// tasks finished; otherwise they are written one by one in element order, compressed at level
// quality / 5 with flag 1, stored plain without it. Flag 2 compresses the definition (level
// quality / 5), flag 16 scrambles every compressed byte.

#include <cstdint>

#include "core/YArray.h"
#include "core/YFileStream.h"
#include "core/YLock.h"
#include "core/YString.h"
#include "core/YTaskQueue.h"

class ProgressControls;
class YElement;
class YStream;

// Where the writer gets each entry's plain bytes.
class ResourceEntryProvider {
public:
    virtual ~ResourceEntryProvider();
    // A new stream with the element's bytes (the writer deletes it), or null when the element
    // has no data. Failures throw and end the writer.
    virtual YStream* OpenEntry(const YString& context, YElement& element) = 0;
};

// The system's provider: the context is the base folder. Elements without a parent (the root)
// and elements not named "file" have no data; a "file" opens JoinPath (base, "srcpath" when the
// element has it, else the required "path") for reading.
class SourceFileProvider : public ResourceEntryProvider {
public:
    YStream* OpenEntry(const YString& baseFolder, YElement& element) override;
};

// Appends to the parent one "dir" element for a path that names an existing folder (relative
// paths are looked up below baseFolder; an empty baseFolder means the working folder), else a
// "file" element, with the attribute "path" set to the path as given. Returns the new element.
YElement* AddPathElement(const YString& path, YElement& parent, const YString& baseFolder = YString());
// AddPathElement for every path in order.
void AddPathElements(const YStringArray& paths, YElement& parent, const YString& baseFolder = YString());

// Writes every entry that the provider gives for the elements below the root (depth first,
// parents before children, the root excluded), sets "filestart" (offset from the output's
// position at the start) and "filesize" (plain size) on each such element, then the
// definition and the trailer. Quality 1..100 (clamped). Failures throw; after a failed entry
// the first failure's message is thrown and neither definition nor trailer is written, so
// the output never opens as a library.
void WriteResourceLibrary(const YString& context, YElement& root, YStream& output, ResourceEntryProvider& provider,
                          ProgressControls* progress, uint32_t flags, int32_t quality);

// The definition (deflated YBX of the root, Zstandard-compressed with flag 2, scrambled with
// flag 16) and the trailer: the MD5 of the definition's serialised bytes, the stored
// definition's size (64-bit) and flags | 32 (32-bit), little-endian.
void WriteLibraryDefinition(const YElement& root, YStream& output, uint32_t flags, int32_t quality);

// Runs tasks [first, last) on the framework's task queue (workers started when needed) with
// the calling thread's help and returns when every one is done. With a window or a bar, each
// finished task is reported through ProgressControls::TaskFinished on the calling thread; a
// failure of the sink is thrown once every task has finished.
void RunTasksWithProgress(ProgressControls* progress, const PtrArray<YTask>& tasks, int32_t priority, int32_t first,
                          int32_t last);

// One entry of the parallel writer: compresses its source into memory, then appends the
// compressed bytes to the output and sets the element's attributes under the writer's lock.
class ResourceCompressTask : public YTask {
public:
    // Takes over the source (deleted when the task has written it, or with the task).
    ResourceCompressTask(YElement* element, YStream* source, uint32_t flags, int32_t quality, YStream* output,
                         YLock* outputLock, int64_t base);
    ~ResourceCompressTask() override;

    void Run(YTaskQueue* queue, YTaskWorker* worker) override;

    YElement* element;
    YStream* source;
    YMemoryStream compressed;
    uint32_t flags;
    int32_t quality;
    YStream* output;
    YLock* outputLock;
    int64_t base;
};
