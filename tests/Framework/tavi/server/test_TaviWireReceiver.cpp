#include "Framework/tavi/TaviLogger.h"
#include "Framework/tavi/server/TaviByteQueue.h"
#include "Framework/tavi/server/TaviWireFrameWriter.h"
#include "Framework/tavi/server/TaviWireReceiver.h"

#include "support/FuzzSeeds.h"
#include "support/TaviTestMessages.h"
#include "support/WirePeer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavi {
namespace impl {
namespace {
namespace receiver_test {

using Format = TaviWireHandshake::Format;
using Words = std::vector<uint64_t>;
using test::WirePeer;

constexpr char const kPing[] = R"({"jsonrpc":"2.0","id":5,"method":"instance_ping","params":{"instId":3}})";
constexpr char const kNote[] = R"({"jsonrpc":"2.0","method":"ec_event","params":{"instId":4,"esId":1}})";
constexpr char const kPrefix[] = "test.wire:Error:TaviTcpServer::handleIncomingMessagesFromClient(): ";
constexpr char const kInfo[] = "test.wire:Info:TaviTcpServer::handleIncomingMessagesFromClient(): ";

Words ping()
{
    return q0lyn::jsonWords(kPing);
}

Words note()
{
    return q0lyn::jsonWords(kNote);
}

std::string u64Frame(Words const& words)
{
    return WirePeer::u64JsonFrame(words);
}

std::string jsonFrame(std::string const& text)
{
    return WirePeer::taviJsonFrame(text);
}

std::string u64Head(uint32_t length)
{
    std::string head = "TaviU64Json:";
    head.append(reinterpret_cast<char const*>(&length), 4);
    return head;
}

std::string webSocketFrame(unsigned opcode, std::string const& payload, bool fin = true)
{
    std::string head;
    TaviWireFrameWriter::webSocketHead(opcode, payload.size(), head);
    if (!fin)
        head[0] = static_cast<char>(head[0] & 0x7F);
    return head + payload;
}

std::string wordBytes(Words const& words)
{
    return std::string(reinterpret_cast<char const*>(words.data()), words.size() * 8);
}

// Feeds bytes in the given pieces and collects what comes out.
struct Feeder : TaviWireReceiver::Handler
{
    explicit Feeder(Format format, q0lyn::TaviLogger* logger = nullptr) : receiver(logger)
    {
        receiver.setFormat(format);
    }
    void onMessage(uint64_t const* words, size_t count) override { messages.emplace_back(words, words + count); }
    void onPing() override { ++pings; }

    TaviWireReceiver::Result feed(std::string const& bytes, size_t piece = 0)
    {
        TaviWireReceiver::Result result = TaviWireReceiver::Continue;
        if (piece == 0)
            piece = bytes.size();
        for (size_t at = 0; at < bytes.size() && result == TaviWireReceiver::Continue; at += piece) {
            receiver.buffer().append(std::string_view(bytes).substr(at, piece));
            result = receiver.process(*this);
        }
        return result;
    }

