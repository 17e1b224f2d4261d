/*
 * Decodes U64JSON words in place: a cursor checks a value's header and claimed length against the
 * words left, takes the payload and moves past it. Arrays, objects and messages are entered
 * through views that point back to the same cursor, so nested reads share one position, and a
 * view's destructor moves it to the end of what the view covers. Views therefore have to end inner
 * before outer, and the reader must outlive them. Reads by key search the object from its first
 * member, run a cursor read on the value and put the member's name into a type mismatch.
 */
#include "Framework/tavi/TaviU64JsonReader.h"

#include "Framework/tavi/Messages.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviU64Json.h"

#include <cstring>
#include <utility>

namespace tavi {
namespace q0lyn {

using namespace u64json;

namespace {

[[noreturn]] void outOfData()
{
    TaviU64JsonReader::throwOutOfData();
}

[[noreturn]] void mismatch(char const* text)
{
    throw TaviErrorTypeMismatch(text);
}

void copyBytes(uint64_t const* words, uint64_t n, std::vector<uint8_t>& out)
{
    out.resize(static_cast<size_t>(n));
    // data() of an empty vector may be null, which memcpy must not be given even for zero bytes.
    if (n != 0)
        std::memcpy(out.data(), words, static_cast<size_t>(n));
}

// Low byte first: 0x0102 appends 02, 01 and six zero bytes.
void appendWordBytes(uint64_t word, std::vector<uint8_t>& out)
{
    for (int b = 0; b < 8; ++b)
        out.push_back(static_cast<uint8_t>(word >> (8 * b)));
}

// Reads the generic array at the reader's position, handing each element read
// as a number to take(word, items). `out` changes only when the whole array
// reads; on a type mismatch the reader is back on the array's header.
template <typename Items, typename Take>
void readNumberArray(TaviU64JsonReader& reader, Items& out, Take take)
{
    uint64_t const* header = reader.cur();
    Items items;
    try {
        TaviU64JsonArrayReader array = reader.readArray();
        // Three numbers reserve 24 entries for bytes or 3 for words. readArray has bounded the
        // count by the words present, so the reservation stays in proportion to the data.
        items.reserve(static_cast<size_t>(array.count()) * sizeof(uint64_t) / sizeof(typename Items::value_type));
        for (uint64_t i = 0; i < array.count(); ++i) {
            // Elements may take several words, so a count that passed readArray can still promise
            // more than the array holds; reading on would take the words after it.
            if (!array.hasNext())
                outOfData();
            take(reader.readU64(), items);
        }
    } catch (TaviErrorTypeMismatch const&) {
        // The array view closed while the try block unwound and put the cursor at the array's end,
        // so the reset has to wait until here.
        reader.setCur(header);
        throw;
    }
    out.swap(items);
}

}  // namespace

// ---- containers ----

TaviU64JsonArrayReader TaviU64JsonReader::readArray()
{
    if (atEnd())
        outOfData();
    const uint64_t header = *cur_;
    if (topNibble(header) != 0xA)
        mismatch(msg::kExpectedArray);
    if (remaining() < 2)
        outOfData();
    // The low 60 bits are the length in words, header and count included: 0xA000000000000005 is an
    // array of 5 words with at most 3 elements.
    const uint64_t length = header & 0x0FFFFFFFFFFFFFFFull;
    if (length > remaining())
        throw TaviErrorU64JsonEncodingError(msg::kArrayLengthExceeds);
    // Every element takes at least one word: a larger count is not an array.
    if (length < 2 || cur_[1] > length - 2)
        throw TaviErrorU64JsonEncodingError(msg::kMalformattedArray);
    const uint64_t count = cur_[1];
    uint64_t const* arrayEnd = cur_ + length;
    // The view takes its first element from the cursor, so the step past header and count comes
    // before it is built.
    cur_ += 2;
    return TaviU64JsonArrayReader(*this, count, arrayEnd);
}

TaviU64JsonObjectReader TaviU64JsonReader::readObject()
{
    if (atEnd())
        outOfData();
    const uint64_t header = *cur_;
    if (topNibble(header) != 0xB)
        mismatch(msg::kExpectedObject);
    if (remaining() < 2)
        outOfData();
    // A length of 7 leaves 5 words for members, so a count of 3 is refused: (7 - 2) / 2 is 2.
    const uint64_t length = header & 0x0FFFFFFFFFFFFFFFull;
    if (length > remaining())
        throw TaviErrorU64JsonEncodingError(msg::kObjectLengthExceeds);
    // Every member takes at least two words: a larger count is not an object.
    if (length < 2 || cur_[1] > (length - 2) / 2)
        throw TaviErrorU64JsonEncodingError(msg::kMalformattedObject);
    const uint64_t count = cur_[1];
    uint64_t const* objectEnd = cur_ + length;
    cur_ += 2;
    return TaviU64JsonObjectReader(*this, count, objectEnd);
}

TaviU64JsonRequestView TaviU64JsonReader::readRequest()
{
    // The id is at word 1 and the method name starts at word 3, so fewer than four words cannot
    // hold a request.
    if (remaining() < 4)
        outOfData();
    const uint64_t header = *cur_;
    if (topByte(header) != 0xE0 && topByte(header) != 0xE1)
        mismatch(msg::kExpectedRequest);
    if (((header >> 48) & 0xFF) != 0x20)
        throw TaviErrorU64JsonEncodingError(msg::kBadJsonRpcVersion);
    const uint64_t length = header & kLow48;
    if (length > remaining())
        throw TaviErrorU64JsonEncodingError(msg::kRequestLengthExceeds);
    if (length <= 3)
        throw TaviErrorU64JsonEncodingError(msg::kMalformattedRequest);
    uint64_t const* start = cur_;
    uint64_t const* messageEnd = cur_ + length;
    // Method name and params must lie inside the message, not merely inside
    // the buffer: both are entered with the message's end as the bound.
    // A refused request leaves the reader on its header, as it found it.
    uint64_t const* bufferEnd = end_;
    end_ = messageEnd;
    cur_ = start + 3;
    std::string_view method;
    TaviU64JsonObjectReader params;
    try {
        readStringView(method);
        params = readObject();
    } catch (...) {
        cur_ = start;
        end_ = bufferEnd;
        throw;
    }
    end_ = bufferEnd;
    TaviU64JsonRequestView view(*this, messageEnd, start + 1, topByte(header) == 0xE1);
    view.method = method;
    // The move clears the local's reader pointer; otherwise its destructor would set the shared
    // cursor to the end of params on return.
    view.params = std::move(params);
    return view;
}

TaviU64JsonResponseView TaviU64JsonReader::readResponse()
{
    if (remaining() < 5)
        outOfData();
    const uint64_t header = *cur_;
    if (topByte(header) != 0xE2)
        mismatch(msg::kExpectedResponse);
    if (((header >> 48) & 0xFF) != 0x20)
        throw TaviErrorU64JsonEncodingError(msg::kBadJsonRpcVersion);
    const uint64_t length = header & kLow48;
    if (length > remaining())
        throw TaviErrorU64JsonEncodingError(msg::kResponseLengthExceeds);
    if (length <= 4)
        throw TaviErrorU64JsonEncodingError(msg::kMalformattedResponse);
    uint64_t const* messageEnd = cur_ + length;
    ++cur_;
    return TaviU64JsonResponseView(*this, messageEnd, cur_);
}

// ---- sizes ----

void TaviU64JsonReader::throwOutOfData()
{
    throw TaviErrorU64JsonEncodingError(msg::kOutOfData);
}

void TaviU64JsonReader::throwZeroSize(uint64_t firstWord)
{
    if (topNibble(firstWord) == 0xA)
        throw TaviErrorU64JsonEncodingError(msg::kMalformattedArray);
    if (topNibble(firstWord) == 0xB)
        throw TaviErrorU64JsonEncodingError(msg::kMalformattedObject);
    throw TaviErrorU64JsonEncodingError(msg::kOutOfData);
}

void TaviU64JsonReader::initOnNextValue(TaviU64JsonReader const& other)
{
    // A size of 0 passes and gives an empty reader, whose first read reports out of data.
    const uint64_t size = other.peekValueSize();
    if (size > other.remaining())
        outOfData();
    cur_ = other.cur_;
    end_ = other.cur_ + size;
}

// ---- typed reads ----

void TaviU64JsonReader::readStringView(std::string_view& out, bool isMemberName)
{
    if (atEnd())
        outOfData();
    const uint64_t w = *cur_;
    unsigned const top = topByte(w);
    if (top >= 0x20 && top <= 0x7F) {
        // Byte 0 is the length and the text follows it: 7 characters fill one word (7 / 8 + 1 =
        // 1), 8 need a second (8 / 8 + 1 = 2).
        const size_t length = static_cast<size_t>(w & 0xFF);
        const size_t words = length / 8 + 1;
        if (words > remaining())
            outOfData();
        // Skips the length byte, which comes first in memory on a little-endian machine. The view
        // is good only while the words are.
        out = std::string_view(reinterpret_cast<char const*>(cur_) + 1, length);
        cur_ += words;
    } else if (top == 0xCC) {
        const uint64_t length = w & kLow56;
        const uint64_t words = (length + 7) / 8;
        // remaining() counts the header too, hence >=: 24 characters take 3 words and need 4 left.
        if (words >= remaining())
            outOfData();
        out = std::string_view(reinterpret_cast<char const*>(cur_ + 1), static_cast<size_t>(length));
        cur_ += 1 + words;
    } else if (isMemberName) {
        // A member name that is no string means a broken object, not a value of another type, so
        // it is no mismatch.
        throw TaviErrorU64JsonEncodingError(msg::kMemberNameNotString);
    } else {
        mismatch(msg::kValueNotString);
    }
}

void TaviU64JsonReader::readString(std::string& out, bool isMemberName)
{
    std::string_view view;
    readStringView(view, isMemberName);
    out.assign(view.data(), view.size());
}

namespace {

// The number a value starts, before conversion to the type asked for:
// Booleans count as the unsigned numbers 0 and 1.
struct Number
{
    enum Kind
    {
        Unsigned,
        Signed,
        Double,
        NotNumber
    } kind;
    uint64_t bits;   // the value; for Signed its two's complement, for Double its IEEE-754 bits
    unsigned words;  // words the value occupies
};

inline Number peekNumber(uint64_t const* cur, size_t remaining)
{
    if (remaining == 0)
        outOfData();
    const uint64_t w = *cur;
    switch (topNibble(w)) {
    case 0x0:
    case 0xF:
        // The word is its own value. Nibble F counts as unsigned, so a word of all ones is 2^64 -
        // 1; readS64 refuses it.
        return {Number::Unsigned, w, 1};
    case 0x1:
        // Filling the top nibble extends the sign: 0x1FFFFFFFFFFFFFFF becomes all ones, which is
        // -1.
        return {Number::Signed, w | 0xF000000000000000ull, 1};
    default:
        break;
    }
    switch (topByte(w)) {
    case 0xC0:
    case 0xC1:
    case 0xCA: {
        if (remaining < 2)
            outOfData();
        const Number::Kind kind = topByte(w) == 0xC0   ? Number::Unsigned
                                  : topByte(w) == 0xC1 ? Number::Signed
                                                       : Number::Double;
        return {kind, cur[1], 2};
    }
    case 0xCE:
        return {Number::Unsigned, 0, 1};
    case 0xCF:
        return {Number::Unsigned, 1, 1};
    default:
        return {Number::NotNumber, w, 0};
    }
}

double bitsToDouble(uint64_t bits)
{
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

}  // namespace

uint64_t TaviU64JsonReader::readU64()
{
    const Number n = peekNumber(cur_, remaining());
    uint64_t result = n.bits;
    switch (n.kind) {
    case Number::Unsigned:
        break;
    case Number::Signed:
        // A signed number that is not negative fits: a two-word signed 5 reads as 5. One-word
        // signed numbers are always negative, as peekNumber sets their top bits.
        if (static_cast<int64_t>(n.bits) < 0)
            mismatch(msg::kNegativeToU64);
        break;
    case Number::Double: {
        double const x = bitsToDouble(n.bits);
        // 2^64 itself and NaN do not fit: they are refused, not folded to 2^63.
        if (!impl::doubleToU64(x, result))
            mismatch(msg::kDoubleRangeU64);
        break;
    }
    case Number::NotNumber:
        mismatch(msg::kNonNumericToNumber);
    }
    // Reached only when the conversion held, so after a mismatch the cursor is still on the value
    // and another type can be tried.
    cur_ += n.words;
    return result;
}

int64_t TaviU64JsonReader::readS64()
{
    const Number n = peekNumber(cur_, remaining());
    int64_t result = static_cast<int64_t>(n.bits);
    switch (n.kind) {
    case Number::Unsigned:
        // A one-word number from 2^60 up has no signed reading at all.
        if (n.words == 1 && n.bits > 0x0FFFFFFFFFFFFFFFull)
            mismatch(msg::kNonNumericToS64);
        // Two-word numbers from 2^63 up would turn negative in the cast; 2^63 - 1 is the largest
        // accepted.
        if (n.bits >= 0x8000000000000000ull)
            mismatch(msg::kHighPositiveToS64);
        break;
    case Number::Signed:
        break;
    case Number::Double: {
        double const x = bitsToDouble(n.bits);
        // The range is tested and then negated so that NaN, which fails both comparisons, is
        // refused. -2^63 fits an int64_t and 2^63 does not, hence the uneven bounds.
        if (!(x >= -impl::kTwoPow63 && x < impl::kTwoPow63))
            mismatch(msg::kDoubleRangeS64);
        // Defined only because of the range test above; it drops the fraction, so -2.9 gives -2.
        result = static_cast<int64_t>(x);
        break;
    }
    case Number::NotNumber:
        mismatch(msg::kNonNumericToS64);
    }
    cur_ += n.words;
    return result;
}

double TaviU64JsonReader::readDouble()
{
    const Number n = peekNumber(cur_, remaining());
    double result = 0.0;
    switch (n.kind) {
    case Number::Unsigned:
        result = static_cast<double>(n.bits);
        break;
    case Number::Signed:
        // Without the inner cast the bits of -1 would count as 2^64 - 1.
        result = static_cast<double>(static_cast<int64_t>(n.bits));
        break;
    case Number::Double:
        result = bitsToDouble(n.bits);
        break;
    case Number::NotNumber:
        mismatch(msg::kNonNumericToDouble);
    }
    cur_ += n.words;
    return result;
}

bool TaviU64JsonReader::readBool()
{
    if (atEnd())
        outOfData();
    const uint64_t w = *cur_;
    if (w == 0 || w == kFalse) {
        ++cur_;
        return false;
    }
    if (w == 1 || w == kTrue) {
        ++cur_;
        return true;
    }
    mismatch(msg::kNotBool);
}

void TaviU64JsonReader::readByteArray(std::vector<uint8_t>& out)
{
    if (atEnd())
        outOfData();
    const uint64_t w = *cur_;
    unsigned const top = topByte(w);
    if (top == 0x80) {
        const uint64_t n = w & kLow56;
        if (n >= remaining())
            outOfData();
        copyBytes(cur_ + 1, n * 8, out);
        cur_ += 1 + n;
        return;
    }
    if (top == 0xA0) {
        // Each number gives eight bytes, low byte first, so [1, 2] becomes 16 bytes and not 2.
        readNumberArray(*this, out, appendWordBytes);
        return;
    }
    if (top == 0xB0 && isWrappedByteArray(cur_, remaining())) {
        const uint64_t length = w & kLow56;
        // The byte array sits inside the object with its header at word 4: the low 56 bits there
        // are the byte count and the bytes start at word 5.
        copyBytes(cur_ + 5, cur_[4] & kLow56, out);
        cur_ += length;
        return;
    }
    if (top == 0xCB) {
        const uint64_t n = w & kLow56;
        if ((n + 7) / 8 >= remaining())
            outOfData();
        copyBytes(cur_ + 1, n, out);
        cur_ += 1 + (n + 7) / 8;
        return;
    }
    throw TaviErrorTypeMismatch(std::string(msg::kExpectedByteArray) + getTaviValueTypeName(getU64JsonValueType(w)) +
                                ".");
}

void TaviU64JsonReader::readU64Array(std::vector<uint64_t>& out)
{
    if (atEnd())
        outOfData();
    const uint64_t w = *cur_;
    unsigned const top = topByte(w);
    if (top == 0x80) {
        const uint64_t n = w & kLow56;
        if (n >= remaining())
            outOfData();
        out.assign(cur_ + 1, cur_ + 1 + n);
        cur_ += 1 + n;
        return;
    }
    if (top == 0xA0) {
        readNumberArray(*this, out, [](uint64_t word, std::vector<uint64_t>& words) { words.push_back(word); });
        return;
    }
    bool const wrapped = top == 0xB0 && isWrappedByteArray(cur_, remaining());
    if (wrapped || top == 0xCB) {
        // From here both forms look alike: native points at the byte array's header, at word 4 of
        // the object or at the cursor itself.
        uint64_t const* native = wrapped ? cur_ + 4 : cur_;
        const uint64_t n = *native & kLow56;
        if (n % 8 != 0)
            mismatch(msg::kUnalignedByteArray);
        const uint64_t words = n / 8;
        if (!wrapped && words >= remaining())
            outOfData();
        out.assign(native + 1, native + 1 + words);
        cur_ = native + 1 + words;
        return;
    }
    throw TaviErrorTypeMismatch(std::string(msg::kExpectedU64Array) + getTaviValueTypeName(getU64JsonValueType(w)) +
                                ".");
}

void TaviU64JsonReader::readValue(TaviValue& out)
{
    if (atEnd())
        outOfData();
    const uint64_t w = *cur_;
    // Asked before the switch, which goes by the header word alone and could not tell this object
    // from others.
    if (topByte(w) == 0xB0 && isWrappedByteArray(cur_, remaining())) {
        std::vector<uint8_t> bytes;
        readByteArray(bytes);
        out = TaviValue::makeByteArray(bytes.data(), bytes.size());
        return;
    }
    const TaviValue::Type type = getU64JsonValueType(w);
    switch (type) {
    case TaviValue::Null:
        if (w != kNull)
            mismatch(msg::kNotNull);
        ++cur_;
        out = TaviValue();
        return;
    case TaviValue::Boolean:
        out = TaviValue::makeBool(readBool());
        return;
    case TaviValue::NumberU64:
        out = TaviValue::makeU64(readU64());
        return;
    case TaviValue::NumberS64:
        out = TaviValue::makeS64(readS64());
        return;
    case TaviValue::NumberDouble:
        out = TaviValue::makeDouble(readDouble());
        return;
    case TaviValue::String: {
        std::string text;
        readString(text);
        out = TaviValue::makeString(text);
        return;
    }
    case TaviValue::ByteArray: {
        std::vector<uint8_t> bytes;
        readByteArray(bytes);
        out = TaviValue::makeByteArray(bytes.data(), bytes.size());
        return;
    }
    case TaviValue::U64Array: {
        std::vector<uint64_t> words;
        readU64Array(words);
        out = TaviValue::makeU64Array(words.data(), words.size());
        return;
    }
    default: {
        const uint64_t size = getU64JsonValueSize(w);
        // A size of 0 would leave the cursor in place, and the same word would be read again as
        // the next value.
        if (size == 0)
            throwZeroSize(w);
        if (size > remaining())
            outOfData();
        out = TaviValue::makeU64Json(type, cur_, static_cast<size_t>(size));
        cur_ += size;
        return;
    }
    }
}

void TaviU64JsonReader::readValueCopy(TaviValue& out) const
{
    // The copy has its own position, so this reader stays on the value and can read it again.
    TaviU64JsonReader copy(*this);
    copy.readValue(out);
}

void TaviU64JsonReader::readValueMap(TaviValueMap& out)
{
    // A value that is no object is refused before out is cleared; a later failure leaves the
    // members read so far.
    TaviU64JsonObjectReader object = readObject();
    out.clear();
    std::string name;
    TaviValue value;
    // A repeated name keeps its last value here, while findMember stops at the first.
    while (object.nextMember(name, value))
        out[name] = std::move(value);
}

void TaviU64JsonReader::readStringArray(std::vector<std::string>& out)
{
    TaviU64JsonArrayReader array = readArray();
    // After a failure out has the new length, and the entries from the failed one on are unread.
    out.resize(static_cast<size_t>(array.count()));
    for (auto& entry : out) {
        if (!array.hasNext())
            outOfData();
        readString(entry);
    }
}

// ---- array view ----

TaviU64JsonArrayReader::TaviU64JsonArrayReader(TaviU64JsonReader& reader, uint64_t count, uint64_t const* arrayEnd)
    : reader_(&reader), count_(count), end_(arrayEnd), first_(reader.cur())
{
}

TaviU64JsonArrayReader::TaviU64JsonArrayReader(TaviU64JsonArrayReader&& other) noexcept
    : reader_(other.reader_), count_(other.count_), end_(other.end_), first_(other.first_)
{
    // Only one view may move the cursor at the end, so the source gives up its pointer and its
    // destructor does nothing.
    other.reader_ = nullptr;
}

TaviU64JsonArrayReader::~TaviU64JsonArrayReader()
{
    // This happens during unwinding too, so an error half way leaves the cursor past the array.
    if (reader_ != nullptr)
        reader_->setCur(end_);
}

// ---- object view ----

TaviU64JsonObjectReader::TaviU64JsonObjectReader(TaviU64JsonReader& reader, uint64_t count, uint64_t const* objectEnd)
    : reader_(&reader), count_(count), end_(objectEnd), first_(reader.cur())
{
}

TaviU64JsonObjectReader::TaviU64JsonObjectReader(TaviU64JsonObjectReader&& other) noexcept
    : reader_(other.reader_), count_(other.count_), end_(other.end_), first_(other.first_)
{
    other.reader_ = nullptr;
}

TaviU64JsonObjectReader& TaviU64JsonObjectReader::operator=(TaviU64JsonObjectReader&& other) noexcept
{
    if (this != &other) {
        // The object held until now is closed as its destructor would have done; a default-built
        // view has no reader to move.
        if (reader_ != nullptr)
            reader_->setCur(end_);
        reader_ = other.reader_;
        count_ = other.count_;
        end_ = other.end_;
        first_ = other.first_;
        other.reader_ = nullptr;
    }
    return *this;
}

TaviU64JsonObjectReader::~TaviU64JsonObjectReader()
{
    if (reader_ != nullptr)
        reader_->setCur(end_);
}

// Compares the whole text, so unlike findMember it also finds names longer than 23 characters.
// Each call scans from the first member, so members can be asked for in any order.
bool TaviU64JsonObjectReader::findMemberByName(std::string const& wanted)
{
    TaviU64JsonReader& r = *reader_;
    r.setCur(first_);
    std::string_view name;
    while (r.cur() < end_) {
        r.readStringView(name, true);
        // Reading the name moved past it, so on a match the cursor is on the value, and otherwise
        // only the value is left to skip.
        if (name == wanted)
            return true;
        r.skipValue();
    }
    return false;
}

// Works only inside a catch block: with no exception being handled, the bare throw ends the
// program.
void TaviU64JsonObjectReader::rethrowNamingMember(TaviU64JsonKey const& key)
{
    try {
        throw;
    } catch (TaviErrorTypeMismatch const& e) {
        TaviErrorTypeMismatch named(e);
        named.setMemberNameData(key);
        throw named;
    }
}

void TaviU64JsonObjectReader::rethrowNamingMember(std::string const& name)
{
    try {
        throw;
    } catch (TaviErrorTypeMismatch const& e) {
        TaviErrorTypeMismatch named(e);
        named.setMemberNameDataFromString(name);
        throw named;
    }
}

void TaviU64JsonObjectReader::throwUnknownMember(TaviU64JsonKey const& key)
{
    throw TaviErrorUnknownMember(key);
}

std::string TaviU64JsonObjectReader::readString(TaviU64JsonKey const& key)
{
    std::string out;
    readString(key, out);
    return out;
}

// The lookup comes first, so the lambda's reader stands on the value. A missing member raises
// TaviErrorUnknownMember, a wrong type a mismatch with the key's name.
void TaviU64JsonObjectReader::readString(TaviU64JsonKey const& key, std::string& out)
{
    readMandatoryWith(key, [&](TaviU64JsonReader& r) { r.readString(out); });
}

uint64_t TaviU64JsonObjectReader::readU64(TaviU64JsonKey const& key)
{
    uint64_t out = 0;
    readMandatoryWith(key, [&](TaviU64JsonReader& r) { out = r.readU64(); });
    return out;
}

int64_t TaviU64JsonObjectReader::readS64(TaviU64JsonKey const& key)
{
    int64_t out = 0;
    readMandatoryWith(key, [&](TaviU64JsonReader& r) { out = r.readS64(); });
    return out;
}

bool TaviU64JsonObjectReader::readBool(TaviU64JsonKey const& key)
{
    bool out = false;
    readMandatoryWith(key, [&](TaviU64JsonReader& r) { out = r.readBool(); });
    return out;
}

void TaviU64JsonObjectReader::readValue(TaviU64JsonKey const& key, TaviValue& out)
{
    readMandatoryWith(key, [&](TaviU64JsonReader& r) { r.readValue(out); });
}

void TaviU64JsonObjectReader::readU64Array(TaviU64JsonKey const& key, std::vector<uint64_t>& out)
{
    readMandatoryWith(key, [&](TaviU64JsonReader& r) { r.readU64Array(out); });
}

// The nested object's view shares this cursor and closes inside the call, so this view can go on
// with its next lookup.
void TaviU64JsonObjectReader::readValueMap(TaviU64JsonKey const& key, TaviValueMap& out)
{
    readMandatoryWith(key, [&](TaviU64JsonReader& r) { r.readValueMap(out); });
}

// def is used only for a missing member. One of the wrong type still raises a mismatch, and
// present then keeps its old value.
void TaviU64JsonObjectReader::readU64OrDefault(TaviU64JsonKey const& key, uint64_t& out, bool& present, uint64_t def)
{
    readOptionalWith(key, out, present, def, [&](TaviU64JsonReader& r) { out = r.readU64(); });
}

void TaviU64JsonObjectReader::readStringOrDefault(TaviU64JsonKey const& key, std::string& out, bool& present,
                                                  std::string const& def)
{
    readOptionalWith(key, out, present, def, [&](TaviU64JsonReader& r) { r.readString(out); });
}

void TaviU64JsonObjectReader::readBoolOrDefault(TaviU64JsonKey const& key, bool& out, bool& present, bool def)
{
    readOptionalWith(key, out, present, def, [&](TaviU64JsonReader& r) { out = r.readBool(); });
}

void TaviU64JsonObjectReader::readU64ArrayOrDefault(TaviU64JsonKey const& key, std::vector<uint64_t>& out,
                                                    bool& present, std::vector<uint64_t> const& def)
{
    readOptionalWith(key, out, present, def, [&](TaviU64JsonReader& r) { r.readU64Array(out); });
}

void TaviU64JsonObjectReader::readValueMapOrDefault(TaviU64JsonKey const& key, TaviValueMap& out, bool& present,
                                                    TaviValueMap const& def)
{
    readOptionalWith(key, out, present, def, [&](TaviU64JsonReader& r) { r.readValueMap(out); });
}

void TaviU64JsonObjectReader::readStringArrayOrDefault(TaviU64JsonKey const& key, std::vector<std::string>& out,
                                                       bool& present, std::vector<std::string> const& def)
{
    readOptionalWith(key, out, present, def, [&](TaviU64JsonReader& r) { r.readStringArray(out); });
}

void TaviU64JsonObjectReader::readValueOrDefault(TaviU64JsonKey const& key, TaviValue& out, bool& present,
                                                 TaviValue const& def)
{
    // A member that holds null counts as present: out takes the null and def is not used.
    readOptionalWith(key, out, present, def, [&](TaviU64JsonReader& r) { r.readValue(out); });
}

// false means the member is missing, and out is then untouched; a wrong type throws, as in the
// mandatory reads.
bool TaviU64JsonObjectReader::tryReadU64(TaviU64JsonKey const& key, uint64_t& out)
{
    return readMemberWith(key, [&](TaviU64JsonReader& r) { out = r.readU64(); });
}

bool TaviU64JsonObjectReader::tryReadValue(TaviU64JsonKey const& key, TaviValue& out)
{
    return readMemberWith(key, [&](TaviU64JsonReader& r) { r.readValue(out); });
}

bool TaviU64JsonObjectReader::tryReadString(TaviU64JsonKey const& key, std::string& out)
{
    return readMemberWith(key, [&](TaviU64JsonReader& r) { r.readString(out); });
}

bool TaviU64JsonObjectReader::tryReadBool(TaviU64JsonKey const& key, bool& out)
{
    return readMemberWith(key, [&](TaviU64JsonReader& r) { out = r.readBool(); });
}

bool TaviU64JsonObjectReader::nextMember(std::string& name, TaviValue& value)
{
    // The cursor alone marks progress, so findMember or rewind between two calls changes which
    // member comes next.
    if (reader_->cur() >= end_)
        return false;
    // Outside the try block, since a bad name has no member to report.
    reader_->readString(name, true);
    try {
        reader_->readValue(value);
    } catch (...) {
        rethrowNamingMember(name);
    }
    return true;
}

// ---- message views ----

TaviU64JsonRequestView::TaviU64JsonRequestView(TaviU64JsonReader& reader, uint64_t const* messageEnd,
                                               uint64_t const* idPosition, bool notification)
    : reader_(&reader), messageEnd_(messageEnd), idPosition_(idPosition), notification_(notification)
{
}

// method can be copied as it points into the words, not into the source. Moving params and
// clearing reader_ leaves the source nothing to move the cursor with.
TaviU64JsonRequestView::TaviU64JsonRequestView(TaviU64JsonRequestView&& other) noexcept
    : method(other.method), params(std::move(other.params)), reader_(other.reader_), messageEnd_(other.messageEnd_),
      idPosition_(other.idPosition_), notification_(other.notification_)
{
    other.reader_ = nullptr;
}

TaviU64JsonRequestView::~TaviU64JsonRequestView()
{
    {
        // Members are destroyed after the destructor body, so params would pull the cursor back
        // from messageEnd_ to its own end. Moving it into a scoped local closes it first.
        TaviU64JsonObjectReader closing(std::move(params));
    }
    if (reader_ != nullptr)
        reader_->setCur(messageEnd_);
}

TaviU64JsonResponseView::TaviU64JsonResponseView(TaviU64JsonReader& reader, uint64_t const* messageEnd,
                                                 uint64_t const* idPosition)
    : reader_(&reader), messageEnd_(messageEnd), idPosition_(idPosition)
{
}

TaviU64JsonResponseView::TaviU64JsonResponseView(TaviU64JsonResponseView&& other) noexcept
    : reader_(other.reader_), messageEnd_(other.messageEnd_), idPosition_(other.idPosition_)
{
    other.reader_ = nullptr;
}

TaviU64JsonResponseView::~TaviU64JsonResponseView()
{
    // A caller can stop half way through a response and still find the cursor just past the
    // message.
    if (reader_ != nullptr)
        reader_->setCur(messageEnd_);
}

}  // namespace q0lyn
}  // namespace tavi
