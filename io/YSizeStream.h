#pragma once
// A window of fixed size over another stream: reads and writes never pass its end. A seekable
// window maps its offsets onto the inner stream from the inner position it started at; a
// forward-only window accepts only a seek to where it already is.

#include <cstdint>

#include "core/YStream.h"

class YSizeStream : public YStream {
public:
    YSizeStream() = default;
    ~YSizeStream() override;

    struct Options {
        bool seekable = false;
        bool ownsInner = false;
    };
    // Lets the previous inner stream go (ReleaseInner), then lies on inner with the size
    // (negative counts as 0; no inner stream gives an empty window), position 0, and start =
    // the inner stream's position when seekable, else 0. With ownsInner the window deletes the
    // inner stream when it lets it go.
    void Init(YStream* inner, int64_t size, Options options);
    // Forgets the inner stream, deleting it when owned.
    void ReleaseInner();

    YStream* GetSubstream() override { return inner; }
    // Writes what fits; when count was larger, then throws "The stream cannot be written,
    // because its size is out of range." (code 256).
    void Write(const void* bytes, int64_t count) override;
    int64_t Read(void* buffer, int64_t count) override;
    // Seekable: clamped to 0..size, the inner stream seeks to start + position, and its result
    // is returned. Forward-only: offset must equal the position whatever the origin, else
    // "Seeking operation is forbidden for the size-stream." (code 256).
    int64_t Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override { return position; }
    void Flush() override;
    bool IsEnd() override { return position >= size; }
    int64_t GetSize() override { return size; }
    bool IsOpen() override { return inner != nullptr; }

    int64_t GetStart() const { return start; }

private:
    YStream* inner = nullptr;
    bool ownsInner = false;
    bool seekable = false;
    int64_t start = 0;
    int64_t position = 0;
    int64_t size = 0;
};
