#include "graphs/tools/EnvelopeCsvFiles.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "controls/layouts/LineLayouts.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YCheckBox.h"
#include "controls/standard/YPanel.h"
#include "core/DecimalReader.h"
#include "core/Paths.h"
#include "core/YArray.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "core/YLock.h"
#include "dsp/envelope/YEnvelope.h"
#include "graphs/envelopegraph/EnvelopeGraph.h"
#include "windows/browser/YFileWindow.h"
#include "windows/dialogs/MessageBoxes.h"

namespace {

constexpr uint16_t CsvSelectorFlags = 0x3E;
constexpr const char* CsvWindowName = "ImportCSV";

// "%.6f" of the value, without the minus sign of a value that prints as zero.
char* FormatCoordinate(char* at, char* end, double value)
{
    char* stop = std::to_chars(at, end, value, std::chars_format::fixed, 6).ptr;
    if (*at == '-' && std::all_of(at + 1, stop, [](char c) { return c == '0' || c == '.'; })) {
        std::memmove(at, at + 1, size_t(stop - at - 1));
        --stop;
    }
    return stop;
}

// What a byte means to the line reader.
enum class CsvByte : uint8_t { Plain, LineEnd, Semicolon, Comma, Tab };
constexpr auto CsvByteKinds = [] {
    std::array<CsvByte, 256> kinds{};
    kinds['\n'] = kinds['\r'] = kinds['\0'] = CsvByte::LineEnd;
    kinds[';'] = CsvByte::Semicolon;
    kinds[','] = CsvByte::Comma;
    kinds['\t'] = CsvByte::Tab;
    return kinds;
}();

[[noreturn]] void ThrowTooLarge(const YString& fileName)
{
    ThrowFormatted(0, "The file \"{0}\" is too large to import.", fileName);
}

// The whole file, refused beyond MaximumCsvFileBytes (also when it grows while being read).
std::string ReadWholeFile(const YString& path)
{
    YFileStream file(path, YFileStream::OpenRead);
    if (file.GetSize() > MaximumCsvFileBytes)
        ThrowTooLarge(path);
    std::string bytes(size_t(file.GetSize()) + 1, '\0');
    int64_t filled = 0;
    while (filled < int64_t(bytes.size())) {
        const int64_t got = file.Read(bytes.data() + filled, int64_t(bytes.size()) - filled);
        if (got <= 0)
            break;
        filled += got;
    }
    if (filled > MaximumCsvFileBytes)
        ThrowTooLarge(path);
    bytes.resize(size_t(filled));
    return bytes;
}

void ShowError(YControl& owner, const YException& error)
{
    ShowErrorBox(owner, MakeTextPainter(error.message, TextLayout::SingleLineVCenter), YString());
}

// Runs the window; true with the chosen file's path after "Ok" with a name.
bool ChoosePath(YFileWindow& window, YString& path)
{
    if (window.ShowModal() != ModalOk || window.GetFileName().IsEmpty())
        return false;
    path = JoinPath(window.GetFolder(), window.GetFileName());
    return true;
}

void AddCsvFileType(NamedStringLists& types, const char* extensions)
{
    types.Add(YString("CSV files"), YString::FromLatin1(extensions));
}

// Whether YEnvelope::SortPoints would keep every point where it is: x never decreasing, and no
// point with both FixedX and FixedY right of a tie (within 1e-10) with one without.
bool IsInSortedOrder(const YEnvelope& envelope)
{
    constexpr uint8_t Both = EnvelopePoint::FixedX | EnvelopePoint::FixedY;
    for (int32_t i = 1; i < envelope.GetPointCount(); ++i) {
        const EnvelopePoint& a = envelope.GetPoint(i - 1);
        const EnvelopePoint& b = envelope.GetPoint(i);
        if (b.x < a.x)
            return false;
        if (b.x - a.x <= 1e-10 && b.Has(Both) && !a.Has(Both))
            return false;
    }
    return true;
}

}  // namespace

