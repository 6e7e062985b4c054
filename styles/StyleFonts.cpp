#include "styles/StyleFonts.h"

#include "core/KeywordSwitch.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "graphics/drawing/DrawerStyle.h"
#include "graphics/fonts/FontFace.h"
#include "graphics/fonts/SystemFonts.h"
#include "graphics/fonts/YFont.h"
#include "io/YMemoryResourceLibrary.h"
#include "io/YZlibStream.h"
#include "styles/StyleNumbers.h"
#include "text/YElement.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <exception>
#include <system_error>
#include <thread>

namespace {

// The largest font a package may hold once inflated (the face reader's own limit).
constexpr int64_t MaximumFontBytes = int64_t(64) << 20;

const char* const FallbackFamilies[] = {"Roboto", "D-Din", "Arial", "Tahoma"};

std::atomic<bool> SystemFontsRescanned{false};

int32_t IntegerOr(YElement& element, const YKey& key, int32_t absent)
{
    return element.HasAttribute(key) ? element.GetAttribute().ToInt() : absent;
}

// The plain bytes of a package font read from its stream, straight into one block sized for a
// font's usual compression so that it seldom grows.
std::shared_ptr<YMemoryStream> ReadFontBytes(YStream& source, int64_t storedSize)
{
    auto bytes = std::make_shared<YMemoryStream>();
    int64_t capacity = std::clamp<int64_t>(storedSize * 3, 65536, MaximumFontBytes);
    int64_t length = 0;
    bytes->SetSize(capacity);
    for (;;) {
        if (length == capacity) {
            if (capacity == MaximumFontBytes) {
                uint8_t more = 0;
                if (source.Read(&more, 1) > 0)
                    throw YException(YString("Resource library file is corrupt."));
                break;
            }
            capacity = std::min(capacity * 2, MaximumFontBytes);
            bytes->SetSize(capacity);
        }
        const int64_t n = source.Read(bytes->GetData() + length, capacity - length);
        if (n <= 0)
            break;
        length += n;
    }
    bytes->SetSize(length);
    return bytes;
}

// The same from the stored bytes alone, as ResourceEntry::GetStream presents them, through
// streams of its own (for a worker thread).
std::shared_ptr<YMemoryStream> ReadStoredFontBytes(uint8_t* stored, int64_t storedSize, bool compressed)
{
    YMemoryStream view(stored, storedSize);
    if (!compressed)
        return ReadFontBytes(view, storedSize);
    YZlibStream inflater(&view, false, 100);
    return ReadFontBytes(inflater, storedSize);
}

// The element font `index` is read from and its size factor: "large4" falls back to "large3"
// at three times its size. Null when missing.
YElement* FindFontElement(YElement& fonts, int32_t index, double& factor)
{
    factor = 1.0;
    if (YElement* element = fonts.FindSubItem(YString::FromLiteral(StandardFontNames[index])))
        return element;
    if (index != StyleFontCount - 1)
        return nullptr;
    factor = 3.0;
    return fonts.FindSubItem(YString::FromLiteral(StandardFontNames[index - 1]));
}

// A "face" with a name comes before the package font, which it may make unneeded.
bool NamesFace(YElement& element)
{
    for (YElement* face = element.firstChild; face != nullptr; face = face->nextSibling) {
        if (face->GetName().EqualsNoCase(YString("face")) && !face->GetAttributeText("name").IsEmpty())
            return true;
    }
    return false;
}

FontDescription Describe(const YString& family, bool bold, bool italic, double width, double height)
{
    FontDescription d;
    d.family = family;
    d.bold = bold;
    d.italic = italic;
    d.allowStyleFallback = true;
    d.height = height;
    d.width = width;
    return d;
}

}  // namespace

void ReadFontSize(YElement& element, double factor, double metricScale, double& width, double& height)
{
    if (!element.HasAttribute("height"))
        return;
    double h = element.GetAttribute().ToDouble() * factor;
    double w = (element.HasAttribute("width") ? element.GetAttribute().ToDouble() : 0.0) * factor;
    if (!(w >= 1.0))
        w = h;
    width = double(ScaleLength(metricScale, TruncateToInt32(w)));
    height = double(ScaleLength(metricScale, TruncateToInt32(h)));
}

StyleFontReader::StyleFontReader(YMemoryResourceLibrary& package, double metricScale)
    : package(package), metricScale(metricScale)
{
}

// One package font inflating on a thread of its own. The thread writes bytes or error; the
// reader looks at them only after joining it.
struct StyleFontReader::Worker {
    int32_t entryIndex = -1;
    std::thread thread;
    std::shared_ptr<const YMemoryStream> bytes;
    std::exception_ptr error;
};

StyleFontReader::~StyleFontReader()
{
    for (const std::unique_ptr<Worker>& worker : workers) {
        if (worker->thread.joinable())
            worker->thread.join();
    }
}

