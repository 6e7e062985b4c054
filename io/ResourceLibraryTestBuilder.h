#pragma once
// Test and fuzz helper: builds resource library files byte by byte with any flags, methods and
// (deliberately damaged) trailers, independently of the library writer, which always writes
// Zstandard.
//
//     TestLibraryBuilder builder(ResourceLibraryEntriesCompressed);   // deflate entries
//     builder.AddEntry("hello");                 // a "file" element with filestart/filesize
//     std::string bytes = builder.Build();
//
// Build() is Assemble(Parts()); change a part in between to damage the file.

#include <cstdint>
#include <string>

#include "core/YFileStream.h"
#include "io/YBzip2Stream.h"
#include "io/YMd5.h"
#include "io/YResourceLibrary.h"
#include "io/YZlibStream.h"
#include "io/YZstdStream.h"
#include "text/YElement.h"

class TestLibraryBuilder {
public:
    struct FileParts {
        std::string entries;     // the entry data
        std::string definition;  // the stored definition
        std::string digest;      // 16 bytes
        uint64_t definitionSize = 0;
        uint32_t flags = 0;
    };

    explicit TestLibraryBuilder(uint32_t libraryFlags) : flags(libraryFlags), root(YString("Library")) {}

    int32_t EntryMethod() const
    {
        if ((flags & ResourceLibraryEntriesCompressed) == 0)
            return ResourceMethodStored;
        return DefinitionMethod();
    }
    int32_t DefinitionMethod() const
    {
        if (flags & ResourceLibraryZstd)
            return ResourceMethodZstd;
        if (flags & ResourceLibraryBzip2)
            return ResourceMethodBzip2;
        return ResourceMethodDeflate;
    }

    // The bytes as one unit of the method (scrambled as the flags say; bzip2 never is).
    std::string Compress(const std::string& plain, int32_t method) const
    {
        const bool scramble = (flags & ResourceLibraryScrambled) != 0;
        YMemoryStream out;
        switch (method) {
        case ResourceMethodDeflate: {
            YZlibStream z;
            z.SetScramble(scramble);
            z.Init(&out, true, 80);
            z.Write(plain.data(), static_cast<int64_t>(plain.size()));
            z.Finish();
            break;
        }
        case ResourceMethodBzip2: {
            YBzip2Stream b(&out, true, 90);
            b.Write(plain.data(), static_cast<int64_t>(plain.size()));
            b.Finish();
            break;
        }
        case ResourceMethodZstd: {
            YZstdStream z;
            z.SetScramble(scramble);
            z.Init(&out, true, 3);
            z.Write(plain.data(), static_cast<int64_t>(plain.size()));
            z.Finish();
            break;
        }
        default: return plain;
        }
        return std::string(reinterpret_cast<const char*>(out.GetData()), static_cast<size_t>(out.GetLength()));
    }

    // Appends the entry's stored bytes and a child of parent (the root by default) that points
    // at them.
    YElement* AddEntry(const std::string& plain, YElement* parent = nullptr, const char* elementName = "file")
    {
        const int64_t start = static_cast<int64_t>(entries.size());
        entries += Compress(plain, EntryMethod());
        return AddElement(start, static_cast<int64_t>(plain.size()), parent, elementName);
    }
    // A child with the given "filestart" and "filesize", whatever lies there.
    YElement* AddElement(int64_t start, int64_t size, YElement* parent = nullptr, const char* elementName = "file")
    {
        YElement* element = (parent ? parent : &root)->AddChild(YString::FromLiteral(elementName));
        element->SetAttribute("filestart", YVariant(start));
        element->SetAttribute("filesize", YVariant(size));
        return element;
    }

    // The definition as the library reads it before its optional compression.
    std::string SerialisedDefinition(bool deflate = true) const
    {
        YMemoryStream out;
        root.SaveYBX(out, deflate);
        return std::string(reinterpret_cast<const char*>(out.GetData()), static_cast<size_t>(out.GetLength()));
    }

    static std::string Md5(const std::string& bytes)
    {
        YMD5Stream md5;
        md5.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        md5.Finish();
        uint8_t digest[YMD5Stream::DigestSize];
        md5.GetDigest(digest);
        return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
    }

    FileParts Parts() const { return PartsFor(SerialisedDefinition()); }
    // The parts for a given serialised definition (its digest, compressed when flag 2 is set).
    FileParts PartsFor(const std::string& serialised) const
    {
        FileParts parts;
        parts.entries = entries;
        parts.digest = Md5(serialised);
        parts.definition =
            (flags & ResourceLibraryDefinitionCompressed) ? Compress(serialised, DefinitionMethod()) : serialised;
        parts.definitionSize = parts.definition.size();
        parts.flags = flags;
        return parts;
    }

    static std::string Trailer(const std::string& digest, uint64_t definitionSize, uint32_t trailerFlags)
    {
        std::string out = digest;
        for (int i = 0; i < 8; ++i)
            out += static_cast<char>(definitionSize >> (8 * i));
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>(trailerFlags >> (8 * i));
        return out;
    }
    static std::string Assemble(const FileParts& parts)
    {
        return parts.entries + parts.definition + Trailer(parts.digest, parts.definitionSize, parts.flags);
    }
    std::string Build() const { return Assemble(Parts()); }

    uint32_t flags;
    YElement root;
    std::string entries;
};
