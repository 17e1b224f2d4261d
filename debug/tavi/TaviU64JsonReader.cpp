/*
 * Decodes U64JSON, values packed into 64-bit words, in place through a cursor that the views share
 * by pointer. A typed read checks the first word and the words left, converts, and then steps the
 * cursor past the value. readArray, readObject, readRequest and readResponse validate a header and
 * return a view whose destructor puts the cursor on the end of that container or message, so a
 * caller may stop reading early. Member lookups leave the cursor on a value, which the typed read
 * that follows consumes. Type mismatches raised there pass through wrappers that attach the
 * member's name, while encoding errors pass unchanged.
 */
#include "debug/tavi/TaviU64JsonReader.h"

#include <cstring>
#include <utility>

#include "debug/tavi/Messages.h"
#include "debug/tavi/TaviErrorException.h"
#include "debug/tavi/TaviU64Json.h"

namespace tavi {
namespace q0lyn {

using namespace u64json;

namespace {

// Both powers are exact as doubles, while UINT64_MAX and INT64_MAX are not. The range checks
// therefore compare with a strict less-than against the first value that no longer fits.
constexpr double kTwoPow63 = 9223372036854775808.0;
constexpr double kTwoPow64 = 18446744073709551616.0;

[[noreturn]] void outOfData() { throw TaviErrorU64JsonEncodingError(msg::kOutOfData); }

// Raises the one error type that withMemberName and withMemberKey catch. A failure that should
// carry a member name has to come through this type, not through an encoding error.
[[noreturn]] void mismatch(const char* text) { throw TaviErrorTypeMismatch(text); }

// A container or message whose header claims 0 words cannot be stepped over.
void checkNonEmptySize(uint64_t firstWord, uint64_t size) {
    // A size of 0 would leave the cursor in place, and a loop such as the one in findMember would
    // never end. The top nibble of the first word only selects which error is raised.
    if (size != 0) return;
    if (topNibble(firstWord) == 0xA) throw TaviErrorU64JsonEncodingError(msg::kMalformattedArray);
    if (topNibble(firstWord) == 0xB) throw TaviErrorU64JsonEncodingError(msg::kMalformattedObject);
    throw TaviErrorU64JsonEncodingError(msg::kOutOfData);
}

// Here n counts bytes, not words, and the caller has already checked that they lie inside the
// range. Bytes are taken in memory order.
void copyBytes(const uint64_t* words, uint64_t n, std::vector<uint8_t>& out) {
    out.resize(static_cast<size_t>(n));
    // An empty vector may return a null data pointer, which memcpy must not receive even for 0
    // bytes.
    if (n != 0) std::memcpy(out.data(), words, static_cast<size_t>(n));
}

// Emits the least significant byte first: 0x0102 gives 02 01 followed by six zero bytes. On a
// little-endian machine this is the order copyBytes produces from the same word.
void appendWordBytes(uint64_t word, std::vector<uint8_t>& out) {
    for (int b = 0; b < 8; ++b) out.push_back(static_cast<uint8_t>(word >> (8 * b)));
}

// Rethrows a type mismatch raised while reading a member's value with the
// member named in its data; other failures pass unchanged.
template <typename Read>
auto withMemberName(const std::string& name, Read read) -> decltype(read()) {
    try {
        return read();
    } catch (const TaviErrorTypeMismatch& e) {
        // The caught error is const, so the name goes into a copy, which is then thrown in its
        // place.
        TaviErrorTypeMismatch named(e);
        named.setMemberNameDataFromString(name);
        throw named;
    }
}

// Same as withMemberName for a caller that holds a packed key, so no std::string has to be built
// for a read that succeeds. The return type follows read, which may return void.
template <typename Read>
auto withMemberKey(const TaviU64JsonKey& key, Read read) -> decltype(read()) {
    try {
        return read();
    } catch (const TaviErrorTypeMismatch& e) {
        TaviErrorTypeMismatch named(e);
        named.setMemberNameData(key);
        throw named;
    }
}

}  // namespace

// ---- containers ----

TaviU64JsonArrayReader TaviU64JsonReader::readArray() {
    if (atEnd()) outOfData();
    const uint64_t header = *cur_;
    if (topNibble(header) != 0xA) mismatch(msg::kExpectedArray);
    if (remaining() < 2) outOfData();
    // The low 60 bits count the words of the whole array, including this header and the count word
    // after it.
    const uint64_t length = header & 0x0FFFFFFFFFFFFFFFull;
    // Testing length < 2 first keeps length - 2 from wrapping around. With length 5 the count may
    // be at most 3.
    if (length > remaining()) throw TaviErrorU64JsonEncodingError(msg::kArrayLengthExceeds);
    // Every element takes at least one word: a larger count is not an array.
    if (length < 2 || cur_[1] > length - 2) throw TaviErrorU64JsonEncodingError(msg::kMalformattedArray);
    const uint64_t count = cur_[1];
    const uint64_t* arrayEnd = cur_ + length;
    // The cursor moves before the view is built because the view's constructor takes the reader's
    // position as its first element. Failures above leave the cursor on the header.
    cur_ += 2;
    return TaviU64JsonArrayReader(*this, count, arrayEnd);
}

TaviU64JsonObjectReader TaviU64JsonReader::readObject() {
    if (atEnd()) outOfData();
    const uint64_t header = *cur_;
    if (topNibble(header) != 0xB) mismatch(msg::kExpectedObject);
    if (remaining() < 2) outOfData();
    const uint64_t length = header & 0x0FFFFFFFFFFFFFFFull;
    // Length counts the header and count words too: with length 7, five words remain for members,
    // so the count may be at most 2.
    if (length > remaining()) throw TaviErrorU64JsonEncodingError(msg::kObjectLengthExceeds);
    // Every member takes at least two words: a larger count is not an object.
    if (length < 2 || cur_[1] > (length - 2) / 2) throw TaviErrorU64JsonEncodingError(msg::kMalformattedObject);
    const uint64_t count = cur_[1];
    const uint64_t* objectEnd = cur_ + length;
    cur_ += 2;
    return TaviU64JsonObjectReader(*this, count, objectEnd);
}

// Word 0 is the header, the id position is word 1, and the method name starts at word 3 with the
// params object right after it. Top byte 0xE1 marks a notification, 0xE0 a request.
TaviU64JsonRequestView TaviU64JsonReader::readRequest() {
    if (remaining() < 4) outOfData();
    const uint64_t header = *cur_;
    if (topByte(header) != 0xE0 && topByte(header) != 0xE1) mismatch(msg::kExpectedRequest);
    if (((header >> 48) & 0xFF) != 0x20) throw TaviErrorU64JsonEncodingError(msg::kBadJsonRpcVersion);
    const uint64_t length = header & kLow48;
    if (length > remaining()) throw TaviErrorU64JsonEncodingError(msg::kRequestLengthExceeds);
    // A length of 3 or less leaves no word for the method name.
    if (length <= 3) throw TaviErrorU64JsonEncodingError(msg::kMalformattedRequest);
    const uint64_t* start = cur_;
    const uint64_t* messageEnd = cur_ + length;
    // Method name and params must lie inside the message, not merely inside the buffer.
    TaviU64JsonReader inside(start + 3, messageEnd);
    std::string_view method;
    inside.readStringView(method);
    {
        // Check the params against the message's end; the view below reads them.
        TaviU64JsonReader params(inside);
        // The returned view is a temporary that closes at once and moves only the cursor of the
        // copy, so inside still stands on the params header.
        params.readObject();
    }
    // This reader moves only after the method and params have passed the checks, so a failure up
    // to here leaves it on the message header.
    cur_ = inside.cur();
    TaviU64JsonRequestView view(*this, messageEnd, start + 1, topByte(header) == 0xE1);
    view.method = method;
    // Opened on this reader, not on inside, because the view keeps a pointer to its reader and
    // inside is gone after the return. The temporary gives up its reader in the move and so does
    // not shift the cursor.
    view.params = readObject();
    return view;
}

TaviU64JsonResponseView TaviU64JsonReader::readResponse() {
    if (remaining() < 5) outOfData();
    const uint64_t header = *cur_;
    if (topByte(header) != 0xE2) mismatch(msg::kExpectedResponse);
    if (((header >> 48) & 0xFF) != 0x20) throw TaviErrorU64JsonEncodingError(msg::kBadJsonRpcVersion);
    const uint64_t length = header & kLow48;
    if (length > remaining()) throw TaviErrorU64JsonEncodingError(msg::kResponseLengthExceeds);
    // At least one word must follow the first four.
    if (length <= 4) throw TaviErrorU64JsonEncodingError(msg::kMalformattedResponse);
    const uint64_t* messageEnd = cur_ + length;
    // The step comes before the view is built, since word 1 is both the id position and the place
    // where the caller starts reading.
    ++cur_;
    return TaviU64JsonResponseView(*this, messageEnd, cur_);
}

// ---- sizes ----

uint64_t TaviU64JsonReader::peekValueSize() const {
    // The size is derived from the first word alone, so it may be 0 or larger than what is left.
    // Callers have to compare it with remaining() before they use it.
    if (atEnd()) outOfData();
    return getU64JsonValueSize(*cur_);
}

void TaviU64JsonReader::skipValue() {
    const uint64_t size = peekValueSize();
    checkNonEmptySize(*cur_, size);
    if (size > remaining()) {
        // On an overrun the cursor goes to the end before the throw, so a caller that catches the
        // error finds atEnd() true and cannot loop on the same value.
        cur_ = end_;
        outOfData();
    }
    cur_ += size;
}

// Bounds are checked against the other reader, and the new end is the end of that single value.
// Reads through this reader then cannot run into the value's neighbours.
void TaviU64JsonReader::initOnNextValue(const TaviU64JsonReader& other) {
    const uint64_t size = other.peekValueSize();
    if (size > other.remaining()) outOfData();
    cur_ = other.cur_;
    end_ = other.cur_ + size;
}

// ---- typed reads ----

void TaviU64JsonReader::readStringView(std::string_view& out, bool isMemberName) {
    if (atEnd()) outOfData();
    const uint64_t w = *cur_;
    const unsigned top = topByte(w);
    // Short form: the low byte is the length and the characters start in the byte after it, so the
    // view begins at byte 1 of the word. Seven characters fit in one word (7 / 8 + 1 = 1), eight
    // need two.
    if (top >= 0x20 && top <= 0x7F) {
        const size_t length = static_cast<size_t>(w & 0xFF);
        const size_t words = length / 8 + 1;
        if (words > remaining()) outOfData();
        out = std::string_view(reinterpret_cast<const char*>(cur_) + 1, length);
        cur_ += words;
    } else if (top == 0xCC) {
        const uint64_t length = w & kLow56;
        const uint64_t words = (length + 7) / 8;
        // The header takes one word itself, so the character words must be strictly fewer than the
        // words left: 24 characters fill 3 words and need 4 remaining.
        if (words >= remaining()) outOfData();
        out = std::string_view(reinterpret_cast<const char*>(cur_ + 1), static_cast<size_t>(length));
        cur_ += 1 + words;
    } else if (isMemberName) {
        // An encoding error rather than a mismatch, so that the member wrappers do not attach the
        // name of an enclosing member to it.
        throw TaviErrorU64JsonEncodingError(msg::kMemberNameNotString);
    } else {
        mismatch(msg::kValueNotString);
    }
}

// The text is copied only after the view was read, so out keeps its old content when the value is
// not a string.
void TaviU64JsonReader::readString(std::string& out, bool isMemberName) {
    std::string_view view;
    readStringView(view, isMemberName);
    out.assign(view.data(), view.size());
}

uint64_t TaviU64JsonReader::readU64() {
    if (atEnd()) outOfData();
    const uint64_t w = *cur_;
    const unsigned nibble = topNibble(w);
    // With top nibble 0x0 or 0xF the word is the number itself. Values between these two ranges
    // take a second word behind a 0xC0 header.
    if (nibble == 0x0 || nibble == 0xF) {
        ++cur_;
        return w;
    }
    // Top nibble 0x1 holds a small negative number; readS64 shows how it is restored.
    if (nibble == 0x1) mismatch(msg::kNegativeToU64);
    switch (topByte(w)) {
    case 0xC0:
    case 0xC1:
    case 0xCA: {
        if (remaining() < 2) outOfData();
        const uint64_t v = cur_[1];
        uint64_t result = v;
        // The cursor has not moved yet, so a refused value leaves it on the first word, where the
        // caller can try another type.
        if (topByte(w) == 0xC1 && static_cast<int64_t>(v) < 0) mismatch(msg::kNegativeToU64);
        if (topByte(w) == 0xCA) {
            double x;
            std::memcpy(&x, &v, sizeof x);
            // 2^64 itself and NaN do not fit: they are refused, not folded to 2^63.
            if (!(x >= 0.0 && x < kTwoPow64)) mismatch(msg::kDoubleRangeU64);
            // The upper half is converted by taking 2^63 off and setting bit 63 again: 2^63 + 2048
            // becomes 2048 with bit 63 set. Fractions are cut off, so 2.9 gives 2.
            result = x >= kTwoPow63 ? static_cast<uint64_t>(x - kTwoPow63) | 0x8000000000000000ull
                                    : static_cast<uint64_t>(x);
        }
        cur_ += 2;
        return result;
    }
    // Top bytes 0xCE and 0xCF read as the numbers 0 and 1; the lower bits are not looked at.
    case 0xCE: ++cur_; return 0;
    case 0xCF: ++cur_; return 1;
    default: mismatch(msg::kNonNumericToNumber);
    }
}

int64_t TaviU64JsonReader::readS64() {
    if (atEnd()) outOfData();
    const uint64_t w = *cur_;
    // Only top nibble 0x0 is accepted as a plain word here. The 0xF words that readU64 takes
    // exceed INT64_MAX and end in the mismatch of the default branch.
    if (w <= 0x0FFFFFFFFFFFFFFFull) {
        ++cur_;
        return static_cast<int64_t>(w);
    }
    if (topNibble(w) == 0x1) {
        ++cur_;
        // The stored nibble 0x1 stands in for the sign bits 0xF: 0x1FFFFFFFFFFFFFFF becomes all
        // ones, which is -1, and 0x1000000000000000 becomes -2^60.
        return static_cast<int64_t>(w | 0xF000000000000000ull);
    }
    switch (topByte(w)) {
    case 0xC0:
    case 0xC1:
    case 0xCA: {
        if (remaining() < 2) outOfData();
        const uint64_t v = cur_[1];
        int64_t result = static_cast<int64_t>(v);
        if (topByte(w) == 0xC0 && v >= 0x8000000000000000ull) mismatch(msg::kHighPositiveToS64);
        if (topByte(w) == 0xCA) {
            double x;
            std::memcpy(&x, &v, sizeof x);
            // The range is half open: -2^63 fits and 2^63 does not. Written as a negated test, it
            // also refuses NaN, for which both comparisons are false.
            if (!(x >= -kTwoPow63 && x < kTwoPow63)) mismatch(msg::kDoubleRangeS64);
            result = static_cast<int64_t>(x);
        }
        cur_ += 2;
        return result;
    }
    case 0xCE: ++cur_; return 0;
    case 0xCF: ++cur_; return 1;
    default: mismatch(msg::kNonNumericToS64);
    }
}

// Accepts the same number forms as the integer reads but has no range check. Integers beyond 2^53
// may be rounded to the nearest double.
double TaviU64JsonReader::readDouble() {
    if (atEnd()) outOfData();
    const uint64_t w = *cur_;
    const unsigned nibble = topNibble(w);
    if (nibble == 0x0 || nibble == 0xF) {
        ++cur_;
        return static_cast<double>(w);
    }
    if (nibble == 0x1) {
        ++cur_;
        return static_cast<double>(static_cast<int64_t>(w | 0xF000000000000000ull));
    }
    switch (topByte(w)) {
    case 0xC0:
    case 0xC1:
    case 0xCA: {
        if (remaining() < 2) outOfData();
        const uint64_t v = cur_[1];
        double x;
        if (topByte(w) == 0xC0) {
            x = static_cast<double>(v);
        } else if (topByte(w) == 0xC1) {
            x = static_cast<double>(static_cast<int64_t>(v));
        } else {
            // The bits are copied unchanged, so NaN and infinities pass through.
            std::memcpy(&x, &v, sizeof x);
        }
        cur_ += 2;
        return x;
    }
    case 0xCE: ++cur_; return 0.0;
    case 0xCF: ++cur_; return 1.0;
    default: mismatch(msg::kNonNumericToDouble);
    }
}

bool TaviU64JsonReader::readBool() {
    if (atEnd()) outOfData();
    const uint64_t w = *cur_;
    // Besides the two boolean words, the one-word integers 0 and 1 are accepted. A number stored
    // in two words is refused, even if its value is 0 or 1.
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

// Takes four encodings: a native u64 array (0x80), a generic array of numbers (0xA0), an object
// wrapping a byte array (0xB0) and a native byte array (0xCB). The first two yield 8 bytes per
// number.
void TaviU64JsonReader::readByteArray(std::vector<uint8_t>& out) {
    if (atEnd()) outOfData();
    const uint64_t w = *cur_;
    const unsigned top = topByte(w);
    if (top == 0x80) {
        const uint64_t n = w & kLow56;
        if (n >= remaining()) outOfData();
        copyBytes(cur_ + 1, n * 8, out);
        cur_ += 1 + n;
        return;
    }
    if (top == 0xA0) {
        // Unwinding destroys the array view first, which puts the cursor on the array's end. The
        // handler then moves it back to the header saved here, so that a mismatch leaves the value
        // unread.
        const uint64_t* header = cur_;
        std::vector<uint8_t> bytes;
        try {
            TaviU64JsonArrayReader array = readArray();
            for (uint64_t i = 0; i < array.count(); ++i) {
                // The count alone is no guarantee: two numbers of two words each need 4 words, yet
                // a count of 2 is also accepted with only 2. The reader's own end may lie far
                // beyond the array, so the array's end is tested before each element.
                if (!array.hasNext()) outOfData();
                appendWordBytes(readU64(), bytes);
            }
        } catch (const TaviErrorTypeMismatch&) {
            cur_ = header;
            throw;
        }
        // Elements are gathered in a local vector, so out is untouched if one of them fails.
        out.swap(bytes);
        return;
    }
    if (top == 0xB0 && isWrappedByteArray(cur_, remaining())) {
        const uint64_t length = w & kLow56;
        // In the wrapped form word 4 is the byte array's own header with its byte count, and the
        // data starts at word 5. The cursor then advances by the length of the whole object.
        copyBytes(cur_ + 5, cur_[4] & kLow56, out);
        cur_ += length;
        return;
    }
    if (top == 0xCB) {
        const uint64_t n = w & kLow56;
        // The byte count is rounded up to whole words: 9 bytes occupy 2 words, plus one for the
        // header.
        if ((n + 7) / 8 >= remaining()) outOfData();
        copyBytes(cur_ + 1, n, out);
        cur_ += 1 + (n + 7) / 8;
        return;
    }
    throw TaviErrorTypeMismatch(std::string(msg::kExpectedByteArray) +
                                getTaviValueTypeName(getU64JsonValueType(w)) + ".");
}

void TaviU64JsonReader::readU64Array(std::vector<uint64_t>& out) {
    if (atEnd()) outOfData();
    const uint64_t w = *cur_;
    const unsigned top = topByte(w);
    if (top == 0x80) {
        const uint64_t n = w & kLow56;
        if (n >= remaining()) outOfData();
        out.assign(cur_ + 1, cur_ + 1 + n);
        cur_ += 1 + n;
        return;
    }
    if (top == 0xA0) {
        const uint64_t* header = cur_;
        std::vector<uint64_t> words;
        try {
            TaviU64JsonArrayReader array = readArray();
            // The reservation is bounded because readArray has already limited the count to the
            // words present in the array.
            words.reserve(static_cast<size_t>(array.count()));
            for (uint64_t i = 0; i < array.count(); ++i) {
                if (!array.hasNext()) outOfData();
                words.push_back(readU64());
            }
        } catch (const TaviErrorTypeMismatch&) {
            cur_ = header;
            throw;
        }
        out.swap(words);
        return;
    }
    const bool wrapped = top == 0xB0 && isWrappedByteArray(cur_, remaining());
    if (wrapped || top == 0xCB) {
        // Both byte array forms are reduced to a pointer to the native header, which for a wrapped
        // one is word 4 of the object.
        const uint64_t* native = wrapped ? cur_ + 4 : cur_;
        const uint64_t n = *native & kLow56;
        // The bytes are taken as whole words, so 16 bytes give 2 numbers while 12 are refused.
        if (n % 8 != 0) mismatch(msg::kUnalignedByteArray);
        const uint64_t words = n / 8;
        // The wrapped form relies on isWrappedByteArray, which was given remaining(), for its
        // bounds.
        if (!wrapped && words >= remaining()) outOfData();
        out.assign(native + 1, native + 1 + words);
        cur_ = native + 1 + words;
        return;
    }
    throw TaviErrorTypeMismatch(std::string(msg::kExpectedU64Array) + getTaviValueTypeName(getU64JsonValueType(w)) +
                                ".");
}

void TaviU64JsonReader::readValue(TaviValue& out) {
    if (atEnd()) outOfData();
    const uint64_t w = *cur_;
    // This test must precede the type switch: the type is derived from the first word alone, and
    // for a wrapped byte array that word is an ordinary object header.
    if (topByte(w) == 0xB0 && isWrappedByteArray(cur_, remaining())) {
        std::vector<uint8_t> bytes;
        readByteArray(bytes);
        out = TaviValue::makeByteArray(bytes.data(), bytes.size());
        return;
    }
    const TaviValue::Type type = getU64JsonValueType(w);
    switch (type) {
    case TaviValue::Null:
        // The type comes from part of the word's possible values, so the exact null word is still
        // demanded here.
        if (w != kNull) mismatch(msg::kNotNull);
        ++cur_;
        out = TaviValue();
        return;
    case TaviValue::Boolean: out = TaviValue::makeBool(readBool()); return;
    case TaviValue::NumberU64: out = TaviValue::makeU64(readU64()); return;
    case TaviValue::NumberS64: out = TaviValue::makeS64(readS64()); return;
    case TaviValue::NumberDouble: out = TaviValue::makeDouble(readDouble()); return;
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
        checkNonEmptySize(w, size);
        if (size > remaining()) outOfData();
        // Values without a case above are not decoded; they are handed on as their raw words,
        // after the size check has shown that all of them lie in range.
        out = TaviValue::makeU64Json(type, cur_, static_cast<size_t>(size));
        cur_ += size;
        return;
    }
    }
}

// Reads through a copied cursor over the same words, so this reader stays on the value.
void TaviU64JsonReader::readValueCopy(TaviValue& out) const {
    TaviU64JsonReader copy(*this);
    copy.readValue(out);
}

void TaviU64JsonReader::readValueMap(TaviValueMap& out) {
    TaviU64JsonObjectReader object = readObject();
    // The map is cleared only once the header has proved to be an object. A failure in a later
    // member leaves the members read so far in out.
    out.clear();
    std::string name;
    TaviValue value;
    while (object.nextMember(name, value)) out[name] = std::move(value);
}

// The vector is resized before any element is read, so a failure partway leaves it at full size
// with the remaining entries unread.
void TaviU64JsonReader::readStringArray(std::vector<std::string>& out) {
    TaviU64JsonArrayReader array = readArray();
    out.resize(static_cast<size_t>(array.count()));
    for (auto& entry : out) {
        if (!array.hasNext()) outOfData();
        readString(entry);
    }
}

// ---- array view ----

TaviU64JsonArrayReader::TaviU64JsonArrayReader(TaviU64JsonReader& reader, uint64_t count, const uint64_t* arrayEnd)
    : reader_(&reader), count_(count), end_(arrayEnd), first_(reader.cur()) {}

TaviU64JsonArrayReader::TaviU64JsonArrayReader(TaviU64JsonArrayReader&& other) noexcept
    : reader_(other.reader_), count_(other.count_), end_(other.end_), first_(other.first_) {
    // Only one view may close the array. Without this the moved-from view would shift the cursor a
    // second time when it is destroyed.
    other.reader_ = nullptr;
}

// Runs during unwinding too, and sets the position whatever was read. If an outer view closed
// before an inner one, the inner would pull the cursor back into the outer container, hence the
// reverse order of destruction.
TaviU64JsonArrayReader::~TaviU64JsonArrayReader() {
    if (reader_ != nullptr) reader_->setCur(end_);
}

// ---- object view ----

TaviU64JsonObjectReader::TaviU64JsonObjectReader(TaviU64JsonReader& reader, uint64_t count,
                                                 const uint64_t* objectEnd)
    : reader_(&reader), count_(count), end_(objectEnd), first_(reader.cur()) {}

TaviU64JsonObjectReader::TaviU64JsonObjectReader(TaviU64JsonObjectReader&& other) noexcept
    : reader_(other.reader_), count_(other.count_), end_(other.end_), first_(other.first_) {
    other.reader_ = nullptr;
}

TaviU64JsonObjectReader& TaviU64JsonObjectReader::operator=(TaviU64JsonObjectReader&& other) noexcept {
    if (this != &other) {
        // The object held so far is closed first, exactly as its destructor would do it. The
        // self-assignment test above keeps the view from dropping its own reader.
        if (reader_ != nullptr) reader_->setCur(end_);
        reader_ = other.reader_;
        count_ = other.count_;
        end_ = other.end_;
        first_ = other.first_;
        other.reader_ = nullptr;
    }
    return *this;
}

TaviU64JsonObjectReader::~TaviU64JsonObjectReader() {
    if (reader_ != nullptr) reader_->setCur(end_);
}

// Each lookup restarts at the first member, so members can be asked for in any order, at the cost
// of a linear scan. With duplicate names the first one wins, whereas readValueMap keeps the last.
bool TaviU64JsonObjectReader::findMember(const TaviU64JsonKey& key) {
    TaviU64JsonReader& r = *reader_;
    r.setCur(first_);
    while (r.cur() < end_) {
        const uint64_t* name = r.cur();
        // The first word holds the length and up to 7 characters, so most other names drop out
        // after one comparison. For "code" it is 0x20000065646F6304: length 4, then the letters
        // from the low end, with 0x20 on top.
        if (name[0] == key.words[0]) {
            // Equal first words mean equal lengths, hence equal word counts.
            if (key.wordCount > r.remaining()) outOfData();
            bool equal = true;
            for (uint32_t i = 1; i < key.wordCount; ++i) equal = equal && name[i] == key.words[i];
            if (equal) {
                r.setCur(name + key.wordCount);
                return true;
            }
        }
        // The name is a value with its own size, so one skip passes the name and the second the
        // member's value.
        r.skipValue();
        r.skipValue();
    }
    return false;
}

// Compares names as text instead of packed words, so it also finds names stored in the long string
// form. Reading the name has already moved the cursor, which on a match stands on the value.
bool TaviU64JsonObjectReader::findMemberByName(const std::string& wanted) {
    TaviU64JsonReader& r = *reader_;
    r.setCur(first_);
    std::string_view name;
    while (r.cur() < end_) {
        r.readStringView(name, true);
        if (name == wanted) return true;
        r.skipValue();
    }
    return false;
}

// Besides raising the error for a missing member, this places the cursor on the value, so the read
// must follow directly. It expands to an if without braces and evaluates key twice.
#define TAVI_MANDATORY(key) \
    if (!findMember(key)) throw TaviErrorUnknownMember(key)

std::string TaviU64JsonObjectReader::readString(const TaviU64JsonKey& key) {
    std::string out;
    readString(key, out);
    return out;
}

void TaviU64JsonObjectReader::readString(const TaviU64JsonKey& key, std::string& out) {
    TAVI_MANDATORY(key);
    withMemberKey(key, [&] { reader_->readString(out); });
}

uint64_t TaviU64JsonObjectReader::readU64(const TaviU64JsonKey& key) {
    TAVI_MANDATORY(key);
    return withMemberKey(key, [&] { return reader_->readU64(); });
}

int64_t TaviU64JsonObjectReader::readS64(const TaviU64JsonKey& key) {
    TAVI_MANDATORY(key);
    return withMemberKey(key, [&] { return reader_->readS64(); });
}

bool TaviU64JsonObjectReader::readBool(const TaviU64JsonKey& key) {
    TAVI_MANDATORY(key);
    return withMemberKey(key, [&] { return reader_->readBool(); });
}

void TaviU64JsonObjectReader::readValue(const TaviU64JsonKey& key, TaviValue& out) {
    TAVI_MANDATORY(key);
    withMemberKey(key, [&] { reader_->readValue(out); });
}

void TaviU64JsonObjectReader::readU64Array(const TaviU64JsonKey& key, std::vector<uint64_t>& out) {
    TAVI_MANDATORY(key);
    withMemberKey(key, [&] { reader_->readU64Array(out); });
}

// A mismatch inside the map passes two wrappers: first the one in nextMember for the inner member,
// then this one for key.
void TaviU64JsonObjectReader::readValueMap(const TaviU64JsonKey& key, TaviValueMap& out) {
    TAVI_MANDATORY(key);
    withMemberKey(key, [&] { reader_->readValueMap(out); });
}

#undef TAVI_MANDATORY

// The default covers a missing member only. One with the wrong type still raises a mismatch, with
// present already true and out unchanged.
void TaviU64JsonObjectReader::readU64OrDefault(const TaviU64JsonKey& key, uint64_t& out, bool& present,
                                               uint64_t def) {
    present = findMember(key);
    out = present ? withMemberKey(key, [&] { return reader_->readU64(); }) : def;
}

void TaviU64JsonObjectReader::readStringOrDefault(const TaviU64JsonKey& key, std::string& out, bool& present,
                                                  const std::string& def) {
    present = findMember(key);
    if (present) {
        withMemberKey(key, [&] { reader_->readString(out); });
    } else {
        out = def;
    }
}

void TaviU64JsonObjectReader::readBoolOrDefault(const TaviU64JsonKey& key, bool& out, bool& present, bool def) {
    present = findMember(key);
    out = present ? withMemberKey(key, [&] { return reader_->readBool(); }) : def;
}

void TaviU64JsonObjectReader::readU64ArrayOrDefault(const TaviU64JsonKey& key, std::vector<uint64_t>& out,
                                                    bool& present, const std::vector<uint64_t>& def) {
    present = findMember(key);
    if (present) {
        withMemberKey(key, [&] { reader_->readU64Array(out); });
    } else {
        out = def;
    }
}

// Since readValueMap clears out and then fills it, a failing member can leave a partial map here,
// not the default.
void TaviU64JsonObjectReader::readValueMapOrDefault(const TaviU64JsonKey& key, TaviValueMap& out, bool& present,
                                                    const TaviValueMap& def) {
    present = findMember(key);
    if (present) {
        withMemberKey(key, [&] { reader_->readValueMap(out); });
    } else {
        out = def;
    }
}

void TaviU64JsonObjectReader::readStringArrayOrDefault(const TaviU64JsonKey& key, std::vector<std::string>& out,
                                                       bool& present, const std::vector<std::string>& def) {
    present = findMember(key);
    if (present) {
        withMemberKey(key, [&] { reader_->readStringArray(out); });
    } else {
        out = def;
    }
}

// A member whose value is null counts as present, so out becomes a null value and def is not used.
void TaviU64JsonObjectReader::readValueOrDefault(const TaviU64JsonKey& key, TaviValue& out, bool& present,
                                                 const TaviValue& def) {
    present = findMember(key);
    if (present) {
        withMemberKey(key, [&] { reader_->readValue(out); });
    } else {
        out = def;
    }
}

// False means that the member is missing, and out is then untouched. A value of the wrong type
// raises a mismatch, as in the mandatory reads.
bool TaviU64JsonObjectReader::tryReadU64(const TaviU64JsonKey& key, uint64_t& out) {
    if (!findMember(key)) return false;
    out = withMemberKey(key, [&] { return reader_->readU64(); });
    return true;
}

bool TaviU64JsonObjectReader::tryReadValue(const TaviU64JsonKey& key, TaviValue& out) {
    if (!findMember(key)) return false;
    withMemberKey(key, [&] { reader_->readValue(out); });
    return true;
}

bool TaviU64JsonObjectReader::tryReadString(const TaviU64JsonKey& key, std::string& out) {
    if (!findMember(key)) return false;
    withMemberKey(key, [&] { reader_->readString(out); });
    return true;
}

bool TaviU64JsonObjectReader::tryReadBool(const TaviU64JsonKey& key, bool& out) {
    if (!findMember(key)) return false;
    out = withMemberKey(key, [&] { return reader_->readBool(); });
    return true;
}

// Continues from the reader's current position, which must be the start of a member. After
// findMember the cursor stands on a value, so read that value or call rewind() before iterating.
bool TaviU64JsonObjectReader::nextMember(std::string& name, TaviValue& value) {
    if (reader_->cur() >= end_) return false;
    reader_->readString(name, true);
    withMemberName(name, [&] { reader_->readValue(value); });
    return true;
}

// ---- message views ----

TaviU64JsonRequestView::TaviU64JsonRequestView(TaviU64JsonReader& reader, const uint64_t* messageEnd,
                                               const uint64_t* idPosition, bool notification)
    : reader_(&reader), messageEnd_(messageEnd), idPosition_(idPosition), notification_(notification) {}

// The method view points into the message words, so it stays valid after the move. Both params and
// reader_ are taken over, which leaves the old view with nothing to close.
TaviU64JsonRequestView::TaviU64JsonRequestView(TaviU64JsonRequestView&& other) noexcept
    : method(std::move(other.method)),
      params(std::move(other.params)),
      reader_(other.reader_),
      messageEnd_(other.messageEnd_),
      idPosition_(other.idPosition_),
      notification_(other.notification_) {
    other.reader_ = nullptr;
}

// Members are destroyed after the destructor's body, so params would close last and pull the
// cursor back to the end of its object. Moving it into a local closes it first, and the message
// end is set after that.
TaviU64JsonRequestView::~TaviU64JsonRequestView() {
    { TaviU64JsonObjectReader closing(std::move(params)); }
    if (reader_ != nullptr) reader_->setCur(messageEnd_);
}

TaviU64JsonResponseView::TaviU64JsonResponseView(TaviU64JsonReader& reader, const uint64_t* messageEnd,
                                                 const uint64_t* idPosition)
    : reader_(&reader), messageEnd_(messageEnd), idPosition_(idPosition) {}

TaviU64JsonResponseView::TaviU64JsonResponseView(TaviU64JsonResponseView&& other) noexcept
    : reader_(other.reader_), messageEnd_(other.messageEnd_), idPosition_(other.idPosition_) {
    // The moved-from view must not reposition the reader, which the new view now closes.
    other.reader_ = nullptr;
}

// Sets the cursor to the message end however much was read. Views opened inside the response must
// be gone by then, or their destructors would move it back.
TaviU64JsonResponseView::~TaviU64JsonResponseView() {
    if (reader_ != nullptr) reader_->setCur(messageEnd_);
}

}  // namespace q0lyn
}  // namespace tavi
