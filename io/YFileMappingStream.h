#pragma once
// A whole file read through one read-only memory mapping. The view and the size are public so
// that a resource library can hand out streams that read straight from the file.
//
// A mapped file can shrink under the reader (another process truncates it); the pages past its
// new end are then gone. Every read out of a view therefore goes through CopyFromMappedView,
// which turns the lost page into an exception instead of a crash.

#include <cstdint>

#include "core/YStream.h"
#include "core/YString.h"

// Copies count bytes of a mapped view. A page that can no longer be read throws
// "The file {0} changed while it was being read." (256) with the given name.
void CopyFromMappedView(void* target, const uint8_t* source, int64_t count, const YString& name);

class YFileMappingStream : public YNamedStream {
public:
    YFileMappingStream() = default;
    ~YFileMappingStream() override;

    // Closes what was open, keeps the path as the name, then opens, measures and maps the file.
    // Failures (code 0, with the path and the system's error text):
    // "Could not open file {0} for mapping. Error: {1}",
    // "Could not retrieve size of file {0} for mapping. Error: {1}",
    // "Could not create file mapping for {0}. Error: {1}" (an empty file fails here).
    // What was opened before a failure stays open until Close or the destructor.
    void Open(const YString& path);
    // The same for a file the caller has open: the stream maps a duplicate of the descriptor
    // (the caller keeps and closes its own), so what was read through the descriptor is what is
    // mapped. The name is kept for the messages; a bad descriptor fails with the open message.
    void OpenDescriptor(int descriptor, const YString& fileName);
    // Unmaps the view, closes the file and empties the name; size and position become 0, so a
    // closed stream reads nothing. Nothing for a closed stream; never throws.
    void Close();

    // Throws the message of CopyFromMappedView when the file shrank under the view.
    int64_t Read(void* buffer, int64_t count) override;
    // Clamped to 0..size; returns the new position.
    int64_t Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override { return position; }
    bool IsEnd() override { return position >= size; }
    int64_t GetSize() override { return size; }
    // A view is mapped.
    bool IsOpen() override { return view != nullptr; }

    const uint8_t* GetView() const { return view; }
    int64_t GetViewSize() const { return size; }
    int GetFileHandle() const { return file; }

private:
    // Measures and maps the open file.
    void MapOpenFile();

    int file = -1;
    const uint8_t* view = nullptr;
    // The file's size; set once the view is mapped, so that a half-opened stream reads nothing.
    int64_t size = 0;
    int64_t position = 0;
};

// A read-only, seekable stream over a span of a mapped view that someone else keeps mapped (it
// only borrows the bytes). Reads go through CopyFromMappedView, with the file's name for the
// message; writing is refused like on any read-only stream.
class YMappedViewStream : public YStream {
public:
    YMappedViewStream() = default;

    // Borrows length bytes from data; position 0.
    void Attach(const uint8_t* data, int64_t length, const YString& fileName);
    // Forgets the span and the name; length and position 0. Never throws.
    void FreeBuffer() noexcept;

    const uint8_t* GetData() const { return data; }
    int64_t GetLength() const { return length; }
    // The bytes are always someone else's.
    bool IsBorrowed() const { return data != nullptr; }
    const YString& GetName() const { return name; }

    int64_t Read(void* buffer, int64_t count) override;
    // Clamped to 0..length; returns the new position.
    int64_t Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override { return position; }
    bool IsEnd() override { return position >= length; }
    int64_t GetSize() override { return length; }
    bool IsOpen() override { return true; }

private:
    const uint8_t* data = nullptr;
    int64_t length = 0;
    int64_t position = 0;
    YString name;
};