void WriteEnvelopeCsv(const YEnvelope& envelope, YStream& out)
{
    // Two numbers of at most 309 digits before the point, the point, six decimals and a sign.
    char line[2 * 320 + 4];
    char* const end = line + sizeof(line);
    for (int32_t i = 0; i < envelope.GetPointCount(); ++i) {
        const EnvelopePoint& point = envelope.GetPoint(i);
        char* at = FormatCoordinate(line, end, point.x);
        *at++ = ';';
        at = FormatCoordinate(at, end, point.y);
        *at++ = '\r';
        *at++ = '\n';
        out.Write(line, at - line);
    }
}

std::vector<EnvelopeCsvPair> ReadEnvelopeCsvPairs(std::string_view bytes, const YEnvelope& ranges,
                                                  const YString& fileName)
{
    std::vector<EnvelopeCsvPair> pairs;
    constexpr size_t None = std::string_view::npos;
    size_t start = 0;
    while (start < bytes.size()) {
        // One pass over the line: its end and its first ';', ',' and tab.
        size_t stop = start;
        size_t semicolon = None, comma = None, tab = None;
        for (; stop < bytes.size(); ++stop) {
            const CsvByte kind = CsvByteKinds[uint8_t(bytes[stop])];
            if (kind == CsvByte::Plain)
                continue;
            if (kind == CsvByte::LineEnd)
                break;
            size_t& first = kind == CsvByte::Semicolon ? semicolon : kind == CsvByte::Comma ? comma : tab;
            if (first == None)
                first = stop;
        }
        const std::string_view line = bytes.substr(start, stop - start);
        const size_t lineStart = start;
        // CR LF is one line end; a lone CR or LF ends a line as well.
        start = stop + 1;
        if (stop + 1 < bytes.size() && bytes[stop] == '\r' && bytes[stop + 1] == '\n')
            ++start;
        // The separator: the first ';', else the first ',', else the first tab.
        const size_t at = semicolon != None ? semicolon : comma != None ? comma : tab;
        if (at == None)
            continue;
        const size_t separator = at - lineStart;
        // ',' is read as the decimal point; a line without one needs no replacement.
        const bool commas = comma != None;
        const double x = ReadDecimal(line.substr(0, separator), commas).value;
        const double y = ReadDecimal(line.substr(separator + 1), commas).value;
        // A NaN passes every clamp and breaks the points' order.
        if (std::isnan(x) || std::isnan(y))
            continue;
        if (pairs.size() >= size_t(MaximumCsvPairs))
            ThrowTooLarge(fileName);
        pairs.push_back(EnvelopeCsvPair{std::max(ranges.MinX, std::min(ranges.MaxX, x)),
                                        std::max(ranges.MinY, std::min(ranges.MaxY, y))});
    }
    return pairs;
}

void ExportEnvelopeCsvFile(EnvelopeGraph& graph, const YString& path)
{
    YEnvelope* envelope = graph.GetEnvelope();
    YMemoryStream lines;
    if (envelope != nullptr) {
        ScopedLock hold(envelope->ExternalLock, LockMode{.wait = true, .exclusive = false});
        WriteEnvelopeCsv(*envelope, lines);
    }
    lines.Seek(0, YStream::FromStart);
    SafeWriteFile(path, lines);
}

int32_t ImportEnvelopeCsvFile(EnvelopeGraph& graph, const YString& path, ReplacePoints replace)
{
    if (graph.GetEnvelope() == nullptr)
        return 0;
    return ImportEnvelopeCsvBytes(graph, ReadWholeFile(path), path, replace);
}

