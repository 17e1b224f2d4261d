#include "Framework/tavi/server/TaviWireHandshake.h"

#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviLogger.h"
#include "Framework/tavi/TextUtils.h"
#include "Framework/tavi/WebSocketFrame.h"
#include "Framework/tavi/server/Messages.h"

namespace tavi {
namespace impl {

using q0lyn::E_not_compatible;
using q0lyn::E_ok;
using q0lyn::equalsIgnoreCase;
using q0lyn::splitString;
using q0lyn::startsWith;
using q0lyn::startsWithIgnoreCase;

namespace {

constexpr uint64_t bit(TaviWireHandshake::Format format)
{
    return uint64_t(1) << format;
}

void addSupportedFormats(std::string_view list, uint64_t& formats)
{
    for (std::string const& token : splitString(list, ',', 0, true, false)) {
        if (token == "TaviU64Json" || token == "TaviCbor")
            formats |= bit(TaviWireHandshake::TaviU64Json);
        else if (token == "TaviJson")
            formats |= bit(TaviWireHandshake::TaviJson);
        else if (token == "JsonRpcOverHttp")
            formats |= bit(TaviWireHandshake::JsonRpcOverHttp);
    }
}

void addWebSocketProtocols(std::string_view list, uint64_t& formats)
{
    for (std::string const& token : splitString(list, ',', 0, true, false)) {
        if (token == "TaviU64Json")
            formats |= bit(TaviWireHandshake::WebSocketTaviU64Json);
        else if (token == "TaviJson")
            formats |= bit(TaviWireHandshake::WebSocketTaviJson);
    }
}

}  // namespace

void TaviWireHandshake::readHeader(std::string_view text, Format preferred, q0lyn::TaviLogger* logger, Header& out)
{
    out = Header();
    out.lines = splitString(text, '\n', 0, true, false);
    if (out.lines.empty())
        return;
    out.startWords = splitString(out.lines[0], ' ', 2, true, false);
    if (out.startWords.empty())
        return;
    std::string const& method = out.startWords[0];
    if (method == "CONNECT" || method == "TaviRpc/1.0") {
        static constexpr std::string_view kSupported = "Supported-Formats:";
        for (size_t i = 1; i < out.lines.size(); ++i) {
            if (startsWith(out.lines[i], kSupported))
                addSupportedFormats(std::string_view(out.lines[i]).substr(kSupported.size()), out.formats);
        }
    } else if (method == "POST") {
        out.formats = bit(JsonRpcOverHttp);
    } else if (method == "GET" || method == "HTTP/1.1") {
        static constexpr std::string_view kKey = "Sec-WebSocket-Key: ";
        static constexpr std::string_view kAccept = "Sec-WebSocket-Accept: ";
        static constexpr std::string_view kProtocol = "Sec-WebSocket-Protocol:";
        bool upgrade = false;
        for (size_t i = 1; i < out.lines.size(); ++i) {
            std::string_view const line = out.lines[i];
            if (equalsIgnoreCase(line, "Upgrade: websocket"))
                upgrade = true;
            else if (startsWithIgnoreCase(line, kKey))
                out.webSocketKey = std::string(line.substr(kKey.size()));
            else if (startsWithIgnoreCase(line, kAccept))
                out.webSocketKey = std::string(line.substr(kAccept.size()));
            else if (startsWithIgnoreCase(line, kProtocol))
                addWebSocketProtocols(line.substr(kProtocol.size()), out.formats);
        }
        Format chosen = preferred;
        if (!upgrade || out.webSocketKey.empty() || chooseFormat(preferred, out.formats, chosen, logger) != E_ok)
            out.formats = 0;
    }
}

TaviWireHandshake::ServerDecision TaviWireHandshake::decideServer(std::string_view text, Format preferred,
                                                                  q0lyn::TaviLogger* logger)
{
    ServerDecision decision;
    decision.result = E_not_compatible;
    Header header;
    readHeader(text, preferred, logger, header);
    decision.formats = header.formats;
    std::vector<std::string> const& words = header.startWords;
    if (header.lines.empty()) {
        decision.reply = msg::kReplyMissingStartLine;
        return decision;
    }
    if (words.size() < 3) {
        decision.reply = msg::kReplyInvalidStartLine;
        return decision;
    }
    if (words[0] == "CONNECT") {
        if (words[1] != "/") {
            decision.reply = msg::kReplyNotFound;
            return decision;
        }
        if (!startsWith(words[2], "TaviRpc/")) {
            decision.reply = msg::kReplyOnlyTaviRpc;
            return decision;
        }
        if (words[2] != "TaviRpc/1.0") {
            decision.reply = msg::kReplyVersionNotSupported;
            return decision;
        }
    } else if (words[0] == "GET" || words[0] == "POST") {
        if (words[1] != "/") {
            decision.reply = msg::kReplyNotFound;
            return decision;
        }
        if (words[2] != "HTTP/1.1") {
            decision.reply = msg::kReplyHttpVersion;
            return decision;
        }
    } else {
        decision.reply = msg::kReplyMethodNotAllowed;
        return decision;
    }
    if (chooseFormat(preferred, header.formats, decision.format, logger) != E_ok) {
        decision.reply = msg::kReplyNoCommonFormat;
        return decision;
    }
    decision.result = E_ok;
    decision.removeHeader = words[0] != "POST";
    switch (decision.format) {
    case TaviU64Json:
    case TaviJson:
        decision.reply = msg::kReplyOk;
        break;
    case JsonRpcOverHttp:
        break;
    case WebSocketTaviU64Json:
    case WebSocketTaviJson:
        decision.webSocketAccept = computeWebSocketAccept(header.webSocketKey);
        decision.reply = msg::kReplySwitchingProtocols;
        decision.reply += decision.webSocketAccept;
        decision.reply += "\r\n";
        decision.reply +=
            decision.format == WebSocketTaviU64Json ? msg::kReplyProtocolU64Json : msg::kReplyProtocolJson;
        decision.reply += "\r\n";
        break;
    }
    return decision;
}

TaviWireHandshake::ClientDecision TaviWireHandshake::decideClient(std::string_view text, Format preferred,
                                                                  q0lyn::TaviLogger* logger)
{
    ClientDecision decision;
    decision.result = E_not_compatible;
    Header header;
    readHeader(text, preferred, logger, header);
    decision.formats = header.formats;
    if (header.startWords.size() < 3 || header.startWords[0] != "TaviRpc/1.0" || header.startWords[1] != "200")
        return decision;
    decision.result = chooseFormat(preferred, header.formats, decision.format, logger);
    return decision;
}

int32_t TaviWireHandshake::chooseFormat(Format preferred, uint64_t formats, Format& chosen, q0lyn::TaviLogger* logger)
{
    if ((formats & bit(preferred)) != 0) {
        chosen = preferred;
    } else if (formats == 0) {
        return E_not_compatible;
    } else {
        chosen = static_cast<Format>(__builtin_ctzll(formats));
    }
    if ((chosen == WebSocketTaviU64Json || chosen == WebSocketTaviJson) && !isSha1Available()) {
        if (logger != nullptr)
            logger->logWarning("%s\n", msg::kWebSocketWithoutSha1);
        return E_not_compatible;
    }
    return E_ok;
}

bool TaviWireHandshake::isSha1Available()
{
    return !sha1Digest("").empty();
}

std::string TaviWireHandshake::computeWebSocketAccept(std::string const& key)
{
    return base64Encode(sha1Digest(key + msg::kWebSocketGuid));
}

std::string TaviWireHandshake::connectRequest(Format preferred)
{
    static constexpr Format kOffered[] = {TaviU64Json, TaviJson};
    std::string request = msg::kConnectRequestHead;
    bool first = true;
    for (Format format : kOffered) {
        if (format < preferred)
            continue;
        if (!first)
            request += ", ";
        request += format == TaviU64Json ? "TaviU64Json" : "TaviJson";
        first = false;
    }
    return request + msg::kHeaderEnd;
}

size_t TaviWireHandshake::findHeaderEnd(std::string_view data, size_t from)
{
    // A match may straddle the bytes searched before.
    return data.find(msg::kHeaderEnd, from > 3 ? from - 3 : 0);
}

}  // namespace impl
}  // namespace tavi
