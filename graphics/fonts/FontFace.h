#pragma once
// Font faces: one font file opened by FreeType in one style at one size, with the cache of the
// glyphs it has rendered. Faces are shared: YFontFace::GetShared hands the same face (and its
// cache) to every font that asks for the same family, style and sizes, counting references;
// YFontFace::Release gives one back. A face lives until its last reference goes, even past the
// font library's last stop (the stop only takes the faces off the shared list).
//
//     YFontFace* face = YFontFace::GetShared (descriptor, 12, 0);   // throws YException
//     const GlyphRecord* g = face->GetGlyph (u'H');                  // never null
//     face->Release ();
//
// Errors are YException: code 256 with "Invalid file contents. " and the reason for files that
// are no fonts, code 0 for "Invalid font family name." and "Unable to accept required font size.".
// Threads: the shared list has one lock (the library state's font lock), each face a lock of its
// own around its glyph cache; the reference count is atomic.

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/YFileStream.h"
#include "core/YLock.h"
#include "core/YString.h"

class YAlphaMask;
struct FT_FaceRec_;
struct YElementIO;

// A font file: its path, the family name it states (with a style name that is not a plain one),
// and whether its face is italic and bold.
class YFontDescriptor {
public:
    YFontDescriptor() = default;
    YFontDescriptor(const YFontDescriptor&) = default;
    YFontDescriptor& operator=(const YFontDescriptor&) = default;
    virtual ~YFontDescriptor();

    // Face, Italic and Bold from an opened FreeType face. Throws "Invalid font family name."
    // for a face without one.
    void SetFromFace(const FT_FaceRec_* face);
    // The two-way form of one "Font" element of the all-fonts cache: "Path" and "Face" as texts,
    // "I" and "B" present only when true (graphics/fonts/SystemFonts.cpp).
    void Serialize(YElementIO& io);

    YString Path;
    YString Face;
    bool Italic = false;
    bool Bold = false;
};

// The cached result for one character code. All zero until rendered; once valid it never
// changes and lives as long as its face.
struct GlyphRecord {
    bool valid = false;
    int32_t glyphIndex = 0;      // 0: the font has no glyph for the character
    int32_t advanceX = 0;        // 1/64 pixel, after the face's transform
    int32_t advanceY = 0;        // whole pixels
    int32_t left = 0;            // pixels from the pen position to the mask's first column
    int32_t top = 0;             // rows of the mask above the baseline
    YAlphaMask* mask = nullptr;  // owned by the face; null for a glyph without pixels
};

// The records of the codes 256 and above: 32 buckets made at the first insertion (a code's
// bucket is code & 31), each kept sorted by code, with four entries inside the bucket before it
// moves to a heap array of 8 that doubles when full.
class GlyphHash {
public:
    GlyphHash() = default;
    GlyphHash(const GlyphHash&) = delete;
    GlyphHash& operator=(const GlyphHash&) = delete;
    ~GlyphHash() { Clear(); }

    GlyphRecord* Find(uint16_t code) const;
    // Takes the record over; the code must not be present.
    void Insert(uint16_t code, GlyphRecord* record);
    // Deletes every record with its mask and the buckets.
    void Clear();
    int32_t GetEntryCount() const { return entries; }

private:
    struct Entry {
        uint16_t code;
        GlyphRecord* record;
    };
    struct Bucket {
        Entry* data = inlineEntries;
        int32_t capacity = 4;
        int32_t count = 0;
        Entry inlineEntries[4];
    };
    // The index of the first entry whose code is not below code.
    static int32_t LowerBound(const Bucket& bucket, uint16_t code);

    Bucket* buckets = nullptr;
    int32_t capacity = 0;
    int32_t bucketCount = 0;
    int32_t mask = 0;
    int32_t entries = 0;
};

class YFontFace : public YFontDescriptor {
public:
    YFontFace();
    YFontFace(const YFontFace&) = delete;
    YFontFace& operator=(const YFontFace&) = delete;
    ~YFontFace() override;

    // The shared face for the descriptor's Face (without case) or Path (exactly) in the wanted
    // Italic and Bold at the sizes (each within 1e-4), with one reference for the caller; a new one is loaded from
    // the descriptor's Path, given the synthetic styles it lacks, sized and listed.
    static YFontFace* GetShared(const YFontDescriptor& descriptor, double height, double width);
    // A private face (never listed) with one reference; the owner fills it through OpenMemory.
    static YFontFace* CreatePrivate();
    // Gives one reference back; the face is deleted with the last one.
    void Release();
    int32_t GetReferenceCount() const { return referenceCount.load(); }
    bool IsListed() const { return inFaceList; }

    // Reads the file whole (regular files of at most 64 MiB) and opens it.
    void LoadFile(const YString& path);
    // Copies the stream from its position into the file bytes and opens them.
    void LoadStream(YStream& stream);
    // Opens bytes that other faces may open too: the face keeps them alive instead of copying
    // them (at most 64 MiB, as a file).
    void LoadSharedBytes(std::shared_ptr<const YMemoryStream> bytes);
    // Opens the FreeType face on the file bytes already held.
    void OpenMemory();
    // Sets the transform that stands in for an italic or bold style the file lacks.
    void ApplySyntheticStyles(bool italic, bool bold);
    // Sets the size and the line metrics; a rejected height is retried at 90 %.
    void SetSize(double height, double width);
    // The record of the character, rendered on first use; never null.
    const GlyphRecord* GetGlyph(char16_t code);
    bool HasFreeTypeFace() const { return face != nullptr; }

    double GetHeight() const { return height; }
    double GetWidth() const { return width; }

    int32_t ascender = 0;    // pixels above the baseline
    int32_t descender = 0;   // pixels below the baseline, positive
    int32_t lineHeight = 0;  // pixels from one line to the next

private:
    void RenderGlyph(char16_t code, GlyphRecord& record);
    void CloseFace() noexcept;
    void OpenBytes(const uint8_t* bytes, int64_t length);

    std::atomic<int32_t> referenceCount{1};
    std::atomic<bool> inFaceList{false};
    FT_FaceRec_* face = nullptr;
    YCriticalSectionLock faceLock;
    YMemoryStream fileBytes;
    std::shared_ptr<const YMemoryStream> sharedBytes;  // instead of fileBytes when set
    double height = 0;
    double width = 0;
    GlyphRecord direct[256];
    GlyphHash glyphHash;

    friend void UnlistSharedFontFaces();
};

// The shared list's faces, in list order (for tests and diagnostics).
int32_t GetSharedFontFaceCount();

// Takes every face off the shared list; faces still held live on until released.
void UnlistSharedFontFaces();
