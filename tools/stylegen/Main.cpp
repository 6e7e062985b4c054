// stylegen: makes the style packages and the program's built-in style data from their sources.
//
//   stylegen render ART OUTPUT [WIDTH HEIGHT]    one image: a mask stream or a TGA image (as drawn)
//   stylegen package --definition XML --art FOLDER [--resource ID=FILE]... --output PACKAGE
//   stylegen embed --resource ID=FILE --output SOURCE.cpp
//   stylegen icons FOLDER SOURCE.cpp
//   stylegen cursors FOLDER SOURCE.cpp
//   stylegen pathicons FOLDER SOURCE.cpp
//
// Exit code 0 on success; otherwise 1 with the error on standard error.
#include "core/YException.h"
#include "io/BindCompressionStreams.h"
#include "text/YElement.h"
#include "tools/stylegen/ArtFormat.h"
#include "tools/stylegen/ImageStreams.h"
#include "tools/stylegen/PackageWriter.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace stylegen;

namespace {

// Has to be kept in step with the branches of Run, which decide what is really accepted.
constexpr const char* Usage =
    "usage: stylegen render ART OUTPUT [WIDTH HEIGHT]\n"
    "       stylegen package --definition XML --art FOLDER [--resource ID=FILE]... --output PACKAGE\n"
    "       stylegen embed --resource ID=FILE --output SOURCE.cpp\n"
    "       stylegen icons FOLDER SOURCE.cpp\n"
    "       stylegen cursors FOLDER SOURCE.cpp\n"
    "       stylegen pathicons FOLDER SOURCE.cpp\n";

// Callers rely on this not returning: ReadOptions reads args[i + 1] straight after its bounds
// check.
[[noreturn]] void UsageError()
{
    std::fputs(Usage, stderr);
    std::exit(2);
}

int32_t Size(const std::string& text)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // No digits at all leaves end at the start, and trailing text as in "32px" leaves it short of
    // the terminator. The range is checked while the value is still a long, before it is narrowed.
    if (end == text.c_str() || *end != '\0' || value < 1 || value > MaxOutputSide)
        Fail("\"" + text + "\" is not an output size");
    return int32_t(value);
}

NamedBytes Resource(const std::string& text)
{
    // The first equals sign splits the text, so "a=b=c" is the id "a" and the file "b=c". A path
    // may hold the sign, an id may not.
    const size_t equals = text.find('=');
    if (equals == 0 || equals == std::string::npos)
        Fail("\"" + text + "\" is not ID=FILE");
    return NamedBytes{text.substr(0, equals), ReadFileBytes(text.substr(equals + 1))};
}

// The options of package and embed.
struct Options {
    std::string definition, art, output;
    std::vector<NamedBytes> resources;
};

// Takes option and value pairs after the command word in args[0]. A repeated --resource adds to
// the list, while for the other options the last one wins. Resource files are read at once, so a
// bad path fails before any drawing starts.
Options ReadOptions(const std::vector<std::string>& args)
{
    Options options;
    for (size_t i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            UsageError();
        const std::string& value = args[i + 1];
        if (args[i] == "--definition")
            options.definition = value;
        else if (args[i] == "--art")
            options.art = value;
        else if (args[i] == "--output")
            options.output = value;
        else if (args[i] == "--resource")
            options.resources.push_back(Resource(value));
        else
            UsageError();
    }
    // Both commands need an output. The other options differ between them and are checked in Run.
    if (options.output.empty())
        UsageError();
    return options;
}

// Needs at least the command word in args, which main makes sure of. Each branch builds its whole
// result before WriteFileBytes is entered, so an error on the way leaves the old output untouched.
void Run(const std::vector<std::string>& args)
{
    const std::string& command = args[0];
    // The counts include the command word: 3 is the art and the output, 5 adds both sizes. A width
    // without a height falls through to the usage text.
    if (command == "render" && (args.size() == 3 || args.size() == 5)) {
        const ArtDocument document = ReadArtFile(args[1]);
        // The size is that of one frame, not of the whole strip.
        const int32_t width = args.size() == 5 ? Size(args[3]) : document.width;
        const int32_t height = args.size() == 5 ? Size(args[4]) : document.height;
        WriteFileBytes(args[2], RenderArtStream(document, width, height));
    } else if (command == "package") {
        Options options = ReadOptions(args);
        if (options.definition.empty() || options.art.empty())
            UsageError();
        YElement definition;
        LoadDefinition(options.definition, definition);
        std::vector<NamedBytes> resources = ArtResources(options.art);
        // The order of adding does not matter, since the package is ordered by id. An id that art
        // and options share is refused by BuildPackage.
        for (NamedBytes& resource : options.resources)
            resources.push_back(std::move(resource));
        WriteFileBytes(options.output, BuildPackage(definition, std::move(resources)));
    } else if (command == "embed") {
        const Options options = ReadOptions(args);
        // The option reader is shared with package, so the options that mean nothing here are
        // turned away explicitly.
        if (options.resources.size() != 1 || !options.definition.empty() || !options.art.empty())
            UsageError();
        WriteFileBytes(options.output, BlockSource(BuildEmbeddedLibrary(options.resources[0])));
    } else if (command == "icons" && args.size() == 3) {
        WriteFileBytes(args[2], IconTablesSource(args[1]));
    } else if (command == "cursors" && args.size() == 3) {
        WriteFileBytes(args[2], CursorTableSource(args[1]));
    } else if (command == "pathicons" && args.size() == 3) {
        WriteFileBytes(args[2], PathIconTableSource(args[1]));
    } else {
        UsageError();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        UsageError();
    // Must come before Run, whose package command stores its resources as zlib streams.
    BindCompressionStreams();
    try {
        // Skips the program name, so that args[0] is the command.
        Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const YException& error) {
        std::fprintf(stderr, "stylegen: %s\n", error.message.ToUTF8StdString().c_str());
        return 1;
    }
    return 0;
}
