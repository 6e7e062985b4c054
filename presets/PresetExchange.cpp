/*
 * Turns a preset into hex text for a form post and merges the presets of the answer into the
 * manager's tree. The manager's method asks the user, stamps and encodes the preset, posts it, and
 * then takes the preset file lock before the reply is merged and saved. The reply is handled line
 * by line: each line is decoded layer by layer, checked, and compared with the exchange folder's
 * timestamp, the state that links one exchange to the next. A bad line only adds to the error
 * text, while a failure outside the lines ends the exchange with an error box.
 */
#include "presets/PresetExchange.h"

#include <cstdlib>
#include <exception>
#include <string_view>

#include "core/Paths.h"
#include "core/Upward.h"
#include "core/Utf8.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "io/YHttpClient.h"
#include "io/YZlibStream.h"
#include "presets/PresetDialogs.h"
#include "presets/PresetErrorCodes.h"
#include "presets/PresetFileLock.h"
#include "presets/PresetTree.h"
#include "presets/YPresetManager.h"
#include "text/Base64.h"
#include "text/DateTimeParse.h"
#include "text/XmlEscape.h"
#include "text/YElement.h"

const YString ExchangeFolderName("ONLINE EXCHANGE");
const YString ExchangeScriptPath("/yonlinepresetexchangev11.php");

