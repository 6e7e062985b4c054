// ExpandPathMacros on an arbitrary macro table and text. The input is UTF-8 lines: the first is
// the text, each further line one macro "name=value" (a line without '=' is a name with no
// value, so the arrays may differ in length). An expansion either ends with no macro name left
// in the text and within the length bound, or throws the one message about endless macros.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/catalog/QuarriosCatalog.h"
#include "core/Utf8.h"
#include "core/YException.h"

namespace {

[[noreturn]] void Fail(const char* what, const YString& detail)
{
    std::fprintf(stderr, "fuzz_path_macros: %s (%s)\n", what, detail.ToUTF8StdString().c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t lineEnd = input.find('\n');
    const YString text = DecodeUTF8(input.substr(0, lineEnd));
    YStringArray names;
    YStringArray values;
    while (lineEnd != std::string_view::npos) {
        const size_t start = lineEnd + 1;
        lineEnd = input.find('\n', start);
        const std::string_view line =
            input.substr(start, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - start);
        const size_t equals = line.find('=');
        names.Add(DecodeUTF8(line.substr(0, equals)));
        if (equals != std::string_view::npos)
            values.Add(DecodeUTF8(line.substr(equals + 1)));
    }

    YString result;
    try {
        result = ExpandPathMacros(text, names, values);
    } catch (const YException& error) {
        const YString expected =
            YString("The path macros in \"") + text + YString("\" refer to each other without end.");
        if (error.code != 0 || !(error.message == expected))
            Fail("unexpected exception", error.message);
        return 0;
    }

    const int32_t paired = names.GetCount() < values.GetCount() ? names.GetCount() : values.GetCount();
    if (paired == 0) {
        if (!(result == text))
            Fail("an empty table changed the text", result);
        return 0;
    }
    if (result.Length() > MaxPathMacroLength && result.Length() > text.Length())
        Fail("the result grew beyond the bound", text);
    for (int32_t k = 0; k < paired; ++k)
        if (!names[k].IsEmpty() && result.FindNoCase(names[k], 0) >= 0)
            Fail("a macro name is left in the result", names[k]);
    return 0;
}