int32_t ImportEnvelopeCsvBytes(EnvelopeGraph& graph, std::string_view bytes, const YString& fileName,
                               ReplacePoints replace)
{
    YEnvelope* envelope = graph.GetEnvelope();
    if (envelope == nullptr)
        return 0;
    if (int64_t(bytes.size()) > MaximumCsvFileBytes)
        ThrowTooLarge(fileName);
    std::vector<EnvelopeCsvPair> pairs;
    {
        // The ranges only: the points are not read here.
        ScopedLock hold(envelope->ExternalLock, LockMode{.wait = true, .exclusive = false});
        pairs = ReadEnvelopeCsvPairs(bytes, *envelope, fileName);
    }
    // Without a pair the file says nothing about the envelope, whatever replace asks.
    if (pairs.empty())
        return 0;
    int32_t added = 0;
    {
        ScopedLock hold(envelope->ExternalLock, LockMode{.wait = true, .exclusive = true});
        if (replace == ReplacePoints::Yes) {
            envelope->DeleteAllPoints();
            envelope->BumpChangeCounter();
        }
        // Appending stops at the graph's maximum: the file's first pairs come in.
        const auto room = size_t(std::max(0, graph.maximumPoints - envelope->GetPointCount()));
        const size_t taken = std::min(pairs.size(), room);
        // The new pairs sorted first, stable and with the envelope's tie rule for free points
        // (x within 1e-10 keeps the file's order), so that the points lie in memory in their
        // final order and the envelope's sort finds them in place.
        pairs.resize(taken);
        std::stable_sort(pairs.begin(), pairs.end(),
                         [](const EnvelopeCsvPair& b, const EnvelopeCsvPair& a) { return a.x - b.x > 1e-10; });
        for (const EnvelopeCsvPair& pair : pairs)
            envelope->AppendPoint(EnvelopePoint(pair.x, pair.y, 0));
        added = int32_t(taken);
        if (!IsInSortedOrder(*envelope))
            envelope->SortPoints();
        envelope->Update();
        envelope->BumpChangeCounter();
    }
    graph.NotifyChanged();
    return added;
}

void ExportEnvelopeCsvTo(YControl& owner, EnvelopeGraph& graph, const YString& path)
{
    try {
        ExportEnvelopeCsvFile(graph, path);
    } catch (const YException& error) {
        ShowError(owner, error);
    }
}

void ImportEnvelopeCsvFrom(YControl& owner, EnvelopeGraph& graph, const YString& path, ReplacePoints replace)
{
    int32_t added = 0;
    try {
        added = ImportEnvelopeCsvFile(graph, path, replace);
    } catch (const YException& error) {
        ShowError(owner, error);
        return;
    }
    ShowInformationBox(
        owner, MakeTextPainter(FormatText("{0} points have been imported.", added), TextLayout::SingleLineVCenter),
        YString());
}

EnvelopeCsvWindow::EnvelopeCsvWindow(YControl& owner, FileWindowMode mode, const YString& rootPath)
{
    const bool open = mode == FileWindowMode::Open;
    AddCsvFileType(types, open ? "csv;txt" : "csv");
    window = std::make_unique<YFileWindow>(owner, YString::FromLatin1(CsvWindowName), mode,
                                           YString(open ? "Import a CSV file" : "Export a CSV file"), &types, rootPath,
                                           CsvSelectorFlags);
    if (!open)
        return;
    auto* side = new YSideLayout(window->customPanel, SideTop);
    replaceBox = new YCheckBox(window->customPanel, YString("Replace"),
                               MakeTextPainter(YString("Replace existing points"), TextLayout::SingleLineVCenter),
                               YBinding<int8_t>(1));
    replaceBox->SetHelpText(YString("<name>Replace existing points</name> option makes the import replace the "
                                    "existing points. If you switch this off, the new points will be added to the "
                                    "current set of points."));
    side->AddControl(replaceBox);
}

EnvelopeCsvWindow::~EnvelopeCsvWindow() = default;

void RunEnvelopeCsvExport(YControl& owner, EnvelopeGraph& graph)
{
    YString path;
    {
        EnvelopeCsvWindow csv(owner, FileWindowMode::Save);
        if (!ChoosePath(*csv.window, path))
            return;
    }
    ExportEnvelopeCsvTo(owner, graph, path);
}

void RunEnvelopeCsvImport(YControl& owner, EnvelopeGraph& graph)
{
    YString path;
    ReplacePoints replace = ReplacePoints::Yes;
    {
        EnvelopeCsvWindow csv(owner, FileWindowMode::Open);
        if (!ChoosePath(*csv.window, path))
            return;
        replace = csv.replaceBox->GetState() != 0 ? ReplacePoints::Yes : ReplacePoints::No;
    }
    ImportEnvelopeCsvFrom(owner, graph, path, replace);
}
