#include "Framework/tavi/TaviU64JsonWriter.h"

#include "Framework/tavi/Messages.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviU64Json.h"

#include <cassert>
#include <cstring>

namespace tavi {
namespace q0lyn {

using namespace u64json;

TaviU64JsonWriter::TaviU64JsonWriter(TaviU64JsonWriter const& other)
{
    appendWords(other.begin_, other.size());
}

TaviU64JsonWriter::TaviU64JsonWriter(TaviU64JsonWriter&& other) noexcept
    : begin_(other.begin_), end_(other.end_), limit_(other.limit_)
{
    other.begin_ = other.end_ = other.limit_ = nullptr;
}

TaviU64JsonWriter& TaviU64JsonWriter::operator=(TaviU64JsonWriter const& other)
{
    if (this != &other) {
        clear();
        appendWords(other.begin_, other.size());
    }
    return *this;
}

TaviU64JsonWriter& TaviU64JsonWriter::operator=(TaviU64JsonWriter&& other) noexcept
{
    if (this != &other) {
        release();
        begin_ = other.begin_;
        end_ = other.end_;
        limit_ = other.limit_;
        other.begin_ = other.end_ = other.limit_ = nullptr;
    }
    return *this;
}

TaviU64JsonWriter::~TaviU64JsonWriter()
{
    release();
}

void TaviU64JsonWriter::release()
{
    delete[] begin_;
    begin_ = end_ = limit_ = nullptr;
}

void TaviU64JsonWriter::setSize(size_t index)
{
    assert(index <= capacity());
    end_ = begin_ + index;
}

void TaviU64JsonWriter::grow(size_t k)
{
    const size_t used = size();
    const size_t newCapacity = k + 2 * used + 20;
    uint64_t* storage = new uint64_t[newCapacity];
    if (used != 0)
        std::memcpy(storage, begin_, used * sizeof(uint64_t));
    delete[] begin_;
    begin_ = storage;
    end_ = storage + used;
    limit_ = storage + newCapacity;
}

void TaviU64JsonWriter::appendWords(uint64_t const* words, size_t count)
{
    if (count == 0)
        return;
    std::memcpy(appendWords(count), words, count * sizeof(uint64_t));
}

void TaviU64JsonWriter::writeNull()
{
    appendWord(kNull);
}

void TaviU64JsonWriter::writeBool(bool flag)
{
    appendWord(flag ? kTrue : kFalse);
}

void TaviU64JsonWriter::writeU64(uint64_t v)
{
    if (v >= 0x1000000000000000ull && v <= 0xEFFFFFFFFFFFFFFFull) {
        uint64_t* p = appendWords(2);
        p[0] = kU64Escape;
        p[1] = v;
    } else {
        appendWord(v);
    }
}

void TaviU64JsonWriter::writeS64(int64_t v)
{
    constexpr int64_t kTwoPow60 = int64_t(1) << 60;
    if (v >= 0 && v < kTwoPow60) {
        appendWord(static_cast<uint64_t>(v));
    } else if (v < 0 && v >= -kTwoPow60) {
        appendWord(static_cast<uint64_t>(v) & 0x1FFFFFFFFFFFFFFFull);
    } else {
        uint64_t* p = appendWords(2);
        p[0] = kS64Escape;
        p[1] = static_cast<uint64_t>(v);
    }
}

void TaviU64JsonWriter::writeDouble(double x)
{
    uint64_t* p = appendWords(2);
    p[0] = kDouble;
    std::memcpy(&p[1], &x, sizeof x);
}

void TaviU64JsonWriter::writeString(char const* text, size_t m)
{
    bool const shortForm =
        m <= 6 || (m <= 255 && static_cast<uint8_t>(text[6]) >= 0x20 && static_cast<uint8_t>(text[6]) <= 0x7F);
    if (shortForm) {
        const size_t count = m / 8 + 1;
        uint64_t* p = appendWords(count);
        p[count - 1] = 0;
        p[0] = m | kEmptyString;
        if (m != 0)
            std::memcpy(reinterpret_cast<uint8_t*>(p) + 1, text, m);
    } else {
        const size_t data = (m + 7) / 8;
        uint64_t* p = appendWords(1 + data);
        p[0] = kLongString | m;
        p[data] = 0;
        std::memcpy(p + 1, text, m);
    }
}

void TaviU64JsonWriter::writeCString(char const* text)
{
    writeString(text, std::strlen(text));
}

void TaviU64JsonWriter::writeKey(TaviU64JsonKey const& key)
{
    // Such a key holds only a prefix of its name under the whole name's length.
    if (!key.holdsWholeName)
        throw TaviInternalError(msg::kKeyNameTooLong);
    appendWords(key.words, key.wordCount);
}

void TaviU64JsonWriter::writeU64Array(uint64_t const* words, size_t count)
{
    uint64_t* p = appendWords(1 + count);
    p[0] = kU64Array | count;
    if (count != 0)
        std::memcpy(p + 1, words, count * sizeof(uint64_t));
}

void TaviU64JsonWriter::writeBytesAsU64Array(uint8_t const* bytes, size_t n)
{
    const size_t w = (n + 7) / 8;
    uint64_t* p = appendWords(1 + w);
    p[0] = kU64Array | w;
    if (w != 0) {
        p[w] = 0;
        std::memcpy(p + 1, bytes, n);
    }
}

void TaviU64JsonWriter::writeByteArray(uint8_t const* bytes, size_t n)
{
    const size_t w = (n + 7) / 8;
    uint64_t* p = appendWords(5 + w);
    p[0] = kObject | (5 + w);
    p[1] = 1;
    p[2] = kU8aName;
    p[3] = kU64Array | (1 + w);
    p[4] = kByteArray | n;
    if (w != 0) {
        p[4 + w] = 0;
        std::memcpy(p + 5, bytes, n);
    }
}

void TaviU64JsonWriter::writeValue(TaviValue const& value)
{
    switch (value.getType()) {
    case TaviValue::Null:
        writeNull();
        break;
    case TaviValue::Boolean:
        writeBool(value.getNumberWord() != 0);
        break;
    case TaviValue::NumberU64:
        writeU64(value.getNumberWord());
        break;
    case TaviValue::NumberS64:
        writeS64(static_cast<int64_t>(value.getNumberWord()));
        break;
    case TaviValue::NumberDouble: {
        uint64_t* p = appendWords(2);
        p[0] = kDouble;
        p[1] = value.getNumberWord();
        break;
    }
    case TaviValue::String:
        writeString(value.getBytes());
        break;
    case TaviValue::ByteArray:
        writeByteArray(reinterpret_cast<uint8_t const*>(value.getBytes().data()), value.getBytes().size());
        break;
    case TaviValue::U64Array:
        writeU64Array(value.getWords());
        break;
    case TaviValue::Array:
    case TaviValue::Object:
    case TaviValue::Message:
        appendWords(value.getWords().data(), value.getWords().size());
        break;
    default:
        break;
    }
}

void TaviU64JsonWriter::writeRawValue(uint64_t const* firstWord)
{
    appendWords(firstWord, static_cast<size_t>(getU64JsonValueSize(firstWord[0])));
}

TaviU64JsonScope TaviU64JsonWriter::beginObject()
{
    const size_t header = size();
    uint64_t* p = appendWords(2);
    p[0] = kPlaceholder;
    p[1] = 0;
    return TaviU64JsonScope(this, header, TaviU64JsonScope::ObjectScope);
}

TaviU64JsonScope TaviU64JsonWriter::beginArray()
{
    const size_t header = size();
    uint64_t* p = appendWords(2);
    p[0] = kPlaceholder;
    p[1] = 0;
    return TaviU64JsonScope(this, header, TaviU64JsonScope::ArrayScope);
}

TaviU64JsonScope TaviU64JsonWriter::beginResponse(uint64_t destInstId)
{
    const size_t header = size();
    uint64_t* p = appendWords(5);
    p[0] = kPlaceholder;
    p[1] = ~0ull;
    p[2] = destInstId;
    p[3] = 0;
    p[4] = kNull;
    return TaviU64JsonScope(this, header, TaviU64JsonScope::ResponseScope);
}

namespace {

constexpr TaviU64JsonKey kListName("name");
constexpr TaviU64JsonKey kListArgs("args");
constexpr TaviU64JsonKey kListValue("value");

// An array of {name:<first>, ...} objects; writeRest adds each entry's other members.
template <typename List, typename WriteRest>
void writeNamedList(TaviU64JsonWriter& writer, List const& entries, WriteRest writeRest)
{
    TaviU64JsonScope array = writer.beginArray();
    for (auto const& entry : entries) {
        TaviU64JsonScope object = writer.beginObject();
        object.member(kListName).writeString(entry.first);
        writeRest(object, entry.second);
        object.endObject();
        array.incrementCount();
    }
    array.endArray();
}

}  // namespace

void TaviU64JsonWriter::writeNameArgsList(TaviNameArgsList const& entries)
{
    writeNamedList(*this, entries, [](TaviU64JsonScope& object, std::vector<std::string> const& args) {
        if (!args.empty())
            object.addStringArrayMember(kListArgs, args);
    });
}

void TaviU64JsonWriter::writeNameValueList(TaviNameValueList const& entries)
{
    writeNamedList(*this, entries, [](TaviU64JsonScope& object, TaviValue const& value) {
        object.member(kListValue).writeValue(value);
    });
}

// ---- scopes ----

TaviU64JsonScope::TaviU64JsonScope(TaviU64JsonScope&& other) noexcept
    : writer_(other.writer_), headerIndex_(other.headerIndex_), kind_(other.kind_)
{
    other.writer_ = nullptr;
}

TaviU64JsonScope& TaviU64JsonScope::operator=(TaviU64JsonScope&& other) noexcept
{
    if (this != &other) {
        closeNoexcept();
        writer_ = other.writer_;
        headerIndex_ = other.headerIndex_;
        kind_ = other.kind_;
        other.writer_ = nullptr;
    }
    return *this;
}

TaviU64JsonScope::~TaviU64JsonScope()
{
    closeNoexcept();
}

void TaviU64JsonScope::endObject()
{
    if (writer_ == nullptr)
        return;
    (*writer_)[headerIndex_] = kObject | (writer_->size() - headerIndex_);
    writer_ = nullptr;
}

void TaviU64JsonScope::endArray()
{
    if (writer_ == nullptr)
        return;
    (*writer_)[headerIndex_] = kArray | (writer_->size() - headerIndex_);
    writer_ = nullptr;
}

void TaviU64JsonScope::finishResponse()
{
    if (writer_ == nullptr)
        return;
    const uint64_t length = writer_->size() - headerIndex_;
    if (length > kMaxMessageLength)
        throw TaviInternalError(msg::kMessageTooLarge);
    (*writer_)[headerIndex_] = kResponse | kVersion | length;
    writer_ = nullptr;
}

void TaviU64JsonScope::finishResponseNoexcept() noexcept
{
    if (writer_ == nullptr)
        return;
    const uint64_t length = writer_->size() - headerIndex_;
    if (length <= kMaxMessageLength)
        (*writer_)[headerIndex_] = kResponse | kVersion | length;
    writer_ = nullptr;
}

void TaviU64JsonScope::close()
{
    switch (kind_) {
    case ObjectScope:
        endObject();
        break;
    case ArrayScope:
        endArray();
        break;
    case ResponseScope:
        finishResponse();
        break;
    case RequestScope:
        detach();
        break;
    }
}

void TaviU64JsonScope::closeNoexcept() noexcept
{
    switch (kind_) {
    case ObjectScope:
        endObject();
        break;
    case ArrayScope:
        endArray();
        break;
    case ResponseScope:
        finishResponseNoexcept();
        break;
    case RequestScope:
        detach();
        break;
    }
}

void TaviU64JsonScope::addStringArrayMember(TaviU64JsonKey const& key, std::vector<std::string> const& strings)
{
    writer_->writeKey(key);
    TaviU64JsonScope array = writer_->beginArray();
    for (std::string const& s : strings) {
        writer_->writeString(s);
        array.incrementCount();
    }
    array.endArray();
    incrementCount();
}

void TaviU64JsonScope::addValueMapMember(TaviU64JsonKey const& key, TaviValueMap const& map)
{
    writer_->writeKey(key);
    writer_->writeValueMap(map);
    incrementCount();
}

// ---- requests ----

TaviU64JsonRequestWriter::~TaviU64JsonRequestWriter()
{
    try {
        finish();
    } catch (TaviErrorException const&) {
        // A message too large to close stays open; its owner discards the words.
    }
    params_.endObject();
}

void TaviU64JsonRequestWriter::beginCommon(TaviU64JsonWriter& writer, uint64_t destInstId)
{
    const size_t header = writer.size();
    uint64_t* p = writer.appendWords(3);
    p[0] = kPlaceholder;
    p[1] = 0;
    p[2] = destInstId;
    message_ = TaviU64JsonScope(&writer, header, TaviU64JsonScope::RequestScope);
    notification_ = true;
}

void TaviU64JsonRequestWriter::openParams(TaviU64JsonWriter& writer, uint64_t destInstId)
{
    static constexpr TaviU64JsonKey kInstId("instId");
    params_ = writer.beginObject();
    params_.member(kInstId).writeU64(destInstId);
}

void TaviU64JsonRequestWriter::beginRequest(TaviU64JsonWriter& writer, char const* method, uint64_t destInstId)
{
    beginCommon(writer, destInstId);
    writer.writeCString(method);
    openParams(writer, destInstId);
}

void TaviU64JsonRequestWriter::beginRequestStr(TaviU64JsonWriter& writer, std::string const& method,
                                               uint64_t destInstId)
{
    beginCommon(writer, destInstId);
    writer.writeString(method);
    openParams(writer, destInstId);
}

void TaviU64JsonRequestWriter::beginRequestWithKey(TaviU64JsonWriter& writer, TaviU64JsonKey const& method,
                                                   uint64_t destInstId)
{
    beginCommon(writer, destInstId);
    writer.writeKey(method);
    openParams(writer, destInstId);
}

void TaviU64JsonRequestWriter::finish()
{
    TaviU64JsonWriter* writer = message_.getWriter();
    if (writer == nullptr)
        return;
    params_.endObject();
    const size_t header = message_.getHeaderIndex();
    const uint64_t length = writer->size() - header;
    if (length > kMaxMessageLength)
        throw TaviInternalError(msg::kMessageTooLarge);
    (*writer)[header] = (notification_ ? kNotification : kRequest) | kVersion | length;
    message_.detach();
}

}  // namespace q0lyn
}  // namespace tavi
