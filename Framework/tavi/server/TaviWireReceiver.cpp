#include "Framework/tavi/server/TaviWireReceiver.h"

#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviJsonTextParser.h"
#include "Framework/tavi/TaviLogger.h"
#include "Framework/tavi/TextUtils.h"
#include "Framework/tavi/WebSocketFrame.h"
#include "Framework/tavi/server/Messages.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

namespace tavi {
namespace impl {

namespace {

constexpr std::string_view kTaviJsonHead = "TaviJson:";
constexpr std::string_view kU64JsonHead = "TaviU64Json:";
constexpr std::string_view kTaviHead = "Tavi";
constexpr std::string_view kPostHead = "POST ";
constexpr std::string_view kHttpReplyHead = "HTTP/1.1 ";
constexpr std::string_view kContentLength = "Content-Length:";
// Bytes a receiver skips over an unusable frame head.
constexpr size_t kTaviSkip = 9;
constexpr size_t kHttpSkip = 5;
// More digits than this cannot name a plausible length.
constexpr size_t kMaxLengthDigits = 20;
// Log lines hold at most this many bytes of text from the peer.
constexpr size_t kMaxLogLine = 4096;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Decimal digits as a number, saturating at the largest value.
uint64_t saturatingDecimal(std::string_view digits)
{
    uint64_t value = 0;
    for (char c : digits) {
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10)
            return std::numeric_limits<uint64_t>::max();
        value = value * 10 + digit;
    }
    return value;
}

void vlog(q0lyn::TaviLogger* logger, bool error, char const* format, va_list args)
{
    char text[kMaxLogLine];
    int const length = std::vsnprintf(text, sizeof text, format, args);
    if (length >= static_cast<int>(sizeof text))
        std::strcpy(text + sizeof text - 5, "...\n");
    if (error)
        logger->logError("%s%s", msg::kReceivePrefix, text);
    else
        logger->logInfo("%s%s", msg::kReceivePrefix, text);
}

}  // namespace

// Takes a frame delivered in place out of the buffer once its handler has
// returned, also when the handler throws.
struct TaviWireReceiver::ConsumeOnReturn
{
    TaviWireReceiver& receiver;
    size_t count;
    ~ConsumeOnReturn() { receiver.consume(count); }
};

TaviWireReceiver::TaviWireReceiver(q0lyn::TaviLogger* logger) : logger_(logger) {}

void TaviWireReceiver::setMaxFrameSize(uint64_t bytes)
{
    maxFrameSize_ = std::min(bytes, kImplausibleSize);
}

void TaviWireReceiver::logError(char const* format, ...) const
{
    if (logger_ == nullptr)
        return;
    va_list args;
    va_start(args, format);
    vlog(logger_, true, format, args);
    va_end(args);
}

void TaviWireReceiver::logInfo(char const* format, ...) const
{
    if (logger_ == nullptr)
        return;
    va_list args;
    va_start(args, format);
    vlog(logger_, false, format, args);
    va_end(args);
}

void TaviWireReceiver::bytesChanged()
{
    headerSearched_ = 0;
    httpFrameSize_ = 0;
    waitingLogged_ = false;
    webSocketScanned_ = 0;
    webSocketPayload_ = 0;
}

void TaviWireReceiver::discardFront(size_t count)
{
    consume(count);
}

void TaviWireReceiver::consume(size_t count)
{
    buffer_.consume(count);
    // No header end lies before the bytes searched, wherever the front is
    // now: a header following within them is not searched again.
    const size_t searched = headerSearched_ > count ? headerSearched_ - count : 0;
    bytesChanged();
    headerSearched_ = searched;
}

size_t TaviWireReceiver::findHeaderEnd()
{
    std::string_view const data = buffer_.view();
    const size_t end = TaviWireHandshake::findHeaderEnd(data, headerSearched_);
    headerSearched_ = end == std::string_view::npos ? data.size() : end;
    return end;
}

TaviWireReceiver::Result TaviWireReceiver::process(Handler& handler)
{
    closeText_.clear();
    while (buffer_.size() >= kMinHeldBytes && !handler.isHoldingBack()) {
        if (verbose_ > 2 && logger_ != nullptr) {
            const std::string escaped = q0lyn::jsonEscapeString(buffer_.view(), false);
            logger_->logInfo(msg::kAdapterReceiveData, escaped.c_str());
        }
        Step step;
        switch (format_) {
        case TaviWireHandshake::JsonRpcOverHttp:
            step = stepHttp(handler);
            break;
        case TaviWireHandshake::WebSocketTaviU64Json:
        case TaviWireHandshake::WebSocketTaviJson:
            step = stepWebSocket(handler);
            break;
        default:
            step = stepTavi(handler);
            break;
        }
        if (step == Stop)
            return Close;
        if (step == NeedMore)
            break;
    }
    return Continue;
}

void TaviWireReceiver::skipGarbage(std::string_view data, std::string_view headA, std::string_view headB, size_t keep)
{
    // The second head is looked for only before the first one found, so that
    // the bytes searched are about the bytes skipped.
    const size_t a = data.find(headA, 1);
    const size_t searched = a == std::string_view::npos ? data.size() : std::min(data.size(), a + headB.size());
    size_t skip = std::min(a, data.substr(0, searched).find(headB, 1));
    if (skip == std::string_view::npos)
        skip = data.size() - keep;
    logError(msg::kReceiveGarbage, static_cast<int>(std::min<size_t>(skip, INT32_MAX)));
    consume(skip);
}

TaviWireReceiver::Step TaviWireReceiver::stepTavi(Handler& handler)
{
    std::string_view const data = buffer_.view();
    if (q0lyn::startsWith(data, kTaviJsonHead)) {
        size_t pos = kTaviJsonHead.size();
        while (pos < data.size() && isDigit(data[pos]) && pos - kTaviJsonHead.size() <= kMaxLengthDigits)
            ++pos;
        const size_t digits = pos - kTaviJsonHead.size();
        const uint64_t length = saturatingDecimal(data.substr(kTaviJsonHead.size(), digits));
        if (digits > kMaxLengthDigits || length > maxFrameSize_) {
            logError(msg::kReceiveImplausibleSize, static_cast<unsigned long long>(length));
            consume(kTaviSkip);
            return Progress;
        }
        if (pos == data.size())
            return NeedMore;
        if (digits == 0 || data[pos] != ':') {
            logError("%s", msg::kReceiveJsonLengthError);
            consume(kTaviSkip);
            return Progress;
        }
        const size_t total = pos + 1 + static_cast<size_t>(length) + 1;
        if (data.size() < total)
            return NeedMore;
        if (data[total - 1] != '\n') {
            logError("%s", msg::kReceiveJsonMissingLf);
            consume(total);
            return Progress;
        }
        text_.assign(data.substr(pos + 1, static_cast<size_t>(length)));
        consume(total);
        deliverJson(handler, text_);
        return Progress;
    }
    if (q0lyn::startsWith(data, kU64JsonHead)) {
        if (data.size() < 16)
            return NeedMore;
        uint32_t length = 0;
        for (int i = 3; i >= 0; --i)
            length = (length << 8) | static_cast<uint8_t>(data[12 + i]);
        if (length > maxFrameSize_) {
            logError(msg::kReceiveImplausibleSize, static_cast<unsigned long long>(length));
            consume(kTaviSkip);
            return Progress;
        }
        const size_t total = size_t(length) + 17;
        if (data.size() < total)
            return NeedMore;
        if (data[16 + length] != '\n') {
            logError("%s", msg::kReceiveU64JsonMissingLf);
            consume(total);
            return Progress;
        }
        if (length == 0 || length % 8 != 0) {
            logError("%s", msg::kReceiveU64JsonBadLength);
            consume(total);
            return Progress;
        }
        char const* content = data.data() + 16;
        if (reinterpret_cast<uintptr_t>(content) % alignof(uint64_t) == 0) {
            // Aligned where it lies: delivered in place, without a copy.
            ConsumeOnReturn consumed{*this, total};
            handler.onMessage(reinterpret_cast<uint64_t const*>(content), length / 8);
            return Progress;
        }
        copyWords(content, length / 8);
        consume(total);
        handler.onMessage(words_.data(), words_.size());
        return Progress;
    }
    // Unknown heads, "TaviCbor:" among them, are garbage: skip to the next "Tavi".
    skipGarbage(data, kTaviHead, kTaviHead, 3);
    return Progress;
}

TaviWireReceiver::Step TaviWireReceiver::stepHttp(Handler& handler)
{
    std::string_view const data = buffer_.view();
    if (!q0lyn::startsWith(data, kPostHead) && !q0lyn::startsWith(data, kHttpReplyHead)) {
        skipGarbage(data, kPostHead, kHttpReplyHead, 8);
        return Progress;
    }
    if (httpFrameSize_ == 0) {
        const size_t headerEnd = findHeaderEnd();
        if (headerEnd == std::string_view::npos) {
            if (data.size() <= TaviWireHandshake::kMaxHeaderSize)
                return NeedMore;
            logError(msg::kReceiveHeaderTooLong, static_cast<unsigned long long>(TaviWireHandshake::kMaxHeaderSize));
            return Stop;
        }
        // The start line alone decides whether the header is read at all, so
        // that a header refused here costs no more than its start line.
        const std::string startLine = q0lyn::trim(data.substr(0, std::min(headerEnd, data.find('\n'))));
        if (q0lyn::splitString(startLine, ' ', 2, true, false).size() < 3) {
            logError("%s", msg::kReceiveHttpHeaderError);
            consume(kHttpSkip);
            return Progress;
        }
        TaviWireHandshake::Header header;
        TaviWireHandshake::readHeader(data.substr(0, headerEnd), TaviWireHandshake::JsonRpcOverHttp, nullptr, header);
        uint64_t length = 0;
        for (size_t i = 1; i < header.lines.size(); ++i) {
            if (!q0lyn::startsWith(header.lines[i], kContentLength))
                continue;
            std::string_view value = std::string_view(header.lines[i]).substr(kContentLength.size());
            value = value.substr(0, value.find(','));
            const std::string digits = q0lyn::trim(value);
            if (!std::all_of(digits.begin(), digits.end(), isDigit)) {
                logError("%s", msg::kReceiveHttpHeaderError);
                consume(kHttpSkip);
                return Progress;
            }
            length = saturatingDecimal(digits);
            break;
        }
        if (length > maxFrameSize_) {
            logError(msg::kReceiveImplausibleSize, static_cast<unsigned long long>(length));
            consume(kHttpSkip);
            return Progress;
        }
        httpHeaderEnd_ = headerEnd;
        httpFrameSize_ = headerEnd + 4 + static_cast<size_t>(length);
    }
    if (data.size() < httpFrameSize_) {
        // Once per frame, so that a slow sender cannot flood the log.
        if (!waitingLogged_)
            logInfo("%s", msg::kReceiveWaitingForContent);
        waitingLogged_ = true;
        return NeedMore;
    }
    const size_t frameSize = httpFrameSize_;
    const size_t headerEnd = httpHeaderEnd_;
    std::string_view const startLine = data.substr(0, data.find('\n'));
    text_.assign(data.substr(headerEnd + 4, frameSize - headerEnd - 4));
    if (q0lyn::startsWith(startLine, kHttpReplyHead)) {
        std::vector<std::string> const words = q0lyn::splitString(q0lyn::trim(startLine), ' ', 2, true, false);
        if (words.size() >= 2 && words[1] != "200") {
            const std::string code = q0lyn::trim(startLine).substr(kHttpReplyHead.size());
            logError(msg::kReceiveHttpError, code.c_str(), text_.c_str());
            consume(frameSize);
            return Progress;
        }
    }
    consume(frameSize);
    deliverJson(handler, text_);
    return Progress;
}

TaviWireReceiver::Step TaviWireReceiver::stepWebSocket(Handler& handler)
{
    std::string_view const data = buffer_.view();
    // Check the frame heads up to the first final frame before any payload is
    // copied; each head is checked once however slowly the frames arrive.
    size_t pos = webSocketScanned_;
    size_t messageEnd = 0;
    while (messageEnd == 0) {
        if (data.size() - pos < 2)
            break;
        auto const* head = reinterpret_cast<uint8_t const*>(data.data() + pos);
        bool const fin = (head[0] & 0x80) != 0;
        bool const masked = (head[1] & 0x80) != 0;
        uint64_t length = head[1] & 0x7F;
        size_t headSize = 2;
        if (length == 126) {
            headSize = 4;
            if (data.size() - pos < headSize)
                break;
            length = (uint64_t(head[2]) << 8) | head[3];
        } else if (length == 127) {
            headSize = 10;
            if (data.size() - pos < headSize)
                break;
            length = 0;
            for (int i = 0; i < 8; ++i)
                length = (length << 8) | head[2 + i];
        }
        headSize += masked ? 4 : 0;
        if (length > maxFrameSize_ || webSocketPayload_ + length > maxFrameSize_) {
            logError(msg::kReceiveWebSocketTooLarge, static_cast<unsigned long long>(webSocketPayload_) + length);
            closeText_ = msg::kCloseTooLarge;
            return Stop;
        }
        if (data.size() - pos < headSize + length)
            break;
        pos += headSize + static_cast<size_t>(length);
        if (fin) {
            messageEnd = pos;
        } else {
            webSocketScanned_ = pos;
            webSocketPayload_ += length;
        }
    }
    if (messageEnd == 0) {
        if (!waitingLogged_)
            logInfo("%s", msg::kReceiveWaitingForWebSocket);
        waitingLogged_ = true;
        return NeedMore;
    }
    size_t parsed = 0;
    std::unique_ptr<WebSocketFrame> message = parseMessage(data.substr(0, messageEnd), parsed);
    consume(messageEnd);
    int32_t kind = 0;
    text_.clear();
    for (WebSocketFrame const* frame = message.get(); frame != nullptr; frame = frame->next.get()) {
        switch (frame->opcode) {
        case 1:
        case 2:
            if (kind != 0) {
                logError("%s", msg::kReceiveWebSocketMixed);
                closeText_ = msg::kCloseMixed;
                return Stop;
            }
            kind = frame->opcode;
            text_ = frame->payload;
            break;
        case 0:
            if (kind == 0) {
                logError("%s", msg::kReceiveWebSocketContinuation);
                closeText_ = msg::kCloseContinuation;
                return Stop;
            }
            text_ += frame->payload;
            break;
        case 8:
            closeText_ = msg::kCloseRequested;
            return Stop;
        case 9:
            handler.onPing();
            break;
        case 10:
            break;
        default:
            logError(msg::kReceiveWebSocketUnexpected, static_cast<unsigned>(frame->opcode));
            closeText_ = msg::kCloseUnexpectedType;
            return Stop;
        }
    }
    if (kind == 1) {
        deliverJson(handler, text_);
    } else if (kind == 2) {
        if (text_.empty() || text_.size() % 8 != 0)
            logError("%s", msg::kReceiveU64JsonBadLength);
        else {
            copyWords(text_.data(), text_.size() / 8);
            handler.onMessage(words_.data(), words_.size());
        }
    }
    return Progress;
}

void TaviWireReceiver::deliverJson(Handler& handler, std::string_view text)
{
    if (text.data() != text_.data())
        text_.assign(text);
    jsonWords_.clear();
    try {
        q0lyn::jsonTextToU64Json(text_, jsonWords_);
    } catch (q0lyn::TaviErrorException const& e) {
        logError(msg::kReceiveJsonParseError, e.getMessage().c_str());
        return;
    }
    handler.onMessage(jsonWords_.data(), jsonWords_.size());
}

void TaviWireReceiver::copyWords(char const* bytes, size_t count)
{
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the words of a frame are little-endian");
    words_.resize(count);
    std::memcpy(words_.data(), bytes, count * 8);
}

}  // namespace impl
}  // namespace tavi
