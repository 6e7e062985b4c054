#pragma once
// A whole file read through one read-only memory mapping. The view and the size are public so
// that a resource library can hand out memory streams that point straight into the file.

#include <cstdint>

#include "core/YStream.h"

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
