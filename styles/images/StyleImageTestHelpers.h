#pragma once
// Test helpers of the style image code: a stand-in style with settable main colours, colour
// inversion, metric scale and package bitmaps, and elements built from attribute lists.

#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/drawing/DrawerStyle.h"
#include "io/YZlibStream.h"
#include "styles/images/ImageStyleContext.h"
#include "text/YElement.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>

class FakeImageStyle : public ImageStyleContext {
public:
    YColor mainColors[MainColorCount] = {};
    bool invertColors = false;
    double metricScale = 1.0;
    std::map<std::string, YBitmap> bitmaps;        // by resource id
    std::map<std::string, std::string> resources;  // stored bytes by resource id
    int32_t bitmapReads = 0;
    LayerArtCache* art = nullptr;  // the decoded artwork of a reading, when a test keeps one

    YColor GetMainColor(int32_t index) const noexcept override
    {
        return index >= 0 && index < MainColorCount ? mainColors[index] : 0;
    }
    bool GetInvertColors() const noexcept override { return invertColors; }
    double GetMetricScale() const noexcept override { return metricScale; }
    bool ReadStyleBitmap(const YString& id, YBitmap& bitmap) override
    {
        ++bitmapReads;
        const auto it = bitmaps.find(id.ToUTF8StdString());
        if (it == bitmaps.end())
            return false;
        bitmap.Assign(it->second);
        return true;
    }
    std::unique_ptr<YStream> OpenResource(const YString& id) override
    {
        auto it = resources.find(id.ToUTF8StdString());
        if (it == resources.end())
            ThrowFormatted(0, YString("Cannot find requested resource ({0})."), id);
        return std::make_unique<YMemoryStream>(it->second.data(), int64_t(it->second.size()));
    }
    int32_t ScaleX(int32_t length) const noexcept override { return ScaleLength(metricScale, length); }
    int32_t ScaleY(int32_t length) const noexcept override { return ScaleLength(metricScale, length); }
    LayerArtCache* GetLayerArtCache() noexcept override { return art; }
};

using AttributeList = std::initializer_list<std::pair<const char*, const char*>>;

// A bitmap of one colour.
inline YBitmap Solid(int32_t width, int32_t height, YColor color)
{
    YBitmap bitmap(width, height);
    bitmap.Fill(color);
    return bitmap;
}

// The bytes deflated in the zlib format, as a package stores a compressed resource.
inline std::string Deflate(const std::string& bytes)
{
    YMemoryStream out;
    YZlibStream deflater(&out, true, 100);
    deflater.Write(bytes.data(), int64_t(bytes.size()));
    deflater.Finish();
    return std::string(reinterpret_cast<const char*>(out.GetData()), size_t(out.GetLength()));
}

// An element named name with the attributes as texts, in order.
inline std::unique_ptr<YElement> MakeElement(const char* name, AttributeList attributes)
{
    auto element = std::make_unique<YElement>(YString::FromLatin1(name));
    for (const auto& [key, value] : attributes)
        element->SetAttribute(YKey(YString::FromLatin1(key)), YVariant(YString::FromLatin1(value)));
    return element;
}

// A child element of the name with the attributes as texts (the first such child when there
// is one already).
inline YElement* AddChild(YElement& parent, const char* name, AttributeList attributes)
{
    YElement* child = parent.GetOrAddSubItem(YString::FromLatin1(name));
    for (const auto& [key, value] : attributes)
        child->SetAttribute(YKey(YString::FromLatin1(key)), YVariant(YString::FromLatin1(value)));
    return child;
}

// A new "image" child (layer) of a state element, after the others.
inline YElement* AddImage(YElement& state, AttributeList attributes)
{
    YElement* image = YElement::New(YString("image"));
    state.AppendChild(image);
    for (const auto& [key, value] : attributes)
        image->SetAttribute(YKey(YString::FromLatin1(key)), YVariant(YString::FromLatin1(value)));
    return image;
}