    TaviWireReceiver receiver;
    std::vector<Words> messages;
    int pings = 0;
};

struct ReceiveCase
{
    char const* label;
    Format format;
    std::string bytes;
    std::vector<Words> messages;
    std::vector<std::string> log;  // the error lines, each after the prefix
    size_t left;                   // bytes still held
};

std::vector<ReceiveCase> receiveCases()
{
    const Words p = ping();
    const Words n = note();
    const std::string big = std::to_string(uint64_t(TaviWireReceiver::kImplausibleSize) + 1);
    return {
        {"U64JSON frame", Format::TaviU64Json, u64Frame(p), {p}, {}, 0},
        {"TaviJson frame", Format::TaviU64Json, jsonFrame(kPing), {p}, {}, 0},
        {"U64JSON frame on a TaviJson connection", Format::TaviJson, u64Frame(n), {n}, {}, 0},
        {"coalesced frames of both kinds",
         Format::TaviJson,
         jsonFrame(kNote) + u64Frame(p) + jsonFrame(kPing),
         {n, p, p},
         {},
         0},
        {"stray bytes before a frame",
         Format::TaviU64Json,
         "xyz" + jsonFrame(kPing),
         {p},
         {"Skipping 3 bytes of received garbage. Re-syncing.\n"},
         0},
        {"U64JSON frame without its LF, then a good one",
         Format::TaviU64Json,
         u64Frame(n).substr(0, u64Frame(n).size() - 1) + "X" + u64Frame(p),
         {p},
         {"TaviU64Json: Missing trailing LF after message.\n"},
         0},
        {"TaviJson frame without its LF",
         Format::TaviU64Json,
         "TaviJson:2:{}X" + jsonFrame(kPing),
         {p},
         {"TaviJson: Missing trailing LF after message.\n"},
         0},
        {"TaviJson length not a number",
         Format::TaviU64Json,
         "TaviJson:x1:{}\n" + jsonFrame(kPing),
         {p},
         {"Parse error in parsing length of TaviJson message.\n",
          "Skipping 6 bytes of received garbage. Re-syncing.\n"},
         0},
        {"TaviJson length above the limit",
         Format::TaviU64Json,
         "TaviJson:" + big + ":" + jsonFrame(kPing),
         {p},
         {"Received message of with implausible size (4293918721). Ignoring.\n",
          "Skipping 11 bytes of received garbage. Re-syncing.\n"},
         0},
        {"TaviJson length of thirty digits",
         Format::TaviU64Json,
         "TaviJson:" + std::string(30, '9') + ":" + jsonFrame(kPing),
         {p},
         {"Received message of with implausible size (18446744073709551615). Ignoring.\n",
          "Skipping 31 bytes of received garbage. Re-syncing.\n"},
         0},
        {"U64JSON length above the limit",
         Format::TaviU64Json,
         u64Head(0xFFFFFFF0u) + "rest" + u64Frame(p),
         {p},
         {"Received message of with implausible size (4294967280). Ignoring.\n",
          "Skipping 11 bytes of received garbage. Re-syncing.\n"},
         0},
        {"U64JSON length no whole number of words",
         Format::TaviU64Json,
         u64Head(12) + std::string(12, 'a') + "\n" + u64Frame(p),
         {p},
         {"TaviU64Json: Frame does not hold one whole message.\n"},
         0},
        {"JSON that does not parse",
         Format::TaviU64Json,
         jsonFrame("nope") + jsonFrame(kPing),
         {p},
         {"TaviJson: Error while parsing JSON:\nsyntax error at 'nope', expected JSON value\n"},
         0},
        {"TaviCbor frame is skipped",
         Format::TaviU64Json,
         "TaviCbor:4:abcd\n" + u64Frame(p),
         {p},
         {"Skipping 16 bytes of received garbage. Re-syncing.\n"},
         0},
        {"garbage without any head",
         Format::TaviU64Json,
         std::string(40, 'g'),
         {},
         {"Skipping 37 bytes of received garbage. Re-syncing.\n"},
         3},
        {"truncated frame waits", Format::TaviU64Json, u64Frame(p).substr(0, 30), {}, {}, 30},
        {"complete frame shorter than 20 bytes waits", Format::TaviU64Json, "TaviJson:2:{}\n", {}, {}, 14},
        {"HTTP request", Format::JsonRpcOverHttp, WirePeer::httpPost(kPing), {p}, {}, 0},
        {"HTTP requests coalesced after garbage",
         Format::JsonRpcOverHttp,
         "junk" + WirePeer::httpPost(kPing) + WirePeer::httpPost(kNote),
         {p, n},
         {"Skipping 4 bytes of received garbage. Re-syncing.\n"},
         0},
        {"HTTP response with comma in its length",
         Format::JsonRpcOverHttp,
         "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(std::string(kNote).size()) + ", 7\r\n\r\n" + kNote,
         {n},
         {},
         0},
        {"HTTP error reply",
         Format::JsonRpcOverHttp,
         "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\noops" + WirePeer::httpPost(kPing),
         {p},
         {"Receive HTTP error code 404 Not Found\nMessage: oops"},
         0},
        {"HTTP empty Content-Length is an empty body",
         Format::JsonRpcOverHttp,
         "POST / HTTP/1.1\r\nContent-Length:\r\n\r\n" + WirePeer::httpPost(kPing),
         {p},
         {"TaviJson: Error while parsing JSON:\nunexpected end of string or missing JSON value\n"},
         0},
        {"HTTP length above the limit",
         Format::JsonRpcOverHttp,
         "POST / HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n" + WirePeer::httpPost(kPing),
         {p},
         {"Received message of with implausible size (99999999999). Ignoring.\n",
          "Skipping 43 bytes of received garbage. Re-syncing.\n"},
         0},
        {"HTTP start line of two words",
         Format::JsonRpcOverHttp,
         "POST /\r\n\r\n" + WirePeer::httpPost(kPing),
         {p},
         {"Parse error in parsing HTTP header.\n", "Skipping 5 bytes of received garbage. Re-syncing.\n"},
         0},
        {"WebSocket binary and text messages",
         Format::WebSocketTaviU64Json,
         webSocketFrame(2, wordBytes(p)) + webSocketFrame(1, kNote),
         {p, n},
         {},
         0},
        {"WebSocket message in fragments",
         Format::WebSocketTaviJson,
         webSocketFrame(1, std::string(kPing).substr(0, 10), false) + webSocketFrame(0, std::string(kPing).substr(10)),
         {p},
         {},
         0},
    };
}

// The fuzz target's mode byte of each format.
uint8_t fuzzMode(Format format)
{
    switch (format) {
    case Format::TaviU64Json:
        return 1;
    case Format::TaviJson:
        return 2;
    case Format::JsonRpcOverHttp:
        return 3;
    case Format::WebSocketTaviU64Json:
        return 4;
    default:
        return 5;
    }
}

TEST(TaviWireReceiver, CutsFramesOfEveryFormat)
{
    int index = 0;
    for (ReceiveCase const& c : receiveCases()) {
        SCOPED_TRACE(c.label);
        test::writeFuzzSeed("table_TaviWireReceiver_" + std::to_string(index++), fuzzMode(c.format), c.bytes);
        q0lyn::TaviLogger logger("test.wire");
        Feeder feeder(c.format, &logger);
        testing::internal::CaptureStdout();
        EXPECT_EQ(TaviWireReceiver::Continue, feeder.feed(c.bytes));
        std::string expectedLog;
        for (std::string const& line : c.log)
            expectedLog += kPrefix + line;
        EXPECT_EQ(expectedLog, testing::internal::GetCapturedStdout());
        EXPECT_EQ(c.messages, feeder.messages);
        EXPECT_EQ(c.left, feeder.receiver.buffer().size());
    }
}

TEST(TaviWireReceiver, SplitFramesGiveTheSameMessagesAsWholeOnes)
{
    for (ReceiveCase const& c : receiveCases()) {
        if (c.left != 0)
            continue;
        // A frame after the case's bytes shows that the receiver is back in step.
        std::string trailer = u64Frame(note());
        if (c.format == Format::JsonRpcOverHttp)
            trailer = WirePeer::httpPost(kNote);
        else if (c.format == Format::WebSocketTaviU64Json || c.format == Format::WebSocketTaviJson)
            trailer = webSocketFrame(1, kNote);
        std::vector<Words> expected = c.messages;
        expected.push_back(note());
        for (size_t piece : {size_t(1), size_t(7), size_t(4096)}) {
            SCOPED_TRACE(std::string(c.label) + ", pieces of " + std::to_string(piece));
            Feeder feeder(c.format);
            EXPECT_EQ(TaviWireReceiver::Continue, feeder.feed(c.bytes + trailer, piece));
            EXPECT_EQ(expected, feeder.messages);
        }
    }
}

TEST(TaviWireReceiver, FrameLimitIsASetting)
{
    q0lyn::TaviLogger logger("test.wire");
    Feeder feeder(Format::TaviU64Json, &logger);
    feeder.receiver.setMaxFrameSize(80);
    const Words longer = q0lyn::jsonWords(R"({"jsonrpc":"2.0","id":5,"method":"instance_ping",)"
                                          R"("params":{"instId":3,"payload":"0123456789012345678901234567890"}})");
    ASSERT_GT(longer.size() * 8, 80u);
    ASSERT_LE(ping().size() * 8, 80u);
    testing::internal::CaptureStdout();
    feeder.feed(u64Frame(longer) + u64Frame(ping()));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(0u, log.find(std::string(kPrefix) + "Received message of with implausible size (" +
                           std::to_string(longer.size() * 8) + "). Ignoring.\n"));
    EXPECT_EQ(std::vector<Words>{ping()}, feeder.messages);
    feeder.receiver.setMaxFrameSize(~0ull);
    EXPECT_EQ(TaviWireReceiver::kImplausibleSize, feeder.receiver.getMaxFrameSize());
}

TEST(TaviWireReceiver, DeeplyNestedJsonIsRefusedAndTheStreamGoesOn)
{
    q0lyn::TaviLogger logger("test.wire");
    Feeder feeder(Format::TaviJson, &logger);
    testing::internal::CaptureStdout();
    feeder.feed(jsonFrame(std::string(100000, '[')) + jsonFrame(kPing));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(0u, log.find(std::string(kPrefix) + "TaviJson: Error while parsing JSON:\narrays and objects nested too "
                                                  "deeply at '"));
    EXPECT_LT(log.size(), 5000u) << "the peer's text is cut in the log";
    EXPECT_EQ(std::vector<Words>{ping()}, feeder.messages);
}

TEST(TaviWireReceiver, HttpBodyArrivingSlowlyIsAnnouncedOnce)
{
    q0lyn::TaviLogger logger("test.wire");
    Feeder feeder(Format::JsonRpcOverHttp, &logger);
    testing::internal::CaptureStdout();
    feeder.feed(WirePeer::httpPost(kPing), 1);
    EXPECT_EQ(std::string(kInfo) + "Waiting for full content.\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(std::vector<Words>{ping()}, feeder.messages);
}

TEST(TaviWireReceiver, EndlessHttpHeaderClosesTheConnection)
{
    q0lyn::TaviLogger logger("test.wire");
    Feeder feeder(Format::JsonRpcOverHttp, &logger);
    testing::internal::CaptureStdout();
    EXPECT_EQ(TaviWireReceiver::Close, feeder.feed("POST / HTTP/1.1\r\n" + std::string(70000, 'h'), 1000));
    EXPECT_EQ(std::string(kPrefix) + "HTTP header longer than 65536 bytes without its end. Closing connection.\n",
              testing::internal::GetCapturedStdout());
    EXPECT_EQ("", feeder.receiver.closeText());
}

TEST(TaviWireReceiver, WebSocketControlFramesAndProtocolErrors)
{
    struct Case
    {
        char const* label;
        std::string bytes;
        TaviWireReceiver::Result result;
        char const* closeText;
        char const* log;
    };
    const std::string words = wordBytes(ping());
    Case const cases[] = {
        {"close", webSocketFrame(8, "bye") + std::string(20, '\0'), TaviWireReceiver::Close,
         "1000 Client close requested", ""},
        {"continuation without start", webSocketFrame(0, words), TaviWireReceiver::Close,
         "1002 Unexpected continuation frame", "Received continuation frame without text/binary frame.\n"},
        {"text and binary mixed", webSocketFrame(1, "[1,", false) + webSocketFrame(2, words), TaviWireReceiver::Close,
         "1002 Mixed binary/text data", "Received combination of text and binary data from WebSockets socket.\n"},
        {"unknown opcode", webSocketFrame(3, words), TaviWireReceiver::Close, "1002 Unexpected frame type",
         "Received unexpected WebSockets frame type 3.\n"},
        {"announced size above the limit",
         std::string("\x82\x7f\x00\x00\x01\x00\x00\x00\x00\x00", 10) + std::string(20, 'x'), TaviWireReceiver::Close,
         "1009 Message too big",
         "Received WebSockets message of implausible size (1099511627776). Closing connection.\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        q0lyn::TaviLogger logger("test.wire");
        Feeder feeder(Format::WebSocketTaviU64Json, &logger);
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.result, feeder.feed(c.bytes));
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.log[0] == '\0' ? std::string() : kPrefix + std::string(c.log), log);
        EXPECT_EQ(c.closeText, feeder.receiver.closeText());
        EXPECT_TRUE(feeder.messages.empty());
    }
}

TEST(TaviWireReceiver, WebSocketPingIsReportedOnce)
{
    Feeder feeder(Format::WebSocketTaviU64Json);
    feeder.feed(webSocketFrame(9, "") + webSocketFrame(2, wordBytes(ping())));
    EXPECT_EQ(1, feeder.pings);
    EXPECT_EQ(std::vector<Words>{ping()}, feeder.messages);
}

TEST(TaviWireReceiver, HandshakeHeaderEndIsSearchedIncrementally)
{
    TaviWireReceiver receiver(nullptr);
    const std::string header = "CONNECT / TaviRpc/1.0\r\nSupported-Formats: TaviU64Json\r\n\r\n";
    size_t end = std::string::npos;
    for (char c : header + "Tavi") {
        receiver.buffer().append(&c, 1);
        if (end == std::string::npos)
            end = receiver.findHeaderEnd();
    }
    EXPECT_EQ(header.size() - 4, end);
    receiver.discardFront(end + 4);
    EXPECT_EQ("Tavi", receiver.buffer().view());
}

TEST(TaviWireFrameWriter, HeadsAndTailsOfEveryFormat)
{
    char head[16];
    TaviWireFrameWriter::u64JsonHead(head, 0x01020304);
    EXPECT_EQ(std::string("TaviU64Json:\x04\x03\x02\x01", 16), std::string(head, 16));
    std::string text;
    TaviWireFrameWriter::textHead(Format::TaviJson, false, 42, text);
    EXPECT_EQ("TaviJson:42:", text);
    TaviWireFrameWriter::textHead(Format::JsonRpcOverHttp, false, 42, text);
    EXPECT_EQ("POST / HTTP/1.1\r\nAccept: application/json-rpc\r\nContent-Type: application/json-rpc\r\n"
              "Content-Length: 42\r\n\r\n",
              text);
    TaviWireFrameWriter::textHead(Format::JsonRpcOverHttp, true, 42, text);
    EXPECT_EQ("HTTP/1.1 200 OK\r\nContent-Type: application/json-rpc\r\nContent-Length: 42\r\n\r\n", text);
    TaviWireFrameWriter::webSocketHead(2, 65536, text);
    EXPECT_EQ(std::string("\x82\x7f\x00\x00\x00\x00\x00\x01\x00\x00", 10), text);
    TaviWireFrameWriter::webSocketHead(1, 300, text);
    EXPECT_EQ(std::string("\x81\x7e\x01\x2c", 4), text);
    EXPECT_EQ("\n", TaviWireFrameWriter::tail(Format::TaviU64Json));
    EXPECT_EQ("\n", TaviWireFrameWriter::tail(Format::TaviJson));
    EXPECT_EQ("", TaviWireFrameWriter::tail(Format::JsonRpcOverHttp));
}

TEST(TaviByteQueue, ConsumingMovesNoBytes)
{
    TaviByteQueue queue;
    queue.append(std::string(1000, 'a') + "b");
    char const* before = queue.data();
    queue.consume(1000);
    // The rest stays where it was: consuming frame by frame costs no copy.
    EXPECT_EQ(before + 1000, queue.data());
    EXPECT_EQ("b", queue.view());
    // Appending moves the one byte left to the front instead of growing.
    queue.append(std::string(3000, 'c'));
    EXPECT_EQ(4001u - 1000u, queue.size());
    EXPECT_EQ('b', queue.view()[0]);
    EXPECT_EQ('c', queue.view()[3000]);
}

TEST(TaviByteQueue, HandingOnAnEmptyQueueCopiesNothing)
{
    TaviByteQueue from;
    TaviByteQueue to;
    from.append("abcdef");
    char const* bytes = from.data();
    from.moveTo(to);
    EXPECT_EQ(bytes, to.data());
    EXPECT_TRUE(from.empty());
    from.append("gh");
    from.moveTo(to);
    EXPECT_EQ("abcdefgh", to.view());
}

}  // namespace receiver_test
}  // namespace
}  // namespace impl
}  // namespace tavi
