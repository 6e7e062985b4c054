// Starting programs and opening addresses and documents.
//
// A program is started with an argument vector, never through a shell, so no argument is ever
// re-split or re-interpreted. Only web and mail addresses and existing documents or folders
// that are not programs go to the desktop's opener; anything else that cannot be started is
// an error, never a guess.

#include <cerrno>
#include <string>
#include <vector>

#include "core/PathCodec.h"
#include "core/Paths.h"
#include "core/YArray.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFormatter.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"

namespace {

// The system bytes of an argument (not a path: a '\\' in it stays as it is); false with EILSEQ when the text cannot name a file.
bool ToSystemBytes(const YString& text, std::string& bytes, int& error)
{
    if (PathToSystem(text, bytes)) {
        error = 0;
        return true;
    }
    error = EILSEQ;
    return false;
}

[[noreturn]] void ThrowCouldNotExecute(const YString& path, int error)
{
    YString message = FormatText(YString("Could not execute file \"{0}\"."), path);
    message.AppendChar(u' ');
    message.Append(GetSystemErrorText(error));
    throw YException(message, ErrorCodeGeneral);
}

bool StartsWithNoCase(const YString& text, const char* prefix)
{
    int32_t i = 0;
    for (; prefix[i]; ++i) {
        char16_t c = text.CharAt(i);
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != static_cast<char16_t>(prefix[i]))
            return false;
    }
    return true;
}

// The addresses that the opener may receive as they are.
bool IsOpenableAddress(const YString& path)
{
    return StartsWithNoCase(path, "http://") || StartsWithNoCase(path, "https://") || StartsWithNoCase(path, "mailto:");
}

void AppendPercentEncoded(std::string& out, const YString& text, bool keepAt)
{
    static const char digits[] = "0123456789ABCDEF";
    const std::string bytes = text.ToUTF8StdString();
    for (unsigned char c : bytes) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~' || (keepAt && c == '@');
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
}

}  // namespace

YString MakeMailtoAddress(const YString& address, const YString& subject)
{
    std::string text = "mailto:";
    AppendPercentEncoded(text, address, true);
    if (!subject.IsEmpty()) {
        text += "?subject=";
        AppendPercentEncoded(text, subject, false);
    }
    return YString::FromLatin1(text.c_str(), static_cast<int32_t>(text.size()));
}

int32_t YFile::Execute(const YString& path, const YStringArray* arguments, const YString& workingFolder, bool wait,
                       bool useShell)
{
    // useShell only ever widened what the system's shell would accept; the opener takes the
    // same addresses and documents either way, and programs always start directly.
    (void)useShell;
    std::string program, folder;
    int error = 0;
    if (path.IsEmpty())
        ThrowCouldNotExecute(path, ENOENT);
    if (!PathToSystemBytes(path, program, error))
        ThrowCouldNotExecute(path, error);
    if (!workingFolder.IsEmpty() && !PathToSystemBytes(workingFolder, folder, error))
        ThrowCouldNotExecute(path, error);

    int exitCode = 0;
    if (IsOpenableAddress(path)) {
        error = platform::RunOpener(program, folder, wait, exitCode);
        if (error != 0)
            ThrowCouldNotExecute(path, error);
        return wait ? exitCode : 0;
    }

    platform::ProcessStart start;
    start.program = program;
    start.workingFolder = folder;
    start.wait = wait;
    if (arguments) {
        for (const YString& argument : *arguments) {
            std::string bytes;
            if (!ToSystemBytes(argument, bytes, error))
                ThrowCouldNotExecute(path, error);
            start.arguments.push_back(std::move(bytes));
        }
    }
    const int startError = platform::StartProcess(start, exitCode);
    if (startError == 0)
        return wait ? exitCode : 0;

    // Not a program: an existing document or folder goes to the opener, by its full path.
    // A relative path counts from the working folder, as it would for the program.
    std::string target = program;
    if (target[0] != '/') {
        std::string base = folder;
        if (base.empty() || base[0] != '/') {
            std::string current;
            if (platform::GetCurrentFolder(current) != 0)
                ThrowCouldNotExecute(path, startError);
            base = base.empty() ? current : current + "/" + base;
        }
        if (base.back() != '/')
            base += '/';
        target = base + target;
    }
    int classifyError = 0;
    const platform::PathKind kind = platform::ClassifyPath(target, classifyError);
    if (kind != platform::PathKind::Document && kind != platform::PathKind::Folder)
        ThrowCouldNotExecute(path, startError);
    error = platform::RunOpener(target, folder, wait, exitCode);
    if (error != 0)
        ThrowCouldNotExecute(path, error);
    return wait ? exitCode : 0;
}

void YFile::ExecuteWWW(const YString& address)
{
    if (address.IsEmpty())
        return;
    try {
        // A bare host name ("www.example.com") is a web address as well.
        YString target = address;
        if (address.Find(YString("://")) < 0 && !StartsWithNoCase(address, "mailto:"))
            target = YString("https://") + address;
        Execute(target, nullptr, YString(), false);
    } catch (const YException&) {
    } catch (...) {
        ReportSystemException(YString("YFile::ExecuteWWW"));
    }
}

bool YFile::OpenDocument(const YString& path)
{
    std::string target;
    int error = 0;
    if (path.IsEmpty() || !PathToSystemBytes(NormalizePath(path), target, error))
        return false;
    int exitCode = 0;
    if (platform::RunOpenerFor(target, OpenDocumentWait, exitCode) != 0)
        return false;
    return exitCode == 0 || exitCode == platform::ChildStillRunning;
}

void YFile::ExecuteMail(const YString& address, const YString& subject)
{
    try {
        Execute(MakeMailtoAddress(address, subject), nullptr, YString(), false);
    } catch (const YException&) {
    } catch (...) {
        ReportSystemException(YString("YFile::ExecuteMail"));
    }
}

void YFile::ShowFolder(const YString& path)
{
    if (path.IsEmpty() || !FolderExists(path))
        return;
    try {
        // A whole path: a bare name would be looked up as a program on the search path.
        Execute(NormalizePath(path), nullptr, YString(), false);
    } catch (const YException&) {
        // Showing a folder is a convenience: without a file manager the user simply sees none,
        // as with ExecuteWWW.
    } catch (...) {
        ReportSystemException(YString("YFile::ShowFolder"));
    }
}

void YFile::SetCurrentFolder(const YString& folder)
{
    std::string bytes;
    int error = 0;
    if (PathToSystemBytes(folder, bytes, error))
        platform::SetCurrentFolder(bytes);
}

YString ToBackslashes(const YString& path)
{
    YString copy = path;
    copy.ReplaceChar(u'/', u'\\');
    return copy;
}
