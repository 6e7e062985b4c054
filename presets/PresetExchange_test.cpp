/*
 * Runs the online preset exchange from end to end against an HTTPS server inside the test process.
 * The fixture points a preset manager at that server, a test sets the reply body, and the exchange
 * posts its request, reads the reply line by line and puts the presets it keeps into the ONLINE
 * EXCHANGE folder. The tests then compare what the recording dialogs showed, what the server
 * received, and what the tree or the saved file holds. Reply lines are built with the same hex
 * writer that the request uses, so both directions share one format.
 */
#include "presets/PresetExchange.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "io/YHttpClient.h"
#include "io/YZlibStream.h"
#include "presets/PresetDialogsTestHelpers.h"
#include "presets/PresetPacking.h"
#include "presets/PresetTestHelpers.h"
#include "presets/PresetTree.h"
#include "presets/YPresetManager.h"
#include "testsupport/HttpsTestServer.h"
#include "testsupport/TestCa.h"
#include "text/FrameworkRandom.h"
#include "text/XmlEscape.h"
#include "text/YElement.h"

using presettest::Attribute;
using presettest::FromXml;
using presettest::Outline;
using presettest::TwoSettings;
using presettest::Utf8;

namespace {

using presettest::RecordingDialogs;

// Expected when the reply is accepted but brings no preset line; the counting text of Added is for
// replies that bring some.
const char* const NoNewPresets =
    "<l1>Preset download has successfully been finished.</l1><p><p>No new presets are currently available in the "
    "online preset exchange database.";

// The first number counts presets added by this exchange, the second those the reply repeated from
// before: Added(1, 1) for one new preset and one old one.
std::string Added(int added, int already)
{
    return "<l1>Preset download has successfully been finished.</l1><p><p>" + std::to_string(added) +
           " new presets have been added to the folder ONLINE EXCHANGE. " + std::to_string(already) +
           " presets have already been downloaded previously.";
}

// The hex line of a preset given as XML text.
std::string HexOf(const std::string& xml)
{
    YElement preset;
    FromXml(preset, xml);
    YString hex;
    WritePresetHexText(preset, hex);
    return Utf8(hex);
}

// Texts from outside go into the styled messages escaped.
std::string Escaped(const char* text)
{
    return Utf8(EscapeXmlText(YString::FromLatin1(text)));
}

// Opened as binary so that CR LF pairs reach the comparison unchanged on every platform.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class PresetExchange : public presettest::PresetHomeTest {
protected:
    void SetUp() override
    {
        PresetHomeTest::SetUp();
        // Must come before the first request: the client has to find the test CA to accept the
        // certificate of the local server.
        setenv("QUARRIO_CA_FILE", testsupport::TestCa::Shared().CaFile().c_str(), 1);
        server = std::make_unique<testsupport::HttpsTestServer>();
        manager.SetTarget(&target, YString("ytest"), nullptr, YString());
        manager.exchangeAddress = Address(*server);
    }
    void TearDown() override
    {
        // The e-mail function is bound through a free function, not through the manager, so it
        // would outlive this fixture and reach the next test.
        BindPresetExchangeAccountEmail(nullptr);
        server.reset();
        PresetHomeTest::TearDown();
    }
    static YString Address(const testsupport::HttpsTestServer& at)
    {
        return YString("https://") + YString::FromLatin1(at.HostPort().c_str()) + ExchangeScriptPath;
    }
    // The path is written out here while Address uses ExchangeScriptPath, so the tests also notice
    // when that constant changes.
    void Reply(const std::string& body) { server->SetReply("/yonlinepresetexchangev11.php", body); }
    std::vector<testsupport::RecordedRequest> Posts() const
    {
        return server->RequestsFor("/yonlinepresetexchangev11.php");
    }
    // Adds the folder when it is missing, so a check through Folder() does not prove that the
    // exchange created it. Tests that need this proof look at the outline of the tree.
    YElement& Folder() { return FindOrAddExchangeFolder(manager.tree); }
    // Creates the preset through the manager and then looks it up by name among the top-level
    // children, as the tests need the element itself. Gives nullptr when no child has the name.
    YElement* MakePreset(const char* name)
    {
        manager.CreatePreset(nullptr, YString::FromLatin1(name), PresetNameIsPath::No, SaveFile::Yes);
        for (YElement* child = manager.tree.firstChild; child; child = child->nextSibling)
            if (child->GetAttributeText(PresetNameKey) == YString::FromLatin1(name))
                return child;
        return nullptr;
    }

