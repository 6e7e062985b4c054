#pragma once
// Envelope point files: the envelope's points as x;y lines ("0.275000;0.200000", CR LF, no
// header), written by "Export CSV" and read by "Import CSV" of the envelope menu.
//
//     RunEnvelopeCsvExport(*menu, graph);     // the file window, then the file
//     RunEnvelopeCsvImport(*menu, graph);     // the file window with "Replace existing points"
//
// Writing: every point in the envelope's order, each number with six decimals ('.' as the point,
// no minus sign on a value that prints as zero). The lines are made under the envelope's lock
// (shared) into memory and then written with SafeWriteFile, so a failed export leaves the old
// file as it was and no ".~tmp" behind.
//
// Reading: a line ends at LF, CR LF, a lone CR or a zero byte; every byte is one character. The
// separator is the line's first ';', else its first ',', else its first tab; a line without one
// is skipped. x is read from the text before it, y from all the text after it, ',' counting as
// the decimal point and text without a leading number as 0 ("x;y" reads as 0;0). A pair with a
// NaN coordinate is skipped; the others are clamped into the envelope's ranges (infinities
// included). A file larger than MaximumCsvFileBytes or with more than MaximumCsvPairs pairs is
// refused before the envelope is touched. The points are changed only after the whole file was
// read, under the envelope's lock (exclusive): with replace the old points go first, but only
// when at least one pair was read; appending stops at the graph's maximum point count. Then the
// points are sorted and validated and the graph's change events run (after the lock).
//
// Errors: the file functions throw YException (the file stream's messages, and "The file
// \"{0}\" is too large to import."); the Run functions show them in the error box over the owner
// and change nothing more. GUI thread only, except ReadEnvelopeCsvPairs (any thread).

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/YArray.h"
#include "core/YString.h"
#include "windows/browser/YFileWindow.h"

class EnvelopeGraph;
class YCheckBox;
class YControl;
class YEnvelope;
class YStream;

constexpr int64_t MaximumCsvFileBytes = int64_t(16) << 20;
constexpr int32_t MaximumCsvPairs = 65536;

struct EnvelopeCsvPair {
    double x = 0;
    double y = 0;
};

enum class ReplacePoints : bool { No = false, Yes = true };

// The lines of every point (the caller holds the envelope's lock if it has one).
void WriteEnvelopeCsv(const YEnvelope& envelope, YStream& out);
// The clamped pairs of the file's bytes, in file order; throws the too-large message, naming
// the file, beyond MaximumCsvPairs pairs.
std::vector<EnvelopeCsvPair> ReadEnvelopeCsvPairs(std::string_view bytes, const YEnvelope& ranges,
                                                  const YString& fileName);

// Writes the graph's points to the path (see above).
void ExportEnvelopeCsvFile(EnvelopeGraph& graph, const YString& path);
// Reads the file and puts its pairs into the graph's envelope; returns the number of points
// added.
int32_t ImportEnvelopeCsvFile(EnvelopeGraph& graph, const YString& path, ReplacePoints replace);
// The same with the file's bytes already read; the messages name the file.
int32_t ImportEnvelopeCsvBytes(EnvelopeGraph& graph, std::string_view bytes, const YString& fileName,
                               ReplacePoints replace);

// The export to the path with a failure shown in the error box over the owner.
void ExportEnvelopeCsvTo(YControl& owner, EnvelopeGraph& graph, const YString& path);
// The import from the path, then "{0} points have been imported." in the information box; a
// failure is shown in the error box instead.
void ImportEnvelopeCsvFrom(YControl& owner, EnvelopeGraph& graph, const YString& path, ReplacePoints replace);

// The "Export CSV" button: the file window "ImportCSV" in save mode, then ExportEnvelopeCsvTo.
void RunEnvelopeCsvExport(YControl& owner, EnvelopeGraph& graph);
// The "Import CSV" button: the file window "ImportCSV" in open mode with the "Replace" check box
// (on), then ImportEnvelopeCsvFrom. Cancel changes nothing.
void RunEnvelopeCsvImport(YControl& owner, EnvelopeGraph& graph);

// The file window of those buttons, built and not yet shown: "Export a CSV file" in save mode,
// "Import a CSV file" in open mode with the "Replace existing points" check box (on).
class EnvelopeCsvWindow {
public:
    // The folder tree starts at rootPath ("" for the whole file system).
    EnvelopeCsvWindow(YControl& owner, FileWindowMode mode, const YString& rootPath = YString());
    ~EnvelopeCsvWindow();

    NamedStringLists types;  // before the window, which borrows them
    std::unique_ptr<YFileWindow> window;
    YCheckBox* replaceBox = nullptr;  // open mode only
};
