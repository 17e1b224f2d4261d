#include "Framework/tavi/WebSocketFrame.h"

#include <utility>

namespace tavi {
namespace impl {

WebSocketFrame::WebSocketFrame(int32_t opcode_, std::string payload_) : opcode(opcode_), payload(std::move(payload_)) {}

WebSocketFrame::~WebSocketFrame()
{
    std::unique_ptr<WebSocketFrame> rest = std::move(next);
    while (rest) {
        rest = std::move(rest->next);
    }
}

std::unique_ptr<WebSocketFrame> parseFrame(std::string_view data, size_t& position)
{
    auto const byteAt = [&data](size_t i) { return static_cast<uint8_t>(data[i]); };
    if (data.size() < 2) {
        return nullptr;
    }
    auto frame = std::make_unique<WebSocketFrame>();
    const uint8_t b0 = byteAt(0);
    const uint8_t b1 = byteAt(1);
    frame->fin = (b0 >> 7) & 1;
    frame->rsv1 = (b0 >> 6) & 1;
    frame->rsv2 = (b0 >> 5) & 1;
    frame->rsv3 = (b0 >> 4) & 1;
    frame->opcode = b0 & 0x0F;
    frame->masked = (b1 >> 7) & 1;
    const uint8_t code = b1 & 0x7F;
    size_t pos = 2;
    uint64_t length = code;
    if (code == 126) {
        pos = 4;
        if (data.size() < pos) {
            return nullptr;
        }
        length = (uint64_t{byteAt(2)} << 8) | byteAt(3);
    } else if (code == 127) {
        pos = 10;
        if (data.size() < pos) {
            return nullptr;
        }
        length = 0;
        for (size_t i = 2; i < 10; ++i) {
            length = (length << 8) | byteAt(i);
        }
    }
    if (frame->masked) {
        if (data.size() - pos < 4) {
            return nullptr;
        }
        for (size_t i = 0; i < 4; ++i) {
            frame->maskingKey[i] = byteAt(pos + i);
        }
        pos += 4;
    }
    if (data.size() - pos < length) {
        return nullptr;
    }
    frame->payload.assign(data.data() + pos, static_cast<size_t>(length));
    if (frame->masked) {
        for (size_t i = 0; i < frame->payload.size(); ++i) {
            frame->payload[i] = static_cast<char>(frame->payload[i] ^ frame->maskingKey[i & 3]);
        }
    }
    position = pos + static_cast<size_t>(length);
    return frame;
}

std::unique_ptr<WebSocketFrame> parseMessage(std::string_view data, size_t& position)
{
    size_t used = 0;
    std::unique_ptr<WebSocketFrame> first = parseFrame(data, used);
    if (!first) {
        return nullptr;
    }
    WebSocketFrame* last = first.get();
    while (!last->fin) {
        size_t size = 0;
        std::unique_ptr<WebSocketFrame> following = parseFrame(data.substr(used), size);
        if (!following) {
            return nullptr;
        }
        used += size;
        last->next = std::move(following);
        last = last->next.get();
    }
    position += used;
    return first;
}

bool hasFinalFrame(WebSocketFrame const* frame)
{
    for (; frame != nullptr; frame = frame->next.get()) {
        if (frame->fin) {
            return true;
        }
    }
    return false;
}

std::string serialize(WebSocketFrame const& frame)
{
    std::string out;
    const uint64_t length = frame.payload.size();
    out.reserve(14 + frame.payload.size());
    out.push_back(static_cast<char>(((frame.fin & 1) << 7) | ((frame.rsv1 & 1) << 6) | ((frame.rsv2 & 1) << 5) |
                                    ((frame.rsv3 & 1) << 4) | (frame.opcode & 0x0F)));
    const uint8_t mask = frame.masked ? 0x80 : 0x00;
    if (length <= 125) {
        out.push_back(static_cast<char>(mask | length));
    } else if (length <= 65535) {
        out.push_back(static_cast<char>(mask | 126));
        out.push_back(static_cast<char>(length >> 8));
        out.push_back(static_cast<char>(length));
    } else {
        out.push_back(static_cast<char>(mask | 127));
        for (int shift = 56; shift >= 0; shift -= 8) {
            out.push_back(static_cast<char>(length >> shift));
        }
    }
    if (frame.masked) {
        out.append(reinterpret_cast<char const*>(frame.maskingKey), 4);
        for (size_t i = 0; i < frame.payload.size(); ++i) {
            out.push_back(static_cast<char>(frame.payload[i] ^ frame.maskingKey[i & 3]));
        }
    } else {
        out.append(frame.payload);
    }
    return out;
}

std::string base64Encode(std::string_view bytes)
{
    static char const alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    auto const at = [&bytes](size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[k])); };
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t group = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
        out.push_back(alphabet[(group >> 18) & 63]);
        out.push_back(alphabet[(group >> 12) & 63]);
        out.push_back(alphabet[(group >> 6) & 63]);
        out.push_back(alphabet[group & 63]);
    }
    const size_t rest = bytes.size() - i;
    if (rest == 1) {
        const uint32_t group = at(i) << 16;
        out.push_back(alphabet[(group >> 18) & 63]);
        out.push_back(alphabet[(group >> 12) & 63]);
        out.append("==");
    } else if (rest == 2) {
        const uint32_t group = (at(i) << 16) | (at(i + 1) << 8);
        out.push_back(alphabet[(group >> 18) & 63]);
        out.push_back(alphabet[(group >> 12) & 63]);
        out.push_back(alphabet[(group >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

std::string sha1Digest(std::string_view)
{
    return std::string();
}

}  // namespace impl
}  // namespace tavi