    // Declared before the manager, which receives its address in SetUp, and therefore destroyed
    // after it.
    TwoSettings target;
    YPresetManager manager;
    RecordingDialogs dialogs;
    std::unique_ptr<testsupport::HttpsTestServer> server;
};

TEST_F(PresetExchange, TheRequestCarriesEveryFieldFormEncodedInOrder)
{
    // The plus sign and the umlaut are chosen for the form encoding: a bare plus would be read
    // back as a space, and the umlaut must go out as its two UTF-8 bytes.
    BindPresetExchangeAccountEmail([] { return YString(u"me+\u00e4@x.org"); });
    target.a = 5;
    YElement* preset = MakePreset("Lead & Pad");
    ASSERT_NE(preset, nullptr);
    Reply("OK\n");
    EXPECT_EQ(manager.OnlinePresetExchange(preset, dialogs), 0);
    ASSERT_EQ(dialogs.questions.size(), 1u);
    // The question is styled text, so the ampersand of the preset's name has to appear escaped.
    EXPECT_NE(dialogs.questions[0].find("submit the selected preset Lead &amp; Pad via"), std::string::npos);
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.errors[0];

    // The marks stay on the submitted preset; the body is built from them.
    const std::string stamp = Attribute(*preset, "ExchangeIndex");
    // Nineteen characters is the length of a full date and time, such as "2024-05-07 12:30:45".
    EXPECT_EQ(stamp.size(), 19u);
    EXPECT_EQ(Attribute(*preset, "EMail"), "me+\xc3\xa4@x.org");
    EXPECT_EQ(Attribute(*preset, "PresetID"), "ytest");
    YString hex;
    WritePresetHexText(*preset, hex);
    const auto posts = Posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].Method, "POST");
    // Builds the encoded stamp by hand: "2024-05-07 12:30:45" becomes
    // "2024%2D05%2D07%2012%3A30%3A45". The searches can restart from the beginning each time
    // because no replacement contains a dash or a colon.
    std::string timestamp = stamp;
    timestamp.replace(timestamp.find(' '), 1, "%20");
    for (char c : {'-', ':'})
        for (size_t at = timestamp.find(c); at != std::string::npos; at = timestamp.find(c))
            timestamp.replace(at, 1, c == '-' ? "%2D" : "%3A");
    EXPECT_EQ(posts[0].Body,
              "id=ytest&cmd=submit&preset=" + Utf8(hex) + "&timestamp=" + timestamp + "&email=me%2B%C3%A4%40x%2Eorg");
    // The folder takes the very stamp the preset was submitted with, which later exchanges compare
    // against.
    EXPECT_EQ(Attribute(Folder(), "Timestamp"), stamp);
    EXPECT_EQ(dialogs.progressText, "Performing online preset exchange");
    EXPECT_EQ(dialogs.progressMaximum, 3);
    EXPECT_EQ(dialogs.progress, (std::vector<double>{1, 2, 3, 3}));
    EXPECT_FALSE(dialogs.open);
}