namespace {

// The timestamp belongs to the exchange folder; the other three are attributes of single presets.
const YKey TimestampKey("Timestamp");
const YKey FavouriteKey("Favourite");
const YKey EmailKey("EMail");
const YKey PresetIdKey("PresetID");

const YString NotOwnPresetMessage(
    "<l1>You need to select your own new preset to submit via the online preset exchange!</l1><p><p>The selected "
    "preset has already been submitted or hasn't been created by yourself. You cannot submit the same preset more "
    "than once. The success of the online preset exchange program depends on the community being able and willing "
    "to create and share good presets.");
const YString SubmitQuestion(
    "<l2>You are going to submit the selected preset {0} via the online preset exchange system. Please make sure "
    "the preset follows the rules:</l2><p><p>- The preset needs to be created by yourself. You must not use a "
    "commercial preset you have obtained from some 3rd party for example.<p><p>- The preset must not be a complete "
    "garbage. Please do not submit some random nonsense just to test the feature for example.<p><p>- Please name "
    "your preset well. There may be a pretty large number of presets for some plugins. It is therefore necessary "
    "to name them well enough. The names don't need to make sense for creative causes for example, but names such "
    "as 'my preset' or '123' are generally just wrong.<p><p><l2>Are you sure you want to proceed?");
const YString TooLargeMessage(
    "Sorry, your presets exceed the maximum size. Please do not include any audio or other huge data in your "
    "settings.");
const YString ReplyTooLargeMessage("The answer of the online preset exchange server is too large.");
const YString
    NoAnswerMessage("No answer from the online preset exchange server, please check your internet connection.");
// This heading and the next are joined with plain text and escaped as a whole before display, so
// they use line feeds where the other messages use markup.
const YString ServerErrorHeading("Online Preset Exchange server reported an error:\n\n");
const YString LineErrorsHeading("There have been errors:\n\n");
const YString FinishedWithPresets(
    "<l1>Preset download has successfully been finished.</l1><p><p>{0} new presets have been added to the folder "
    "ONLINE EXCHANGE. {1} presets have already been downloaded previously.");
const YString FinishedWithout(
    "<l1>Preset download has successfully been finished.</l1><p><p>No new presets are currently available in the "
    "online preset exchange database.");

PresetExchangeEmailSource& EmailSource()
{
    // Built at first use and shared by the bind function and the getter. Until something is bound
    // it holds an empty function, which the getter turns into an empty e-mail.
    static PresetExchangeEmailSource source;
    return source;
}

// "OK" in any ASCII case (the text comparison would also take accented letters for these).
bool IsAcceptLine(const YString& trimmed)
{
    return trimmed.Length() == 2 && (trimmed[0] == u'O' || trimmed[0] == u'o') &&
           (trimmed[1] == u'K' || trimmed[1] == u'k');
}

// A zlib stream's two header bytes: method 8, a window of at most 32 KiB, check bits.
bool LooksDeflated(const uint8_t* bytes, int64_t size)
{
    if (size < 2)
        return false;
    // For example 0x78 0xDA passes: the low four bits are 8, the high four are 7, and 0x78DA =
    // 30938 = 31 * 998. Plain XML fails at once, as '<' is 0x3C with low bits 12.
    return (bytes[0] & 0x0F) == 8 && (bytes[0] >> 4) <= 7 && ((bytes[0] << 8) | bytes[1]) % 31 == 0;
}

// Inflates at most MaximumExchangePresetSize bytes; false (out undefined) when the bytes are no
// valid zlib data, so the loader reports them.
bool InflateBounded(const YMemoryStream& in, YMemoryStream& out)
{
    YMemoryStream source(const_cast<uint8_t*>(in.GetData()), in.GetLength());
    YZlibStream inflater(&source, false, 100);
    uint8_t piece[65536];
    try {
        for (;;) {
            const int64_t got = inflater.Read(piece, sizeof piece);
            if (got <= 0)
                return true;
            // Checked before the write, so out never grows past the limit. Exactly 67108864 bytes
            // still pass.
            if (out.GetLength() + got > MaximumExchangePresetSize)
                throw YException(YString("Preset too large."), ErrorCodePresetTooLarge);
            out.Write(piece, got);
        }
    } catch (const YException& error) {
        // Both kinds of failure arrive as YException, so the code tells them apart. Only the size
        // limit may escape; with false the caller keeps the bytes as they are.
        if (error.code == ErrorCodePresetTooLarge)
            throw;
        return false;
    }
}

// The reply's lines as byte ranges: up to each line feed, the last one without.
template <class F>
void ForEachLine(const uint8_t* bytes, int64_t size, F&& visit)
{
    // "OK\nAB\n" gives the ranges (0, 2) and (3, 2), and no empty range after the last line feed.
    // A carriage return stays in its range, so visitors have to trim.
    int64_t start = 0;
    for (int64_t i = 0; i < size; ++i) {
        if (bytes[i] != '\n')
            continue;
        visit(start, i - start);
        start = i + 1;
    }
    if (start < size)
        visit(start, size - start);
}

YString LatinLine(const uint8_t* bytes, int64_t size)
{
    YString text = YString::FromLatin1(reinterpret_cast<const char*>(bytes), static_cast<int32_t>(size));
    text.Trim();
    return text;
}

// Characters up to code 32 at both ends: the byte range left.
void TrimRange(const uint8_t* bytes, int64_t& start, int64_t& length)
{
    // Works on the bytes in place, so a long hex line needs no string of its own. " AB\r" goes
    // from start 0, length 4 to start 1, length 2. The length is tested first, so a blank line
    // ends at length 0 without a read outside it.
    while (length > 0 && bytes[start] <= 32) {
        ++start;
        --length;
    }
    while (length > 0 && bytes[start + length - 1] <= 32)
        --length;
}

YDateTime LastExchange(const YElement& folder)
{
    // Stands for no earlier exchange: a date so early that presets with ordinary dates all count
    // as newer.
    const YDateTime never(0, 1, 1);
    const AttributeNode* stamp = folder.FindAttribute(TimestampKey);
    if (stamp == nullptr)
        return never;
    try {
        return ParseDateTime(stamp->value.ToText());
    } catch (const YException&) {
        // A timestamp that does not parse must not stop every later exchange: it counts as none.
        return never;
    }
}

// "OnlinePresetExchangeLog.txt" in the per-user data folder, written anew.
class ExchangeLogFile : public ExchangeLog {
public:
    explicit ExchangeLogFile(const YString& path) : file(path, YFileStream::OpenCreate) {}
    void PresetKept(int32_t lineIndex, const YElement& preset, const YString& hexLine) override
    {
        // ProcessExchangeReply calls this before it appends the preset. An exception let out here
        // would land in that line's error handling, and the preset would be lost over a failed log
        // write.
        try {
            const YString head = FormatText(YString("PRESET {0}, {1}, src = {2}"), lineIndex,
                                            preset.GetAttributeText(PresetIdKey), preset.GetAttributeText(EmailKey));
            WriteLine(head);
            WriteLine(hexLine);
            WriteLine(YString());
        } catch (const YException&) {
            // The log is for diagnosis only; the exchange goes on without the lines.
        }
    }

private:
    void WriteLine(const YString& text)
    {
        const std::string bytes = EncodeUTF8ToStdString(text) + "\r\n";
        file.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
    YFileStream file;
};

std::unique_ptr<ExchangeLog> OpenExchangeLog()
{
    const YString folder = GetPresetDataFolder(false);
    // The file works as a switch: only its presence counts, its content is not read. Without it
    // the null result means no logging.
    if (!YFile::FileExists(JoinPath(folder, YString("DEBUG.xml"))))
        return nullptr;
    try {
        return std::make_unique<ExchangeLogFile>(JoinPath(folder, YString("OnlinePresetExchangeLog.txt")));
    } catch (const YException&) {
        // Without the log the exchange runs as usual.
    } catch (const std::exception& error) {
        WriteToLog(FormatText(YString("SYSTEM EXCEPTION! {0}"), DecodeUTF8(std::string_view(error.what()))) +
                   YString(" (OnlinePresetExchange log open)"));
    }
    return nullptr;
}

// The post and its whole answer in memory.
void SendExchangeRequest(const YString& address, const AttributeArray& fields, YHttpClient& client)
{
    YString host;
    YString path;
    int16_t port = 443;
    SplitUrl(address, host, path, port);
    // A port above 32767 is negative in int16_t, so it is cast back before printing: 50000 is held
    // as -15536 and comes out as 50000 again. The usual 443 is left out of the host.
    if (port != 443)
        host = host + YString(":") + YString::FromInteger(static_cast<uint16_t>(port));
    // The HTTPS rule and the memory limit have to be in place before Perform runs the transfer.
    client.RestrictToHttps();
    client.SetMemoryLimit(MaximumExchangeReply, ReplyTooLargeMessage);
    client.PreparePost(host, path, &fields);
    if (!client.Perform(1))
        throw YException(NoAnswerMessage, HttpErrorCode);
}

}  // namespace

ExchangeLog::~ExchangeLog() = default;

void BindPresetExchangeAccountEmail(PresetExchangeEmailSource source)
{
    EmailSource() = std::move(source);
}

YString PresetExchangeAccountEmail()
{
    const PresetExchangeEmailSource& source = EmailSource();
    return source ? source() : YString();
}

YString DefaultExchangeAddress()
{
    YString server;
    const char* given = std::getenv("QUARRIO_PRESET_EXCHANGE_SERVER");
    // A variable that is set but empty counts as not set.
    if (given != nullptr && *given != '\0')
        server = DecodeUTF8(std::string_view(given));
    else
        server = GetWebServer();
    return YString("https://") + server + ExchangeScriptPath;
}

void WritePresetHexText(const YElement& preset, YString& text)
{
    YMemoryStream deflated;
    preset.WriteXML(deflated, XmlLayout::Deflated);
    // Writing leaves the stream at its end; without the rewind there would be nothing left to turn
    // into hex.
    deflated.Seek(0, YStream::FromStart);
    YStream::ReadAllHex(deflated, text, true);
}

void ReadPresetHexText(const YString& text, YElement& preset)
{
    // A character outside ASCII becomes bytes of 0x80 and above, which are no hex digits, so it is
    // rejected and cannot be narrowed into a valid one.
    const std::string ascii = EncodeUTF8ToStdString(text);
    ReadPresetHex(std::string_view(ascii), preset);
}

void ReadPresetHex(std::string_view hex, YElement& preset)
{
    YMemoryStream bytes;
    HexDecode(bytes, hex);
    // Every layer of deflate and base64 is unwrapped here within the size limit, so the loader
    // never expands a bomb; nesting deeper than a few layers is no preset file.
    for (int32_t layer = 0; layer < 8; ++layer) {
        // Fetched anew for each layer, because the end of the loop replaces the buffer. Deflated
        // XML takes one full round; in the second its '<' matches neither form and the loop ends.
        const uint8_t* data = bytes.GetData();
        const int64_t size = bytes.GetLength();
        YMemoryStream unwrapped;
        // A '$' marks base64 text that runs to the first line break: in "$AAAA\r\n" end stops at 5
        // and four characters are decoded. Decoding base64 only shrinks the data, so this branch
        // needs no size check.
        if (size > 0 && data[0] == '$') {
            int64_t end = 1;
            while (end < size && data[end] != '\r' && data[end] != '\n')
                ++end;
            Base64Decode(unwrapped, std::string_view(reinterpret_cast<const char*>(data) + 1, size_t(end - 1)), false);
        } else if (!LooksDeflated(data, size) || !InflateBounded(bytes, unwrapped)) {
            // Reached for plain or empty data and for bytes that only looked deflated. A partly
            // filled unwrapped is dropped here, and bytes is still untouched for the loader.
            break;
        }
        bytes.FreeBuffer();
        bytes.Write(unwrapped.GetData(), unwrapped.GetLength());
    }
    bytes.Seek(0, YStream::FromStart);
    preset.Load(bytes);
}

YElement& FindOrAddExchangeFolder(YElement& root)
{
    // Only direct children are searched and the first match wins; a folder of that name deeper in
    // the tree is not used.
    for (YElement* child = root.firstChild; child; child = child->nextSibling) {
        if (!IsPresetFolder(*child))
            continue;
        const AttributeNode* name = child->FindAttribute(FolderNameKey);
        if (name != nullptr && name->value.ToText() == ExchangeFolderName)
            return *child;
    }
    YElement* folder = root.AddChild(FolderElementName);
    folder->SetAttribute(FolderNameKey, YVariant(ExchangeFolderName));
    return *folder;
}

ExchangeReplyResult ProcessExchangeReply(YElement& root, const uint8_t* reply, int64_t size, const YDateTime& now,
                                         ExchangeLog* log)
{
    ExchangeReplyResult result;
    // The first line is judged on its own before the tree is touched, so a refused reply creates
    // no folder and moves no timestamp.
    int64_t firstEnd = 0;
    while (firstEnd < size && reply[firstEnd] != '\n')
        ++firstEnd;
    result.firstLine = LatinLine(reply, firstEnd);
    if (!IsAcceptLine(result.firstLine)) {
        // For "ERR\nfull" firstEnd is 3 and the rest is the 8 - 3 - 1 = 4 characters from offset
        // 4. A reply without a line feed leaves the rest empty.
        if (firstEnd < size)
            result.rest = YString::FromLatin1(reinterpret_cast<const char*>(reply + firstEnd + 1),
                                              static_cast<int32_t>(size - firstEnd - 1));
        return result;
    }
    result.accepted = true;
    YElement& folder = FindOrAddExchangeFolder(root);
    // Has to be read before the next line overwrites it; otherwise the presets would be compared
    // with the present moment and those submitted earlier would be skipped.
    const YDateTime last = LastExchange(folder);
    folder.SetAttribute(TimestampKey, YVariant(now.ToText()));

    ForEachLine(reply, size, [&](int64_t start, int64_t length) {
        TrimRange(reply, start, length);
        if (length == 0)
            return;
        // The walk starts again at the first line, so the "OK" is met here and passed over without
        // being counted. Testing the length first avoids making a string of every long line.
        if (length == 2 && IsAcceptLine(LatinLine(reply + start, length)))
            return;
        // Counted before anything can fail, so the index in the log is the line's place among all
        // preset lines, starting at 0.
        const int32_t index = result.lines++;
        try {
            if (length > MaximumPresetHexLength)
                throw YException(YString("Preset line too long."));
            const std::string_view line(reinterpret_cast<const char*>(reply + start), size_t(length));
            YElement preset;
            ReadPresetHex(line, preset);
            if (!IsPresetElement(preset) || preset.FindAttribute(PresetNameKey) == nullptr)
                throw YException(YString("The line holds no named preset."));
            const YDateTime submitted = ParseDateTime(preset.GetAttributeText(ExchangeIndexKey));
            // An equal time counts as already received: with a last exchange at 10:00:00, a preset
            // of 10:00:00 is skipped and one of 10:00:01 is added.
            if (submitted <= last) {
                ++result.already;
                return;
            }
            if (log != nullptr)
                log->PresetKept(index, preset, LatinLine(reply + start, length));
            YElement* copy = folder.AddChild(preset.name);
            // The decoded preset is local to this line, so the tree gets its own copy. The
            // favourite mark is then taken off, so that the sender's choice does not show up here.
            copy->Assign(preset);
            copy->RemoveAttribute(FavouriteKey);
            ++result.added;
        } catch (const YException& error) {
            // Caught inside the visit, so one bad line does not stop the lines after it.
            result.errors.Append(error.message);
            result.errors.Append(YString("\n"));
        }
    });
    return result;
}

// --- the whole exchange --------------------------------------------------------------------------

int32_t YPresetManager::OnlinePresetExchange(YElement* preset, YControl* commandWindow)
{
    StandardPresetDialogs dialogs(commandWindow);
    return OnlinePresetExchange(preset, dialogs);
}

int32_t YPresetManager::OnlinePresetExchange(YElement* preset, PresetDialogs& dialogs, const YDateTime* utcNow)
{
    if (preset != nullptr) {
        // The index marks a preset that has been through an exchange: submitting sets it below,
        // and a downloaded preset is only accepted with one.
        if (preset->FindAttribute(ExchangeIndexKey) != nullptr) {
            dialogs.ShowError(NotOwnPresetMessage);
            return 0;
        }
        // The question is markup, so a name with '<' or '&' has to be escaped before it is put in.
        if (!dialogs.AskQuestion(FormatText(SubmitQuestion, EscapeXmlText(preset->GetAttributeText(PresetNameKey)))))
            return 0;
    }
    YDateTime now;
    if (utcNow != nullptr)
        now = *utcNow;
    else
        now.SetNowUtc();
    // One moment serves for the preset's index, the form field and the folder's timestamp, so the
    // three agree.
    const YString stamp = now.ToText();
    double step = 0;
    const auto advance = [&] {
        // Held at 3, the maximum given to OpenProgress; the four calls below show 1, 2, 3 and 3.
        step = step < 3 ? step + 1 : 3;
        dialogs.SetProgress(step);
    };
    try {
        YString hex;
        if (preset != nullptr) {
            // These attributes must be set before the preset is encoded, or they would be missing
            // from what is sent.
            preset->SetAttribute(ExchangeIndexKey, YVariant(stamp));
            preset->SetAttribute(EmailKey, YVariant(PresetExchangeAccountEmail()));
            preset->SetAttribute(PresetIdKey, YVariant(typeName));
            WritePresetHexText(*preset, hex);
            if (hex.Length() > MaximumPresetHexLength)
                throw YException(TooLargeMessage);
        }
        dialogs.OpenProgress(YString("Performing online preset exchange"), 3);
        advance();
        AttributeArray fields;
        // Without a preset the same form is posted with an empty "preset" field, which makes the
        // exchange a pure download.
        fields.Add(YString("id"), YVariant(typeName));
        fields.Add(YString("cmd"), YVariant(YString("submit")));
        fields.Add(YString("preset"), YVariant(hex));
        hex.Clear();
        fields.Add(YString("timestamp"), YVariant(stamp));
        fields.Add(YString("email"), YVariant(PresetExchangeAccountEmail()));
        YHttpClient client;
        SendExchangeRequest(exchangeAddress, fields, client);
        const YMemoryStream* answer = client.GetMemoryResponse();

        // Taken only once the answer is here, so the lock is not held during the transfer. It
        // lasts to the end of the try block and so covers both the merge and the save.
        const auto lock = LockPresetFile();
        std::unique_ptr<ExchangeLog> log;
        ExchangeReplyResult result;
        const uint8_t* reply = answer->GetData();
        const int64_t length = answer->GetLength();
        // The log is opened only for an accepted reply, as the folder is.
        int64_t firstEnd = 0;
        while (firstEnd < length && reply[firstEnd] != '\n')
            ++firstEnd;
        // The log has to exist before the reply is processed, so the first line is tested here by
        // the same rule.
        if (IsAcceptLine(LatinLine(reply, firstEnd)))
            log = OpenExchangeLog();
        result = ProcessExchangeReply(tree, reply, length, now, log.get());
        if (!result.accepted) {
            dialogs.CloseProgress();
            dialogs.ShowError(EscapeXmlText(ServerErrorHeading + result.firstLine + YString("\n") + result.rest));
            return 0;
        }
        advance();
        log.reset();
        advance();
        if (result.added > 0 && IsBound())
            SavePresets();
        advance();
        dialogs.CloseProgress();
        // Failed lines do not undo the others. With five lines, one bad, three new and one old,
        // the error box comes first and then the summary of 3 added and 1 known.
        if (!result.errors.IsEmpty())
            dialogs.ShowInformation(EscapeXmlText(LineErrorsHeading + result.errors));
        if (result.added > 0)
            dialogs.ShowInformation(FormatText(FinishedWithPresets, result.added, result.already));
        else
            dialogs.ShowInformation(FinishedWithout);
        return result.added;
    } catch (const YException& error) {
        // A preset that is too long gets here before OpenProgress was called, so an implementation
        // of the dialogs has to accept a close with no progress open.
        dialogs.CloseProgress();
        dialogs.ShowError(EscapeXmlText(error.message));
        return 0;
    }
}
