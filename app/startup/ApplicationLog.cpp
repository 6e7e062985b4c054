#include "app/startup/ApplicationLog.h"

#include <string>
#include <utility>

#include "app/catalog/QuarriosCatalog.h"
#include "core/Paths.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFile.h"

// Never destroyed: lines that static destructors write at process exit still find a stream
// (and its mutex) in place. The process's exit closes the file.
ApplicationLogStream& LogStream = *new ApplicationLogStream();

const YString FirstInstanceLogName("log.txt");
const YString SecondInstanceLogName("log.secondinstance.txt");

YString GetEarlierLogName(int32_t number)
{
    return YString("log.") + YString::FromInteger(number) + YString(".txt");
}

namespace {

constexpr int64_t LogRoomAhead = 64 * 1024;

YDateTime LocalTimeNow()
{
    YDateTime now;
    now.SetNow();
    return now;
}

// Earlier log 3 is dropped, 2 becomes 3, 1 becomes 2 and "log.txt" becomes 1. The first
// failure ends the rotation.
void RotateLogs(const YString& folder)
{
    try {
        for (int32_t n = 3; n >= 1; --n) {
            const YString target = JoinPath(folder, GetEarlierLogName(n));
            const YString source = JoinPath(folder, n == 1 ? FirstInstanceLogName : GetEarlierLogName(n - 1));
            if (!YFile::Exists(source))
                continue;
            if (YFile::Exists(target))
                YFile::Delete(target);
            YFile::Rename(source, target, false);
        }
    } catch (const YException&) {
        // The remaining renames are skipped; the log is opened all the same.
    }
}

}  // namespace

ApplicationLogStream::ApplicationLogStream() = default;

ApplicationLogStream::~ApplicationLogStream()
{
    std::lock_guard<std::mutex> guard(lock);
    ReleaseRoomAhead();
}

void ApplicationLogStream::Open(const YString& folder, bool secondInstance)
{
    std::lock_guard<std::mutex> guard(lock);
    ReleaseRoomAhead();
    file.Close();
    if (!secondInstance)
        RotateLogs(folder);
    path = JoinPath(folder, secondInstance ? SecondInstanceLogName : FirstInstanceLogName);
    try {
        if (YFile::Exists(path))
            YFile::Delete(path);
    } catch (const YException&) {
        // Opening below replaces the entry or reports why it cannot.
    }
    try {
        file.Open(path, YFileStream::OpenCreate);
        reservedEnd = 0;
        KeepRoomAhead();
    } catch (const YException&) {
        file.Close();
    }
}

void ApplicationLogStream::KeepRoomAhead()
{
    const int64_t at = file.GetPosition();
    if (at + LogRoomAhead / 2 > reservedEnd && file.ReserveSpace(LogRoomAhead))
        reservedEnd = at + LogRoomAhead;
}

// The room set aside past the end goes back to the disk when the log is done with: cutting the
// file at its end (where every write goes) frees the blocks beyond it.
void ApplicationLogStream::ReleaseRoomAhead()
{
    if (!file.IsOpen() || reservedEnd == 0)
        return;
    reservedEnd = 0;
    try {
        file.Truncate();
    } catch (const YException&) {
        // The log keeps a little more room than it needs; nothing is lost.
    }
}

void ApplicationLogStream::Close()
{
    std::lock_guard<std::mutex> guard(lock);
    ReleaseRoomAhead();
    file.Close();
}

void ApplicationLogStream::SetTimeSource(std::function<YDateTime()> source)
{
    std::lock_guard<std::mutex> guard(lock);
    timeSource = std::move(source);
}

YString ApplicationLogStream::GetPath()
{
    std::lock_guard<std::mutex> guard(lock);
    return path;
}

void ApplicationLogStream::WriteLocked(const std::string& bytes)
{
    if (file.IsOpen() && !bytes.empty()) {
        file.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        KeepRoomAhead();
    }
}

void ApplicationLogStream::WriteLine(const YString& message)
{
    std::lock_guard<std::mutex> guard(lock);
    if (!file.IsOpen())
        return;
    try {
        const YDateTime now = timeSource ? timeSource() : LocalTimeNow();
        std::string line = (now.ToText() + YString(" ") + message).ToUTF8StdString();
        line += "\r\n";
        WriteLocked(line);
        file.Flush();
    } catch (const YException& e) {
        try {
            file.Flush();
            WriteLocked((YString("Exception in WriteToLog! ") + e.message).ToUTF8StdString() + "\r\n");
            file.Flush();
        } catch (const YException&) {
            // The log cannot take even that; the caller goes on.
        }
    }
}

void ApplicationLogStream::Write(const void* bytes, int64_t count)
{
    std::lock_guard<std::mutex> guard(lock);
    if (file.IsOpen() && count > 0) {
        file.Write(bytes, count);
        KeepRoomAhead();
    }
}

void ApplicationLogStream::WriteText(const YString& text)
{
    const std::string bytes = text.ToUTF8StdString();
    std::lock_guard<std::mutex> guard(lock);
    WriteLocked(bytes);
}

void ApplicationLogStream::WriteTextLine(const YString& text, bool lineFeedOnly)
{
    std::string line = text.ToUTF8StdString();
    line += lineFeedOnly ? "\n" : "\r\n";
    std::lock_guard<std::mutex> guard(lock);
    WriteLocked(line);
}

void ApplicationLogStream::Flush()
{
    std::lock_guard<std::mutex> guard(lock);
    if (file.IsOpen())
        file.Flush();
}

bool ApplicationLogStream::IsOpen()
{
    std::lock_guard<std::mutex> guard(lock);
    return file.IsOpen();
}

void OpenApplicationLog(bool secondInstance)
{
    LogStream.Open(UserDataFolder, secondInstance);
}

void WriteLogHeader(int32_t gpuSwitch, bool nativeArm, bool elevated, int32_t argumentCount)
{
    WriteToLog(YString("Log start, GPU enabled: ") + YString::FromInteger(gpuSwitch) + YString("\n"));
    if (nativeArm)
        WriteToLog(YString("This is Windows on ARM CPU"));
    WriteToLog(YString("Running with administrator rights: ") + YString(elevated ? "1" : "0"));
    WriteToLog(YString("Argument count ") + YString::FromInteger(argumentCount));
}

void WriteToApplicationLog(const YString& text)
{
    LogStream.WriteLine(text);
}

void BindApplicationLog()
{
    BindLogSink(&WriteToApplicationLog);
}

void UnbindApplicationLog()
{
    BindLogSink(nullptr);
}
