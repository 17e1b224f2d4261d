#ifndef FRAMEWORK_TAVI_TAVIVALUE_H
#define FRAMEWORK_TAVI_TAVIVALUE_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tavi {
namespace q0lyn {

/// One debug-protocol value whose type is known only at run time. Scalars live
/// in one word; strings and byte arrays as bytes; word arrays, and arrays,
/// objects and messages as their raw U64JSON words, undecoded.
class TaviValue
{
public:
    enum Type : int32_t
    {
        Null = 0,
        Boolean = 1,
        NumberU64 = 2,
        NumberS64 = 3,
        NumberDouble = 4,
        String = 5,
        ByteArray = 6,
        U64Array = 7,
        Array = 8,
        Object = 9,
        Message = 10,
    };

    TaviValue() = default;
    TaviValue(char const* text);

    static TaviValue makeBool(bool value);
    static TaviValue makeU64(uint64_t value);
    static TaviValue makeS64(int64_t value);
    static TaviValue makeDouble(double value);
    static TaviValue makeString(std::string const& text);
    static TaviValue makeByteArray(uint8_t const* bytes, size_t count);
    static TaviValue makeU64Array(uint64_t const* words, size_t count);
    /// Array, Object or Message held as its complete U64JSON words.
    static TaviValue makeU64Json(Type type, uint64_t const* words, size_t count);

    Type getType() const { return type_; }
    char const* getTypeName() const;
    /// The scalar word: 0/1 for Boolean, the number, the bits of a double.
    uint64_t getNumberWord() const { return number_; }
    /// The characters of a String, the bytes of a ByteArray.
    std::string const& getBytes() const { return bytes_; }
    /// The words of a U64Array, the U64JSON words of an Array, Object or Message.
    std::vector<uint64_t> const& getWords() const { return words_; }

    /// Strict conversions: TaviErrorTypeMismatch (E_type_mismatch) when the
    /// value's type does not convert.
    std::string getAsString() const;
    double getAsDouble() const;
    std::vector<uint64_t> getAsU64Array() const;
    std::vector<uint8_t> getAsByteArray(size_t maxLength = SIZE_MAX) const;
    /// Array, Object and Message: their stored words and the count, without copying.
    void getU64JsonDataForObjectOrArray(uint64_t const*& words, size_t& count) const;

    /// Lenient conversions: never fail, answer `defaultValue` when they cannot.
    bool getAsBool(bool defaultValue) const;
    uint64_t convertToU64(uint64_t defaultValue) const;
    std::string toString() const;
    /// The raw words of the value (scalars: one word; byte forms padded).
    std::vector<uint64_t> toU64Words() const;

    bool operator==(TaviValue const& other) const;
    bool operator!=(TaviValue const& other) const { return !(*this == other); }

private:
    Type type_ = Null;
    uint64_t number_ = 0;
    std::string bytes_;
    std::vector<uint64_t> words_;
};

/// Name of a type code; "(invalid type)" for codes outside 0..10.
char const* getTaviValueTypeName(int32_t type);

using TaviValueMap = std::map<std::string, TaviValue>;
using TaviNameValueEntry = std::pair<std::string, TaviValue>;
using TaviNameValueList = std::vector<TaviNameValueEntry>;

/// Words of a name/value entry's value: E_type_mismatch for a String value or
/// one that getAsU64Array refuses, E_ok otherwise.
int32_t convertEntryToU64Array(TaviNameValueEntry const& entry, std::vector<uint64_t>& words);

/// One registered instance as the instance registry lists it.
struct TaviInstanceInfo
{
    uint64_t instId = 0;
    std::string instName;
    TaviValueMap properties;
};

namespace impl {

/// 2^63 and 2^64 as doubles: the bounds of the 64-bit integer ranges.
constexpr double kTwoPow63 = 9223372036854775808.0;
constexpr double kTwoPow64 = 18446744073709551616.0;

/// x truncated towards zero into `out`; false, leaving `out` alone, when x is
/// not in [0, 2^64) (NaN included).
inline bool doubleToU64(double x, uint64_t& out)
{
    if (!(x >= 0.0 && x < kTwoPow64))
        return false;
    out = x >= kTwoPow63 ? static_cast<uint64_t>(x - kTwoPow63) | 0x8000000000000000ull : static_cast<uint64_t>(x);
    return true;
}

}  // namespace impl

}  // namespace q0lyn
}  // namespace tavi

#endif