void StyleFontReader::StartInflating(YElement& fonts)
{
    // Room for every worker first: a started thread must never be lost to a failed insertion.
    workers.reserve(StyleFontCount);
    for (int32_t index = 0; index < StyleFontCount; ++index) {
        double factor = 1.0;
        YElement* element = FindFontElement(fonts, index, factor);
        if (element == nullptr || !element->HasAttribute("id") || NamesFace(*element))
            continue;
        const int32_t entryIndex = package.IndexOf(element->GetRequiredAttribute("id").ToText());
        if (entryIndex < 0 || std::any_of(workers.begin(), workers.end(),
                                          [entryIndex](const auto& w) { return w->entryIndex == entryIndex; }))
            continue;
        ResourceEntry& entry = package.GetEntry(entryIndex);
        uint8_t* stored = entry.bytes.GetData();
        const int64_t storedSize = entry.bytes.GetLength();
        const bool compressed = entry.IsCompressed();
        workers.push_back(std::make_unique<Worker>());
        Worker* worker = workers.back().get();
        worker->entryIndex = entryIndex;
        try {
            worker->thread = std::thread([worker, stored, storedSize, compressed] {
                try {
                    worker->bytes = ReadStoredFontBytes(stored, storedSize, compressed);
                } catch (...) {
                    // Rethrown to ReadFont, where reading the font itself would have thrown it.
                    worker->error = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            // No thread to be had: ReadFont inflates this font itself.
            workers.pop_back();
        }
    }
}

std::shared_ptr<const YMemoryStream> StyleFontReader::TakeFromWorker(int32_t entryIndex)
{
    for (const std::unique_ptr<Worker>& worker : workers) {
        if (worker->entryIndex != entryIndex)
            continue;
        if (worker->thread.joinable())
            worker->thread.join();
        if (worker->error)
            std::rethrow_exception(worker->error);
        return worker->bytes;
    }
    return nullptr;
}

std::shared_ptr<const YMemoryStream> StyleFontReader::PackageFont(const YString& id)
{
    for (auto& [name, bytes] : inflated) {
        if (name.EqualsNoCase(id))
            return bytes;
    }
    const int32_t entryIndex = package.IndexOf(id);
    std::shared_ptr<const YMemoryStream> bytes = entryIndex >= 0 ? TakeFromWorker(entryIndex) : nullptr;
    if (bytes == nullptr) {
        ResourceEntry& entry = package.Find(id);
        bytes = ReadFontBytes(entry.GetStream(), entry.GetStoredSize());
    }
    inflated.emplace_back(id, bytes);
    return bytes;
}

void StyleFontReader::ReadFont(YElement& fonts, int32_t index, YFont& font)
{
    double factor = 1.0;
    YElement* element = FindFontElement(fonts, index, factor);
    if (element == nullptr) {
        // The message names the element looked for last.
        const int32_t required = index == StyleFontCount - 1 ? index - 1 : index;
        element = fonts.GetRequiredSubItem(YString::FromLiteral(StandardFontNames[required]));
    }
    double width = 0.0;
    double height = 12.0;
    ReadFontSize(*element, factor, metricScale, width, height);

    bool done = false;
    YElement* remembered = nullptr;
    for (YElement* face = element->firstChild; face != nullptr && !done; face = face->nextSibling) {
        if (!face->GetName().EqualsNoCase(YString("face")))
            continue;
        const YString family = face->GetAttributeText("name");
        if (family.IsEmpty())
            continue;
        if (remembered == nullptr)
            remembered = face;
        ReadFontSize(*face, factor, metricScale, width, height);
        const bool italic = IntegerOr(*face, "italic", 0) != 0;
        const bool bold = IntegerOr(*face, "bold", 0) != 0;
        try {
            font.SetDescription(Describe(family, bold, italic, width, height));
            done = true;
        } catch (const YException&) {
            // The next face may be installed.
        }
    }
    if (!done && element->HasAttribute("id")) {
        const bool italic = IntegerOr(*element, "italic", 0) != 0;
        const bool bold = IntegerOr(*element, "bold", 0) != 0;
        try {
            const YString id = element->GetRequiredAttribute("id").ToText();
            font.SetFaceFromSharedBytes(PackageFont(id), bold, italic, height, width);
            done = true;
        } catch (const YException&) {
            // The fallback families follow.
        }
    }
    if (!done)
        Fallback(remembered, factor, width, height, font);

    const double spacing = element->HasAttribute("spacebetweenchars") ? element->GetAttribute().ToDouble() : 0.0;
    // The spacing is a float in 1/64 pixel; a value beyond the float range saturates below.
    const double single = std::fabs(spacing) <= double(FLT_MAX) ? double(float(spacing)) : spacing;
    font.letterSpacing = RoundToInt32(single * 64.0);
    font.verticalShift = IntegerOr(*element, "verticalshift", 0);
    font.verticalSpace = IntegerOr(*element, "verticalspace", 0);
}

void StyleFontReader::Fallback(YElement* rememberedFace, double factor, double width, double height, YFont& font)
{
    bool italic = false;
    bool bold = false;
    if (rememberedFace != nullptr) {
        ReadFontSize(*rememberedFace, factor, metricScale, width, height);
        italic = IntegerOr(*rememberedFace, "italic", 0) != 0;
        bold = IntegerOr(*rememberedFace, "bold", 0) != 0;
    }
    for (const char* family : FallbackFamilies) {
        try {
            font.SetDescription(Describe(YString::FromLiteral(family), bold, italic, width, height));
            return;
        } catch (const YException&) {
            // The next family.
        }
    }
    if (!SystemFontsRescanned.exchange(true))
        YFont::ReScanSystemFonts();
    InstalledFontArray& list = GetInstalledFontList();
    if (list.empty())
        throw YException(YString("No fonts are available on the system."));
    font.Clear();
    font.description = Describe(list.front()->Face, bold, italic, width, height);
    font.face = YFontFace::GetShared(*list.front(), height, width);
}
