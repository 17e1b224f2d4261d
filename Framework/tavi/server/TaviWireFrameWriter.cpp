#include "Framework/tavi/server/TaviWireFrameWriter.h"

#include "Framework/tavi/server/Messages.h"

#include <cstdio>
#include <cstring>

namespace tavi {
namespace impl {

void TaviWireFrameWriter::u64JsonHead(char (&head)[kU64JsonHeadSize], uint32_t byteCount)
{
    std::memcpy(head, "TaviU64Json:", 12);
    for (int i = 0; i < 4; ++i)
        head[12 + i] = static_cast<char>((byteCount >> (8 * i)) & 0xFF);
}

void TaviWireFrameWriter::textHead(Format format, bool response, uint64_t textLength, std::string& out)
{
    char number[64];
    out.clear();
    switch (format) {
    case TaviWireHandshake::JsonRpcOverHttp:
        out = response ? msg::kHttpResponseHead : msg::kHttpRequestHead;
        std::snprintf(number, sizeof number, msg::kHttpContentLengthFormat, static_cast<long long>(textLength));
        out += number;
        break;
    case TaviWireHandshake::WebSocketTaviU64Json:
    case TaviWireHandshake::WebSocketTaviJson:
        webSocketHead(1, textLength, out);
        break;
    default:
        std::snprintf(number, sizeof number, msg::kTaviJsonHeadFormat, static_cast<long long>(textLength));
        out = number;
        break;
    }
}

void TaviWireFrameWriter::webSocketHead(unsigned opcode, uint64_t payloadLength, std::string& out)
{
    out.clear();
    out += static_cast<char>(0x80 | (opcode & 0x0F));
    if (payloadLength <= 125) {
        out += static_cast<char>(payloadLength);
    } else if (payloadLength <= 0xFFFF) {
        out += static_cast<char>(126);
        out += static_cast<char>(payloadLength >> 8);
        out += static_cast<char>(payloadLength & 0xFF);
    } else {
        out += static_cast<char>(127);
        for (int shift = 56; shift >= 0; shift -= 8)
            out += static_cast<char>((payloadLength >> shift) & 0xFF);
    }
}

std::string_view TaviWireFrameWriter::tail(Format format)
{
    return format == TaviWireHandshake::TaviU64Json || format == TaviWireHandshake::TaviJson ? "\n"
                                                                                             : std::string_view();
}

}  // namespace impl
}  // namespace tavi
