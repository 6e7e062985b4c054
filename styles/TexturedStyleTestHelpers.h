#pragma once
// Test helpers of the textured style: a small style package built with the project's writers
// (a definition with the eight fonts naming an installed family, "controlcheckbox" and its three
// masks, and any other resources a test adds), in stream form or as a library, and a styles
// folder holding such packages.

#include "core/YFileStream.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "io/BindCompressionStreams.h"
#include "io/YMemoryResourceLibrary.h"
#include "io/YZlibStream.h"
#include "text/YElement.h"

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace styletest {

// A mask stream of one coverage value.
inline std::string MaskStream(int32_t width, int32_t height, uint8_t coverage)
{
    std::string s;
    for (uint32_t v : {AlphaMaskMagic, uint32_t(width), uint32_t(height), 0u, 0u})
        for (int b = 0; b < 4; ++b)
            s.push_back(char(v >> (8 * b)));
    s.append(size_t(width) * size_t(height), char(coverage));
    return s;
}

// An uncompressed 32-bit TGA image of one colour (0xAARRGGBB), rows from the top.
inline std::string SolidTga(int32_t width, int32_t height, uint32_t color)
{
    std::string s(18, '\0');
    s[2] = 2;
    s[12] = char(width & 0xFF);
    s[13] = char(width >> 8);
    s[14] = char(height & 0xFF);
    s[15] = char(height >> 8);
    s[16] = 32;
    s[17] = char(0x28);
    for (int64_t i = 0; i < int64_t(width) * height; ++i)
        for (int32_t shift : {0, 8, 16, 24})
            s.push_back(char((color >> shift) & 0xFF));
    return s;
}

inline std::string Deflated(const std::string& bytes)
{
    BindCompressionStreams();
    YMemoryStream out;
    YZlibStream zlib(&out, true, 9);
    zlib.Write(bytes.data(), int64_t(bytes.size()));
    zlib.Finish();
    return std::string(reinterpret_cast<const char*>(out.GetData()), size_t(out.GetLength()));
}

class TestPackage {
public:
    // The definition root: the eight fonts (DejaVu Sans faces, height 10), "controlcheckbox"
    // naming "on", "off" and "grayed" (4 x 4 masks); or, for a plain resource library, nothing.
    enum Content { Style, Empty };
    explicit TestPackage(Content content = Style)
    {
        if (content == Empty)
            return;
        YElement* fonts = root.AddChild(YString("fonts"));
        for (const char* name : {"normal", "bold", "italic", "small", "large1", "large2", "large3"}) {
            YElement* font = fonts->AddChild(YString::FromLatin1(name));
            font->SetAttribute("height", 10);
            font->AddChild(YString("face"))->SetAttribute("name", "DejaVu Sans");
        }
        YElement* icons = root.AddChild(YString("controlcheckbox"));
        icons->SetAttribute("iconon", "on");
        icons->SetAttribute("iconoff", "off");
        icons->SetAttribute("icongrayed", "grayed");
        AddResource("on", MaskStream(4, 4, 255));
        AddResource("off", MaskStream(4, 4, 0));
        AddResource("grayed", MaskStream(4, 4, 128));
    }

    // A resource stored as given, or deflated (the entry marked compressed).
    void AddResource(const char* id, const std::string& bytes, bool compress = false)
    {
        resources.emplace_back(id, compress ? Deflated(bytes) : bytes, compress);
    }

    // The package in stream form.
    std::string Bytes() const
    {
        auto library = Build();
        YMemoryStream stream;
        library->SaveToStream(stream);
        return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetLength()));
    }

    std::unique_ptr<YMemoryResourceLibrary> Build() const
    {
        BindCompressionStreams();
        auto library = std::make_unique<YMemoryResourceLibrary>();
        library->Assign(root);
        YElement* list = library->GetOrAddSubItem(YString("resources"));
        std::string data;
        for (const auto& [id, bytes, compressed] : resources) {
            YElement* entry = list->AddChild(YString("resource"));
            entry->SetAttribute("id", YString::FromLatin1(id.c_str()));
            entry->SetAttribute("size", int32_t(bytes.size()));
            entry->SetAttribute("offset", int32_t(data.size()));
            if (compressed)
                entry->SetAttribute("compressed", 1);
            data += bytes;
        }
        library->SetData(data.data(), int64_t(data.size()));
        library->BuildEntries();
        return library;
    }

    YElement root{YString("style")};
    std::vector<std::tuple<std::string, std::string, bool>> resources;
};

}  // namespace styletest
