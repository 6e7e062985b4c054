#include "controls/help/DocumentationFiles.h"

#include <cstdlib>

#include "core/FolderList.h"
#include "core/PathContainment.h"
#include "core/Paths.h"
#include "core/Utf8.h"
#include "core/YArray.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFormatter.h"

namespace {

bool IsNameCharacter(char16_t c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    if (c == ' ' || c == '.' || c == '-' || c == '_')
        return true;
    return c >= 0xC0 && c != 0xD7 && c != 0xF7;
}

// An entry of a folder listing that keeps whether the system found a link.
struct LinkAwareEntry : YFileFinder::Entry {
    bool isLink = false;
    bool TakeFindData(const YFileFinder::FindData& data) override
    {
        isLink = data.isLink;
        return Entry::TakeFindData(data);
    }
};

// Removes the files and links directly in the folder; real sub-folders stay.
void EmptyImagesFolder(const YString& images)
{
    YStringArray doomed;
    try {
        YFileFinder finder;
        finder.Open(images, {.folders = true, .files = true}, nullptr);
        LinkAwareEntry entry;
        while (finder.Next(entry)) {
            if (entry.isLink || !entry.isFolder)
                doomed.Add(JoinPath(images, entry.name));
        }
    } catch (const YException&) {
        return;  // an unreadable folder stays as it is: emptying is best effort
    }
    for (int32_t i = 0; i < doomed.GetCount(); ++i) {
        try {
            YFile::Delete(doomed[i]);
        } catch (const YException&) {
            // A picture that cannot be removed is overwritten or numbered around later.
        }
    }
}

// Whether the entry of that name in the folder is a symbolic link (false when it is missing).
bool IsLinkIn(const YString& folder, const YString& name)
{
    try {
        YFileFinder finder;
        finder.Open(folder, {.folders = true, .files = true}, nullptr);
        LinkAwareEntry entry;
        while (finder.Next(entry)) {
            if (entry.name == name)
                return entry.isLink;
        }
    } catch (const YException&) {
    }
    return false;
}

}  // namespace

YString MakeDocumentationName(const YString& text)
{
    YString name;
    for (int32_t i = 0; i < text.Length(); ++i)
        name += IsNameCharacter(text[i]) ? text[i] : char16_t('_');
    if (name.IsEmpty() || name == YString(".") || name == YString(".."))
        return "Documentation";
    return name;
}

YString RemoveCompanyName(const YString& text)
{
    YString result = text;
    result.Replace("Yostrel ", YString(), false);
    result.Trim();
    return result;
}

YString MakeDocumentationPageName(const YString& id, const YString& caption, bool topLevel)
{
    return RemoveCompanyName(!topLevel && !caption.IsEmpty() ? caption : id);
}

YString MakeDocumentationPdfName(const YString& id, int32_t docMode)
{
    return MakeDocumentationName(RemoveCompanyName(id)) + YString::FromLiteral(docMode == 2 ? "_intro.pdf" : ".pdf");
}

YString PrepareDocumentationFolder(const YString& root, const YString& name)
{
    YFile::CreatePath(root);
    const YString folder = JoinPath(root, MakeDocumentationName(name));
    if (!IsInsideFolder(root, folder))
        ThrowError("The documentation folder \"{0}\" does not lie inside \"{1}\".", folder, root);
    YFile::CreatePath(folder);
    // The check again, now that the folder exists: a link planted meanwhile is refused too.
    if (!IsInsideFolder(root, folder))
        ThrowError("The documentation folder \"{0}\" does not lie inside \"{1}\".", folder, root);

    const YString images = JoinPath(folder, "images");
    try {
        if (IsLinkIn(folder, "images") || YFile::FileExists(images))
            YFile::Delete(images);
        if (YFile::FolderExists(images))
            EmptyImagesFolder(images);
        else
            YFile::CreateFolder(images);
    } catch (const YException&) {
        // Pictures are saved later and report their own failures.
    }
    return folder;
}

YString GetDocumentationConverter()
{
    const char* value = std::getenv("QUARRIO_WKHTMLTOPDF");
    if (value == nullptr || *value == 0)
        return "/usr/bin/wkhtmltopdf";
    return DecodeUTF8(std::string_view(value));
}

void ConvertDocumentationToPdf(const YString& converter, const YString& htmlPath, const YString& pdfPath)
{
    const YString pageFolder = GetFolderPart(htmlPath);
    if (YFile::Exists(pdfPath))
        YFile::Delete(pdfPath);
    YStringArray arguments;
    for (const YString& argument : {YString("--zoom"), YString("2"), YString("--allow"), pageFolder, htmlPath, pdfPath})
        arguments.Add(argument);
    const int32_t exitCode = YFile::Execute(converter, &arguments, pageFolder, true);
    if (exitCode != 0 || !YFile::FileExists(pdfPath))
        ThrowError("Could not convert the documentation to PDF (exit code {0}).", exitCode);
}
