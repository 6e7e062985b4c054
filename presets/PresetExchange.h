#pragma once
// The online preset exchange: one HTTPS form post submits at most one of the user's own presets
// and brings back the presets the server holds for the preset type; those newer than the last
// exchange are appended to the folder "ONLINE EXCHANGE" of the manager's tree.
// YPresetManager::OnlinePresetExchange runs the whole exchange with its boxes; the pieces below
// are its steps that tests and the fuzz target drive on their own.
//
//     YString hex;
//     WritePresetHexText(preset, hex);                  // deflated XML as upper-case hex digits
//     ExchangeReplyResult result = ProcessExchangeReply(tree, bytes, size, now, nullptr);
//
// Limits: the server's answer is held in memory up to MaximumExchangeReply bytes; a preset line
// above MaximumPresetHexLength characters and a preset that expands beyond
// MaximumExchangePresetSize bytes are errors of their line, as are a line that is no hex text,
// no element file or no named preset, and a preset whose "ExchangeIndex" is no date and time.

#include <cstdint>
#include <functional>
#include <string_view>

#include "core/YDateTime.h"
#include "core/YString.h"

class YElement;
class YStream;

inline constexpr int64_t MaximumPresetHexLength = 8388608;
inline constexpr int64_t MaximumExchangeReply = int64_t(64) << 20;
inline constexpr int64_t MaximumExchangePresetSize = int64_t(64) << 20;

extern const YString ExchangeFolderName;  // "ONLINE EXCHANGE"
extern const YString ExchangeScriptPath;  // "/yonlinepresetexchangev11.php"

// The account e-mail that a submission carries; empty until the application binds it.
using PresetExchangeEmailSource = std::function<YString()>;
void BindPresetExchangeAccountEmail(PresetExchangeEmailSource source);
YString PresetExchangeAccountEmail();

// "https://" + the web server setting (QUARRIO_PRESET_EXCHANGE_SERVER, "host[:port]", instead
// when set) + ExchangeScriptPath.
YString DefaultExchangeAddress();

// The element as XML with its declaration, deflated at the highest level, as hex text (two
// upper-case digits per byte). Replaces text.
void WritePresetHexText(const YElement& preset, YString& text);
// The other way: hex digits of either case (an odd last digit ignored) to one element. Throws
// YException for a character that is no hex digit, for a preset over the size limit and with the
// loader's errors.
void ReadPresetHexText(const YString& text, YElement& preset);
void ReadPresetHex(std::string_view hex, YElement& preset);

// The exchange folder directly under the root, made (appended) when missing.
YElement& FindOrAddExchangeFolder(YElement& root);

// Where the presets kept by an exchange are noted ("OnlinePresetExchangeLog.txt").
class ExchangeLog {
public:
    virtual ~ExchangeLog();
    virtual void PresetKept(int32_t lineIndex, const YElement& preset, const YString& hexLine) = 0;
};

struct ExchangeReplyResult {
    bool accepted = false;  // the first line, trimmed, was "OK" (any case)
    YString firstLine;      // trimmed
    YString rest;           // not accepted: the reply after the first line
    int32_t added = 0;      // presets appended to the exchange folder
    int32_t already = 0;    // presets not newer than the last exchange
    int32_t lines = 0;      // preset lines read, failed ones included
    YString errors;         // one message and a line feed per failed line
};

// Reads the reply. Not accepted: nothing changes. Accepted: the exchange folder's "Timestamp"
// becomes now (an earlier one that does not parse counts as none), and every preset line whose
// preset's "ExchangeIndex" is later than the earlier timestamp is appended, without "Favourite".
ExchangeReplyResult ProcessExchangeReply(YElement& root, const uint8_t* reply, int64_t size, const YDateTime& now,
                                         ExchangeLog* log);
