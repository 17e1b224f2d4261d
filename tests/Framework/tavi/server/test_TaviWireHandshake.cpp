/*
 * Checks how the two ends of a connection agree on a message format, working on header texts
 * alone, without sockets. The server side reads a header, collects the offered formats as a bit
 * mask, picks one and produces a reply or a refusal; the client side builds its request and judges
 * the reply. Tables pair each header with its expected outcome, and separate tests cover the
 * parsing, the choice from the mask and the search for the end of the header. Expected replies are
 * compared in full, so a change of wording fails here.
 */
#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviLogger.h"
#include "Framework/tavi/server/TaviWireHandshake.h"

#include "support/FuzzSeeds.h"

#include <gtest/gtest.h>
#include <string>

namespace tavi {
namespace impl {
namespace {
namespace handshake_test {

using q0lyn::E_not_compatible;
using q0lyn::E_ok;
using Handshake = TaviWireHandshake;

// Lists all three formats whatever the client offered. It describes what the server supports, not
// what was chosen.
constexpr char const kOk[] = "TaviRpc/1.0 200 OK\r\nSupported-Formats: TaviU64Json, TaviJson, JsonRpcOverHttp\r\n\r\n";
constexpr char const kNoFormat[] = "TaviRpc/1.0 501 Not implemented (server does not support any of the formats "
                                   "supported by the client)\r\n\r\n";
constexpr char const kNotFound[] = "TaviRpc/1.0 404 Not found (please always specify '/' as path)\r\n\r\n";

// On refusal, format and removeHeader are not compared; the refused rows hold values just to fill
// the fields.
struct ServerCase
{
    char const* label;
    char const* header;  // the text before "\r\n\r\n"
    int32_t result;
    Handshake::Format format;  // when accepted
    char const* reply;
    bool removeHeader;
};

// Accepted rows differ in two ways. The reply is empty when JsonRpcOverHttp is chosen, so an HTTP
// client sees no foreign text. The header is removed after a CONNECT, but kept for a POST, where
// it belongs to the first message. Blanks around a format name and unknown names are skipped, as
// in " JsonRpcOverHttp ,Unknown".
ServerCase const kServerCases[] = {
    {"both Tavi formats", "CONNECT / TaviRpc/1.0\r\nSupported-Formats: TaviU64Json, TaviJson", E_ok,
     Handshake::TaviU64Json, kOk, true},
    {"TaviJson alone; the reply still lists all three", "CONNECT / TaviRpc/1.0\r\nSupported-Formats: TaviJson", E_ok,
     Handshake::TaviJson, kOk, true},
    {"TaviCbor stands for TaviU64Json", "CONNECT / TaviRpc/1.0\r\nSupported-Formats: TaviCbor", E_ok,
     Handshake::TaviU64Json, kOk, true},
    {"lines add up", "CONNECT / TaviRpc/1.0\r\nSupported-Formats: JsonRpcOverHttp\r\nSupported-Formats: TaviJson", E_ok,
     Handshake::TaviJson, kOk, true},
    {"HTTP framing alone: no reply", "CONNECT / TaviRpc/1.0\r\nSupported-Formats:  JsonRpcOverHttp ,Unknown", E_ok,
     Handshake::JsonRpcOverHttp, "", true},
    {"a POST is the first message", "POST / HTTP/1.1\r\nContent-Length: 2", E_ok, Handshake::JsonRpcOverHttp, "",
     false},
    {"tokens are case-sensitive", "CONNECT / TaviRpc/1.0\r\nSupported-Formats: taviu64json", E_not_compatible,
     Handshake::TaviU64Json, kNoFormat, true},
    {"the line name is case-sensitive", "CONNECT / TaviRpc/1.0\r\nsupported-formats: TaviU64Json", E_not_compatible,
     Handshake::TaviU64Json, kNoFormat, true},
    {"no formats", "CONNECT / TaviRpc/1.0", E_not_compatible, Handshake::TaviU64Json, kNoFormat, true},
    {"path other than /", "CONNECT /tavi TaviRpc/1.0\r\nSupported-Formats: TaviU64Json", E_not_compatible,
     Handshake::TaviU64Json, kNotFound, true},
    {"protocol version 2.0", "CONNECT / TaviRpc/2.0\r\nSupported-Formats: TaviU64Json", E_not_compatible,
     Handshake::TaviU64Json, "TaviRpc/1.0 505 TaviRpc version not supported\r\n\r\n", true},
    {"another protocol", "CONNECT / HTTP/1.1", E_not_compatible, Handshake::TaviU64Json,
     "TaviRpc/1.0 505 Only supporting TaviRpc protocol\r\n\r\n", true},
    {"method PUT", "PUT / HTTP/1.1", E_not_compatible, Handshake::TaviU64Json,
     "TaviRpc/1.0 405 Method Not Allowed (please specify CONNECT)\r\nAllow: CONNECT\r\n\r\n", true},
    {"a server's reply sent to the server", "TaviRpc/1.0 200 OK\r\nSupported-Formats: TaviU64Json", E_not_compatible,
     Handshake::TaviU64Json, "TaviRpc/1.0 405 Method Not Allowed (please specify CONNECT)\r\nAllow: CONNECT\r\n\r\n",
     true},
    {"GET with HTTP/1.0", "GET / HTTP/1.0", E_not_compatible, Handshake::TaviU64Json,
     "TaviRpc/1.0 400 HTTP version not supported\r\n\r\n", true},
    {"POST to another path", "POST /rpc HTTP/1.1", E_not_compatible, Handshake::TaviU64Json, kNotFound, true},
    {"empty header", "", E_not_compatible, Handshake::TaviU64Json,
     "TaviRpc/1.0 400 Bad Request (missing start-line)\r\n\r\n", true},
    {"start line of two words", "CONNECT /\r\nSupported-Formats: TaviU64Json", E_not_compatible, Handshake::TaviU64Json,
     "TaviRpc/1.0 400 Bad Request (invalid start-line)\r\n\r\n", true},
    {"garbage", "\x01\x02garbage", E_not_compatible, Handshake::TaviU64Json,
     "TaviRpc/1.0 400 Bad Request (invalid start-line)\r\n\r\n", true},
};

TEST(TaviWireHandshake, ServerAnswersEveryKindOfHeader)
{
    int index = 0;
    for (ServerCase const& c : kServerCases) {
        SCOPED_TRACE(c.label);
        // As a fuzz seed, with a TaviJson and an HTTP frame behind the header.
        test::writeFuzzSeed("table_TaviWireHandshake_" + std::to_string(index++), 0,
                            c.header + std::string("\r\n\r\nTaviJson:2:[]\nPOST / HTTP/1.1\r\n\r\n"));
        // TaviU64Json is preferred throughout, so a row that ends with another format shows the
        // fallback when the client did not offer the preferred one.
        const Handshake::ServerDecision d = Handshake::decideServer(c.header, Handshake::TaviU64Json, nullptr);
        EXPECT_EQ(c.result, d.result);
        EXPECT_EQ(c.reply, d.reply);
        if (c.result == E_ok) {
            EXPECT_EQ(c.format, d.format);
            EXPECT_EQ(c.removeHeader, d.removeHeader);
        }
    }
}

TEST(TaviWireHandshake, WebSocketUpgradeIsRefusedForWantOfSha1)
{
    q0lyn::TaviLogger logger("test.wire");
    testing::internal::CaptureStdout();
    // The line name "upgrade" and the value "WebSocket" are recognised in this spelling, as the
    // warning shows, while Supported-Formats has to match exactly.
    const Handshake::ServerDecision d =
        Handshake::decideServer("GET / HTTP/1.1\r\nupgrade: WebSocket\r\nSec-WebSocket-Key: dGhlIHNhbXBsZQ==\r\n"
                                "Sec-WebSocket-Protocol: TaviJson, TaviU64Json",
                                Handshake::TaviU64Json, &logger);
    EXPECT_EQ("test.wire:Warning:WebSockets connection requested but SHA-1 algorithm is not available\n",
              testing::internal::GetCapturedStdout());
    EXPECT_FALSE(Handshake::isSha1Available());
    EXPECT_EQ(E_not_compatible, d.result);
    EXPECT_EQ(kNoFormat, d.reply);
    // The formats named in Sec-WebSocket-Protocol are not counted when the upgrade cannot be
    // carried out. The mask stays 0, and the refusal is thus the ordinary one for a missing common
    // format.
    EXPECT_EQ(0u, d.formats);
}

TEST(TaviWireHandshake, UpgradeWithoutKeyOrUpgradeLineOffersNothing)
{
    // Each header lacks one of the two lines that make up an upgrade request: the first has no
    // key, the second no Upgrade line. The protocol line alone must not add a format.
    for (char const* header : {"GET / HTTP/1.1\r\nUpgrade: websocket\r\nSec-WebSocket-Protocol: TaviU64Json",
                               "GET / HTTP/1.1\r\nSec-WebSocket-Key: a\r\nSec-WebSocket-Protocol: TaviU64Json"}) {
        SCOPED_TRACE(header);
        Handshake::Header parsed;
        Handshake::readHeader(header, Handshake::TaviU64Json, nullptr, parsed);
        EXPECT_EQ(0u, parsed.formats);
    }
}

TEST(TaviWireHandshake, StartLineKeepsBlanksInItsThirdWord)
{
    Handshake::Header parsed;
    // The start line is split into three words at most. Blanks at both ends are dropped, and the
    // third word takes all that remains, including the blanks inside it.
    Handshake::readHeader(" CONNECT / TaviRpc/1.0 extra words \r\nSupported-Formats: TaviJson\r\n",
                          Handshake::TaviU64Json, nullptr, parsed);
    ASSERT_EQ(3u, parsed.startWords.size());
    EXPECT_EQ("TaviRpc/1.0 extra words", parsed.startWords[2]);
    // 0x04 is the bit of TaviJson, the one format offered.
    EXPECT_EQ(0x04u, parsed.formats);
    // Keeping the extra words in the third word matters: "TaviRpc/1.0 extra words" is not the
    // supported version, so the request is refused instead of passing with its tail ignored.
    EXPECT_EQ("TaviRpc/1.0 505 TaviRpc version not supported\r\n\r\n",
              Handshake::decideServer(" CONNECT / TaviRpc/1.0 extra words", Handshake::TaviU64Json, nullptr).reply);
}

struct ClientCase
{
    char const* label;
    char const* header;
    int32_t result;
    Handshake::Format format;
};

TEST(TaviWireHandshake, ClientAcceptsOnlyA200ReplyWithAFormat)
{
    // The last row has a start line of two words and is refused for it; "no formats" has a
    // complete start line but offers nothing to choose from.
    ClientCase const cases[] = {
        {"all formats", "TaviRpc/1.0 200 OK\r\nSupported-Formats: TaviU64Json, TaviJson, JsonRpcOverHttp", E_ok,
         Handshake::TaviU64Json},
        {"TaviJson only", "TaviRpc/1.0 200 OK\r\nSupported-Formats: TaviJson", E_ok, Handshake::TaviJson},
        {"no formats", "TaviRpc/1.0 200 OK", E_not_compatible, Handshake::TaviU64Json},
        {"refusal", "TaviRpc/1.0 404 Not found (please always specify '/' as path)", E_not_compatible,
         Handshake::TaviU64Json},
        {"WebSocket reply", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket", E_not_compatible,
         Handshake::TaviU64Json},
        {"too short", "TaviRpc/1.0 200", E_not_compatible, Handshake::TaviU64Json},
    };
    for (ClientCase const& c : cases) {
        SCOPED_TRACE(c.label);
        const Handshake::ClientDecision d = Handshake::decideClient(c.header, Handshake::TaviU64Json, nullptr);
        EXPECT_EQ(c.result, d.result);
        if (c.result == E_ok) {
            EXPECT_EQ(c.format, d.format);
        }
    }
}

TEST(TaviWireHandshake, ClientOffersItsPreferredFormatAndThoseAfterIt)
{
    // The offer runs from the preferred format onwards, so preferring TaviJson leaves out
    // TaviU64Json. JsonRpcOverHttp is not offered in either request.
    EXPECT_EQ("CONNECT / TaviRpc/1.0\r\nSupported-Formats: TaviU64Json, TaviJson\r\n\r\n",
              Handshake::connectRequest(Handshake::TaviU64Json));
    EXPECT_EQ("CONNECT / TaviRpc/1.0\r\nSupported-Formats: TaviJson\r\n\r\n",
              Handshake::connectRequest(Handshake::TaviJson));
}

TEST(TaviWireHandshake, FormatChoicePrefersThePreferredThenTheLowest)
{
    struct Case
    {
        // A bit mask: 0x01 is TaviU64Json, 0x04 TaviJson and 0x08 JsonRpcOverHttp, so 0x0D holds
        // all three.
        uint64_t formats;
        Handshake::Format preferred;
        int32_t result;
        Handshake::Format chosen;
    };
    // With 0x0C the preferred TaviU64Json is missing, and the lowest bit set, 0x04, gives
    // TaviJson. With 0x0D and JsonRpcOverHttp preferred, the preference wins over the lower bits.
    // 0x30 has bits set, but none of a known format, and fails just like 0x00.
    Case const cases[] = {
        {0x0D, Handshake::TaviU64Json, E_ok, Handshake::TaviU64Json},
        {0x0C, Handshake::TaviU64Json, E_ok, Handshake::TaviJson},
        {0x0D, Handshake::JsonRpcOverHttp, E_ok, Handshake::JsonRpcOverHttp},
        {0x08, Handshake::TaviU64Json, E_ok, Handshake::JsonRpcOverHttp},
        {0x00, Handshake::TaviU64Json, E_not_compatible, Handshake::TaviU64Json},
        {0x30, Handshake::TaviU64Json, E_not_compatible, Handshake::TaviU64Json},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.formats);
        Handshake::Format chosen = Handshake::TaviU64Json;
        EXPECT_EQ(c.result, Handshake::chooseFormat(c.preferred, c.formats, chosen, nullptr));
        if (c.result == E_ok) {
            EXPECT_EQ(c.chosen, chosen);
        }
    }
}

TEST(TaviWireHandshake, HeaderEndIsFoundAcrossTheBytesSearchedBefore)
{
    const std::string data = "CONNECT / TaviRpc/1.0\r\n\r\nTaviU64Json:";
    // The start line takes 21 bytes, so the end mark fills positions 21 to 24. The first 24 bytes
    // lack its last character, and nothing is found.
    EXPECT_EQ(std::string::npos, Handshake::findHeaderEnd(std::string_view(data).substr(0, 24), 0));
    // Searched up to 24 bytes before; the end straddles that point.
    EXPECT_EQ(21u, Handshake::findHeaderEnd(data, 24));
    // The result is the position where the end mark begins, which is also the header's length
    // without it. It must not depend on how far an earlier search came: starting from 24, the
    // search has to step back 3 bytes to see the whole mark.
    EXPECT_EQ(21u, Handshake::findHeaderEnd(data, 0));
}

}  // namespace handshake_test
}  // namespace
}  // namespace impl
}  // namespace tavi