TEST_F(PresetExchange, TheFirstLineDecidesWhetherTheServerAccepted)
{
    // Case and surrounding blanks of the first line do not matter, but an accented letter is not
    // taken for a plain one. The refusal texts fit the pattern first line, line break, rest, which
    // is why the empty reply ends in three line breaks and not two.
    const struct {
        const char* reply;
        bool accepted;
        const char* error;
    } cases[] = {
        {"ok", true, nullptr},
        {" OK \r\n", true, nullptr},
        {"\tOk\r\n\r\nOK\n", true, nullptr},
        {"Busy\nsecond line\nthird <line>", false,
         "Online Preset Exchange server reported an error:\n\nBusy\nsecond line\nthird <line>"},
        {"", false, "Online Preset Exchange server reported an error:\n\n\n"},
        {"\xf2k\n", false, "Online Preset Exchange server reported an error:\n\n\xf2k\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // Starts each case without the exchange folder. Only then does the empty outline after a
        // refusal show that the folder is added for accepted replies alone.
        manager.tree.Clear();
        InitPresetTree(manager.tree, YString("ytest"));
        RecordingDialogs seen;
        Reply(c.reply);
        EXPECT_EQ(manager.OnlinePresetExchange(nullptr, seen), 0);
        EXPECT_TRUE(seen.questions.empty());
        if (c.accepted) {
            EXPECT_TRUE(seen.errors.empty());
            EXPECT_EQ(seen.informations, std::vector<std::string>{NoNewPresets});
            EXPECT_EQ(Outline(manager.tree), "ONLINE EXCHANGE[]");
            EXPECT_EQ(Attribute(*manager.tree.firstChild, "Timestamp").size(), 19u);
        } else {
            // The server's text is shown in a styled message, so "<line>" must arrive there
            // escaped.
            EXPECT_EQ(seen.errors, std::vector<std::string>{Escaped(c.error)});
            EXPECT_TRUE(seen.informations.empty());
            EXPECT_EQ(Outline(manager.tree), "");
        }
        EXPECT_FALSE(seen.open);
    }
    // A download only sends an empty preset; nothing was saved, as nothing was added.
    const auto posts = Posts();
    // One request for each of the six cases, refused ones included.
    ASSERT_EQ(posts.size(), 6u);
    // The 34 characters end inside "&timestamp", so the ampersand right after "preset=" proves
    // that the field is empty.
    EXPECT_EQ(posts[0].Body.substr(0, 34), "id=ytest&cmd=submit&preset=&timest");
    EXPECT_FALSE(YFile::Exists(manager.GetPresetFilePath(false)));
}

TEST_F(PresetExchange, EachPresetLineFailsOnItsOwnAndFavouriteIsDropped)
{
    const std::string first = HexOf("<preset name='First' ExchangeIndex='2024-05-07 12:30:45' A='1' Favourite='1'/>");
    const std::string second = HexOf("<preset name='Second' ExchangeIndex='2024-05-08 10:00:00' B='2'/>");
    const std::string undated = HexOf("<preset name='Undated' ExchangeIndex='garbage'/>");
    const std::string folder = HexOf("<Directory Name='X'><preset name='In'/></Directory>");
    std::string lower = second;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // After the OK line come a valid preset, the same one with "ZZ" in place of two hex digits,
    // one with an unreadable date, an empty line, a folder instead of a preset, and a valid preset
    // in lower case between blanks. The three bad lines give one error each in this order, the
    // empty line gives none, and two presets remain.
    Reply("OK\r\n" + first + "\r\n" + first.substr(0, 10) + "ZZ" + first.substr(12) + "\n" + undated + "\n\n" + folder +
          "\n  " + lower + "  \n");
    EXPECT_EQ(manager.OnlinePresetExchange(nullptr, dialogs), 2);
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_EQ(dialogs.informations,
              (std::vector<std::string>{Escaped("There have been errors:\n\nInvalid character to be converted to a "
                                                "number.\nInvalid datetime format.\nThe line holds no named preset.\n"),
                                        Added(2, 0)}));
    // Saved: the file reloads with both presets, packed, "Favourite" gone.
    YPresetManager reloaded;
    // A second manager reads the file from disk, so the checks below see what was saved and not
    // the tree in memory.
    reloaded.SetTarget(&target, YString("ytest"), nullptr, YString());
    reloaded.LoadPresets();
    EXPECT_EQ(Outline(reloaded.tree), "ONLINE EXCHANGE[First,Second]");
    YElement* kept = reloaded.tree.firstChild->firstChild;
    // The attribute is looked for twice, on the packed element and again in its unpacked contents,
    // since it could survive in either place.
    EXPECT_EQ(kept->FindAttribute(YKey("Favourite")), nullptr);
    YElement plain;
    UnpackCompressedPreset(*kept, plain);
    EXPECT_EQ(Attribute(plain, "A"), "1");
    EXPECT_EQ(plain.FindAttribute(YKey("Favourite")), nullptr);
    EXPECT_EQ(Attribute(plain, "ExchangeIndex"), "2024-05-07 12:30:45");
}

TEST_F(PresetExchange, ARepeatedExchangeKeepsOnlyNewerPresets)
{
    // Both dates are far from the real clock, which stamps the folder here: 2020 lies before any
    // stamp this test can produce and 2999 after it.
    const std::string old = HexOf("<preset name='Old' ExchangeIndex='2020-01-01 00:00:00'/>");
    const std::string later = HexOf("<preset name='Later' ExchangeIndex='2999-01-01 00:00:00'/>");
    Reply("OK\n" + old + "\n");
    // The folder has no stamp yet, so even the preset of 2020 counts as new. This exchange then
    // sets the stamp, and the second one reports the same preset as already downloaded.
    EXPECT_EQ(manager.OnlinePresetExchange(nullptr, dialogs), 1);
    Reply("OK\n" + old + "\n" + later + "\n");
    EXPECT_EQ(manager.OnlinePresetExchange(nullptr, dialogs), 1);
    EXPECT_EQ(dialogs.informations, (std::vector<std::string>{Added(1, 0), Added(1, 1)}));
    EXPECT_EQ(Outline(manager.tree), "ONLINE EXCHANGE[Old,Later]");
}

TEST_F(PresetExchange, CancelEndsTheExchangeWithoutSaving)
{
    const std::string a = HexOf("<preset name='A' ExchangeIndex='2024-01-01 00:00:00'/>");
    Reply("OK\n" + a + "\n");
    // Both rounds use the same manager and server, so the checks after the loop see their sum: no
    // request from the first round and one from the second.
    for (int32_t point : {1, 3}) {
        SCOPED_TRACE(point);
        RecordingDialogs cancelling;
        cancelling.cancelAtProgress = point;
        EXPECT_EQ(manager.OnlinePresetExchange(nullptr, cancelling), 0);
        EXPECT_EQ(cancelling.errors, std::vector<std::string>{"Processing has been cancelled."});
        EXPECT_TRUE(cancelling.informations.empty());
        EXPECT_FALSE(cancelling.open);
    }
    // Cancelled before the request nothing was sent; after the reply its preset stays unsaved.
    EXPECT_EQ(Posts().size(), 1u);
    EXPECT_EQ(Outline(manager.tree), "ONLINE EXCHANGE[A]");
    EXPECT_FALSE(YFile::Exists(manager.GetPresetFilePath(false)));
}

TEST_F(PresetExchange, ATimestampThatDoesNotParseCountsAsNone)
{
    // Folder() creates the folder here, before any exchange has run, so that it can carry a stamp
    // nobody can parse.
    Folder().SetAttribute(YKey("Timestamp"), YVariant(YString("garbage")));
    const std::string a = HexOf("<preset name='A' ExchangeIndex='2000-01-01 00:00:00'/>");
    // With no usable stamp even a preset from the first second of 1980 is new. The reply also ends
    // without a line break, and its last line still counts.
    const std::string b = HexOf("<preset name='B' ExchangeIndex='1980-01-01 00:00:01'/>");
    Reply("OK\n" + a + "\n" + b);
    EXPECT_EQ(manager.OnlinePresetExchange(nullptr, dialogs), 2);
    EXPECT_EQ(Outline(manager.tree), "ONLINE EXCHANGE[A,B]");
    EXPECT_EQ(Attribute(Folder(), "Timestamp").size(), 19u);
    EXPECT_NE(Attribute(Folder(), "Timestamp"), "garbage");
}

TEST_F(PresetExchange, PresetsNotTheUsersOwnAreRefusedUnsent)
{
    Reply("OK\n");
    YElement* installed = MakePreset("Factory");
    // A numeric zero marks an installed preset, as opposed to one the user has made.
    installed->SetAttribute(ExchangeIndexKey, YVariant(int32_t(0)));
    EXPECT_EQ(manager.OnlinePresetExchange(installed, dialogs), 0);
    YElement* mine = MakePreset("Mine");
    // Queues a single "no" for the first question; the later submission goes through without
    // another queued answer.
    dialogs.answers = {false};
    EXPECT_EQ(manager.OnlinePresetExchange(mine, dialogs), 0);  // declined
    // Declining leaves no mark. A mark set before the question would make the next attempt fail as
    // not the user's own.
    EXPECT_EQ(mine->FindAttribute(ExchangeIndexKey), nullptr);
    EXPECT_EQ(manager.OnlinePresetExchange(mine, dialogs), 0);  // submitted
    // The submission before has stamped the preset, so the same test that stops the installed one
    // now stops this one.
    EXPECT_EQ(manager.OnlinePresetExchange(mine, dialogs), 0);  // a second time
    ASSERT_EQ(dialogs.errors.size(), 2u);
    EXPECT_EQ(dialogs.errors[0], dialogs.errors[1]);
    EXPECT_NE(dialogs.errors[0].find("You need to select your own new preset"), std::string::npos);
    // Only the declined and the submitted attempt got as far as the question; the two refusals
    // came before it.
    EXPECT_EQ(dialogs.questions.size(), 2u);
    EXPECT_EQ(Posts().size(), 1u);
}

// A preset whose hex text has exactly the length: random letters and digits in an attribute,
// their count found by the compressed size.
// Sized with the marks that the exchange at FixedNow sets.
const YDateTime FixedNow(2026, 3, 4, 5, 6, 7);

// Searches for the text length by trial, measuring the real hex output each time. The preset stays
// in the root without the exchange marks, and its "Data" is already the matching text when it is
// returned. Gives nullptr when no trial hits the length exactly, so callers must check.
YElement* PresetOfHexLength(YElement& root, int64_t length)
{
    YElement* preset = root.AddChild(YString("preset"));
    preset->SetAttribute(PresetNameKey, YVariant(YString("Huge")));
    // The marks are part of what is compressed, so they have to be present while measuring. The
    // e-mail is empty because these presets are sent with no e-mail function bound.
    const auto marked = [&] {
        preset->SetAttribute(ExchangeIndexKey, YVariant(FixedNow.ToText()));
        preset->SetAttribute(YKey("EMail"), YVariant(YString()));
        preset->SetAttribute(YKey("PresetID"), YVariant(YString("ytest")));
    };
    static const char symbols[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string pool(size_t(length), ' ');
    // The fixed start value gives the same letters on every run, so the search always takes the
    // same path. The unsigned multiplication may wrap.
    uint32_t state = 12345;
    for (char& c : pool) {
        state = state * 1664525u + 1013904223u;
        // The shift drops the lowest eight bits, which repeat after at most 256 steps in such a
        // generator and would give the compressor a pattern to use.
        c = symbols[(state >> 8) % 62];
    }
    const auto hexLength = [&](int64_t count) {
        preset->SetAttribute(YKey("Data"), YVariant(YString::FromLatin1(pool.data(), int32_t(count))));
        marked();
        YString hex;
        WritePresetHexText(*preset, hex);
        // Taken off again after measuring: a preset that already has an exchange index would be
        // refused as not the user's own.
        preset->RemoveAttribute(ExchangeIndexKey);
        preset->RemoveAttribute(YKey("EMail"));
        preset->RemoveAttribute(YKey("PresetID"));
        return int64_t(hex.Length());
    };
    // A random choice of 62 symbols carries just under 6 bits, or about 1.5 hex digits after
    // compression. For a length of 3000 the first try is 2000 characters, which give roughly 2980
    // digits.
    int64_t count = length * 2 / 3;
    for (int32_t round = 0; round < 6; ++round) {
        const int64_t got = hexLength(count);
        if (got == length)
            return preset;
        // Turns the missing digits into characters at the same rate: 300 digits short adds 200 +
        // 1. The extra one keeps the search moving when the division gives zero, as with a single
        // digit missing.
        count += (length - got) * 2 / 3 + (got < length ? 1 : -1);
    }
    // Close to the target the estimate can jump back and forth over it, so the rest is walked one
    // character at a time.
    for (int32_t step = 0; step < 64; ++step) {
        const int64_t got = hexLength(count);
        if (got == length)
            return preset;
        count += got < length ? 1 : -1;
    }
    return nullptr;
}

TEST_F(PresetExchange, HexTextOfTheLimitIsSentAndOneByteMoreIsRefused)
{
    Reply("OK\n");
    manager.LoadPresets();
    YElement* fits = PresetOfHexLength(manager.tree, MaximumPresetHexLength);
    ASSERT_NE(fits, nullptr);
    // Hex text has two digits for each byte, so the next possible length is two digits more.
    YElement* over = PresetOfHexLength(manager.tree, MaximumPresetHexLength + 2);
    ASSERT_NE(over, nullptr);
    // The fixed time matters: the presets were sized with exactly this stamp in them.
    EXPECT_EQ(manager.OnlinePresetExchange(over, dialogs, &FixedNow), 0);
    EXPECT_EQ(dialogs.errors, std::vector<std::string>{"Sorry, your presets exceed the maximum size. Please do not "
                                                       "include any audio or other huge data in your settings."});
    // The marks are set before the size is tested, so they remain on a preset refused for its
    // length.
    EXPECT_NE(over->FindAttribute(ExchangeIndexKey), nullptr);
    EXPECT_TRUE(Posts().empty());
    EXPECT_EQ(manager.OnlinePresetExchange(fits, dialogs, &FixedNow), 0);
    // Still the one error from before, so the second exchange has added none.
    ASSERT_EQ(dialogs.errors.size(), 1u) << dialogs.errors.back();
    const auto posts = Posts();
    ASSERT_EQ(posts.size(), 1u);
    // Skips the eight characters of "&preset=". Hex digits never contain an ampersand, so the next
    // one ends the field.
    const size_t start = posts[0].Body.find("&preset=") + 8;
    EXPECT_EQ(posts[0].Body.find('&', start) - start, size_t(MaximumPresetHexLength));
}

TEST_F(PresetExchange, TheDebugLogNotesEveryKeptPresetWithCrLf)
{
    // The log checked below is expected with this debug file in place before the exchange starts.
    temp.Write("share/Corvanta/DEBUG.xml", "<x/>");
    const std::string a = HexOf("<preset name='A' ExchangeIndex='2024-01-01 00:00:00' PresetID='ytest' EMail='a@b'/>");
    const std::string b = HexOf("<preset name='B' ExchangeIndex='2024-01-01 00:00:01'/>");
    // The line "XY" is no valid hex text. It appears neither in the log nor in its numbering:
    // preset 1 is the second line after the OK.
    Reply("OK\nXY\n" + a + "\r\n" + b + "\n");
    EXPECT_EQ(manager.OnlinePresetExchange(nullptr, dialogs), 2);
    // Missing attributes leave their places empty, as in "PRESET 2, , src = ". Line ends are CR LF
    // even for the preset whose reply line ended in a plain line feed.
    EXPECT_EQ(ReadBytes(UserFile("OnlinePresetExchangeLog.txt")),
              "PRESET 1, ytest, src = a@b\r\n" + a + "\r\n\r\nPRESET 2, , src = \r\n" + b + "\r\n\r\n");
}

TEST_F(PresetExchange, TransferFailuresAreShownWithTheClientsMessage)
{
    testsupport::HttpsTestServer::Options options;
    // This server's certificate comes from a CA that the client was not given, so the connection
    // fails before any reply.
    options.Certificate = testsupport::HttpsTestServer::Identity::OtherCa;
    testsupport::HttpsTestServer other(options);
    YHttpClient direct;
    // The same request is made directly first to learn the client's own message. The test then
    // does not depend on how the TLS library words it.
    direct.PreparePost(YString::FromLatin1(other.HostPort().c_str()), ExchangeScriptPath, nullptr);
    std::string expected;
    try {
        direct.Perform(1);
    } catch (const YException& error) {
        expected = Utf8(error.message);
    }
    // An empty text would mean that the direct request went through, and the comparison below
    // would test nothing.
    ASSERT_FALSE(expected.empty());
    manager.exchangeAddress = Address(other);
    EXPECT_EQ(manager.OnlinePresetExchange(nullptr, dialogs), 0);
    EXPECT_EQ(dialogs.errors, std::vector<std::string>{expected});
    EXPECT_FALSE(dialogs.open);
    EXPECT_EQ(Outline(manager.tree), "");

    // An answer beyond 64 MiB is not taken in.
    manager.exchangeAddress = Address(*server);
    // 70 MiB of reply, 6 MiB beyond the limit.
    Reply("OK\n" + std::string(size_t(70) << 20, 'A'));
    RecordingDialogs large;
    EXPECT_EQ(manager.OnlinePresetExchange(nullptr, large), 0);
    EXPECT_EQ(large.errors, std::vector<std::string>{"The answer of the online preset exchange server is too large."});
}

// Deflate twice: 100 MiB of XML in about a kilobyte.
std::string DeflateBombHex()
{
    // The inner scope ends the first stream before its output is read, and Finish writes out what
    // is still buffered. Deflate shrinks a long run of one letter by about a thousand times at
    // best, so the first pass still leaves around 100 KiB. That output is itself repetitive, which
    // is why a second pass gets it down to a few kilobytes of hex text at most.
    YMemoryStream once;
    {
        YZlibStream deflate(&once, true, 100);
        const std::string head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<preset name=\"Bomb\" "
                                 "ExchangeIndex=\"2030-01-01 00:00:00\" X=\"";
        deflate.Write(head.data(), int64_t(head.size()));
        const std::string chunk(1 << 20, 'a');
        for (int i = 0; i < 100; ++i)
            deflate.Write(chunk.data(), int64_t(chunk.size()));
        deflate.Write("\"/>", 3);
        deflate.Finish();
    }
    YMemoryStream twice;
    YZlibStream deflate(&twice, true, 100);
    deflate.Write(once.GetData(), once.GetLength());
    deflate.Finish();
    twice.Seek(0, YStream::FromStart);
    return Utf8(YStream::ReadAllHex(twice, true));
}

TEST_F(PresetExchange, OversizedLinesAndPresetsAreErrorsOfTheirLine)
{
    const std::string bomb = DeflateBombHex();
    // Shows that the line itself is short, so its refusal can only come from the size of its
    // unpacked contents.
    EXPECT_LT(bomb.size(), 4096u);
    const std::string good = HexOf("<preset name='Good' ExchangeIndex='2024-01-01 00:00:00'/>");
    // The valid preset stands both before and after the two refused lines, which shows that
    // reading goes on behind an error.
    const std::string reply =
        "OK\n" + good + "\n" + std::string(size_t(MaximumPresetHexLength) + 2, 'A') + "\n" + bomb + "\n" + good + "\n";
    YElement root;
    InitPresetTree(root, YString("ytest"));
    // Called directly on a tree, without server or manager, so that the current time can be given
    // and found again as the folder's stamp.
    const ExchangeReplyResult result = ProcessExchangeReply(root, reinterpret_cast<const uint8_t*>(reply.data()),
                                                            int64_t(reply.size()), YDateTime(2025, 1, 1), nullptr);
    EXPECT_TRUE(result.accepted);
    EXPECT_EQ(result.added, 2);
    // Counts the lines after the OK line, refused ones included: two added and two in error.
    EXPECT_EQ(result.lines, 4);
    EXPECT_EQ(Utf8(result.errors), "Preset line too long.\nPreset too large.\n");
    // An equal name does not make a preset a duplicate here: both copies are newer than the
    // missing stamp and both are kept.
    EXPECT_EQ(Outline(root), "ONLINE EXCHANGE[Good,Good]");
    EXPECT_EQ(Attribute(*root.firstChild, "Timestamp"), "2025-01-01 00:00:00");
}

}  // namespace
