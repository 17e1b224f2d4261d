#ifndef FRAMEWORK_TAVI_TAVIU64JSONWRITER_H
#define FRAMEWORK_TAVI_TAVIU64JSONWRITER_H

#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/TaviValue.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tavi {
namespace q0lyn {

class TaviU64JsonScope;
struct TaviCppInterfacePointer;
struct TaviEventCounterMode;
struct TaviPingResult;
struct TaviResourceInfo;
struct TaviParameterInfo;
struct TaviRegisterInfo;
struct TaviEnumElementInfo;
struct TaviInstantiationResult;
struct TaviInstantiationError;
struct TaviEventSourceInfo;
struct TaviEventFieldInfo;
struct TaviEventOptionInfo;
struct TaviEventStreamInfo;

/// Entries of a name and its argument strings (writeNameArgsList).
using TaviNameArgsList = std::vector<std::pair<std::string, std::vector<std::string>>>;

/// Growable buffer of U64JSON words. Containers are written in one pass: the
/// header is reserved with a placeholder and receives its length on closing.
/// Positions are word indices, since growth moves the storage. Not thread-safe.
class TaviU64JsonWriter
{
public:
    TaviU64JsonWriter() = default;
    TaviU64JsonWriter(TaviU64JsonWriter const& other);
    TaviU64JsonWriter(TaviU64JsonWriter&& other) noexcept;
    TaviU64JsonWriter& operator=(TaviU64JsonWriter const& other);
    TaviU64JsonWriter& operator=(TaviU64JsonWriter&& other) noexcept;
    ~TaviU64JsonWriter();

    uint64_t const* data() const { return begin_; }
    uint64_t* data() { return begin_; }
    size_t size() const { return static_cast<size_t>(end_ - begin_); }
    size_t capacity() const { return static_cast<size_t>(limit_ - begin_); }
    bool empty() const { return end_ == begin_; }
    uint64_t& operator[](size_t index) { return begin_[index]; }
    uint64_t operator[](size_t index) const { return begin_[index]; }
    std::vector<uint64_t> toVector() const { return std::vector<uint64_t>(begin_, end_); }

    /// Sets end back to begin; keeps the storage.
    void clear() { end_ = begin_; }
    /// Moves end to `index`, which must not lie past the words written.
    void setSize(size_t index);
    /// Makes room for `k` more words: allocates k + 2 * size() + 20 words.
    void grow(size_t k);
    /// Appends `k` words left for the caller to fill; returns the first.
    uint64_t* appendWords(size_t k)
    {
        if (static_cast<size_t>(limit_ - end_) < k)
            grow(k);
        uint64_t* p = end_;
        end_ += k;
        return p;
    }
    void appendWord(uint64_t word) { *appendWords(1) = word; }
    void appendWords(uint64_t const* words, size_t count);

    void writeNull();
    void writeBool(bool flag);
    void writeU64(uint64_t value);
    void writeS64(int64_t value);
    void writeDouble(double value);
    void writeString(char const* text, size_t length);
    void writeString(std::string const& text) { writeString(text.data(), text.size()); }
    void writeCString(char const* text);
    void writeKey(TaviU64JsonKey const& key);
    void writeU64Array(uint64_t const* words, size_t count);
    void writeU64Array(std::vector<uint64_t> const& words) { writeU64Array(words.data(), words.size()); }
    /// `count` bytes as a U64Array of (count + 7) / 8 words, least
    /// significant byte first, the last word zero padded.
    void writeBytesAsU64Array(uint8_t const* bytes, size_t count);
    /// The wrapped form {"__u8a": U64Array[native ByteArray]}.
    void writeByteArray(uint8_t const* bytes, size_t count);
    void writeValue(TaviValue const& value);
    /// Copies the complete value that starts at `firstWord` (size rule).
    void writeRawValue(uint64_t const* firstWord);

    TaviU64JsonScope beginObject();
    TaviU64JsonScope beginArray();
    /// Opens a response addressed to `destInstId`: placeholder, request id
    /// all ones, destination, error code 0 and a Null result (words 0 to 4).
    TaviU64JsonScope beginResponse(uint64_t destInstId);

    void writeNameArgsList(TaviNameArgsList const& entries);
    void writeNameValueList(TaviNameValueList const& entries);

    // Protocol records.
    void writeCppInterfacePointer(TaviCppInterfacePointer const& pointer);
    void writeEventCounterMode(TaviEventCounterMode const& mode);
    void writePingResult(TaviPingResult const& result);
    /// One member per entry, in ascending name order.
    void writeValueMap(TaviValueMap const& map);
    void writeResourceInfo(TaviResourceInfo const& info);
    void writeParameterInfo(TaviParameterInfo const& info);
    void writeRegisterInfo(TaviRegisterInfo const& info);
    void writeEnumElementInfo(TaviEnumElementInfo const& element);
    void writeInstantiationResult(TaviInstantiationResult const& result);
    void writeInstantiationError(TaviInstantiationError const& error);

    // Event records: members that hold their defaults are left out.
    void writeEventSourceInfo(TaviEventSourceInfo const& info);
    void writeEventFieldInfo(TaviEventFieldInfo const& field);
    void writeEventOptionInfo(TaviEventOptionInfo const& option);
    void writeEventStreamInfo(TaviEventStreamInfo const& info);

private:
    void release();

    uint64_t* begin_ = nullptr;
    uint64_t* end_ = nullptr;
    uint64_t* limit_ = nullptr;
};

/// An open object, array or response in a writer. Closing stores the header;
/// destroying an open scope closes it. Movable, not copyable.
class TaviU64JsonScope
{
public:
    /// RequestScope marks the header of a request; only its request writer
    /// stores that header, so closing it merely detaches.
    enum Kind : uint8_t
    {
        ObjectScope,
        ArrayScope,
        ResponseScope,
        RequestScope
    };

    TaviU64JsonScope() = default;
    TaviU64JsonScope(TaviU64JsonWriter* writer, size_t headerIndex, Kind kind)
        : writer_(writer), headerIndex_(headerIndex), kind_(kind)
    {
    }
    TaviU64JsonScope(TaviU64JsonScope&& other) noexcept;
    TaviU64JsonScope& operator=(TaviU64JsonScope&& other) noexcept;
    TaviU64JsonScope(TaviU64JsonScope const&) = delete;
    TaviU64JsonScope& operator=(TaviU64JsonScope const&) = delete;
    ~TaviU64JsonScope();

    bool isOpen() const { return writer_ != nullptr; }
    TaviU64JsonWriter* getWriter() const { return writer_; }
    size_t getHeaderIndex() const { return headerIndex_; }

    /// Counts one more member or element (the word after the header).
    void incrementCount() { ++(*writer_)[headerIndex_ + 1]; }
    /// Writes a member name and counts the member; the caller writes its value next.
    TaviU64JsonWriter& member(TaviU64JsonKey const& key)
    {
        writer_->writeKey(key);
        incrementCount();
        return *writer_;
    }

    void endObject();
    void endArray();
    /// Stores the response header; TaviInternalError when longer than 2^48-1 words.
    void finishResponse();
    void finishResponseNoexcept() noexcept;
    /// Closes the scope as what it was opened as.
    void close();
    /// Forgets the container without writing its header.
    void detach() { writer_ = nullptr; }

    void addStringArrayMember(TaviU64JsonKey const& key, std::vector<std::string> const& strings);
    void addValueMapMember(TaviU64JsonKey const& key, TaviValueMap const& map);
    void addEnumElementArrayMember(TaviU64JsonKey const& key, std::vector<TaviEnumElementInfo> const& elements,
                                   bool present);
    void addEventStreamInfoArrayMember(TaviU64JsonKey const& key, std::vector<TaviEventStreamInfo> const& infos);

private:
    /// As close(), but a response too long to close is left without its
    /// header instead of throwing; what destruction and reassignment use.
    void closeNoexcept() noexcept;

    TaviU64JsonWriter* writer_ = nullptr;
    size_t headerIndex_ = 0;
    Kind kind_ = ObjectScope;
};

/// An open request or notification: header, request id 0, destination,
/// method name and a params object whose first member is "instId".
class TaviU64JsonRequestWriter
{
public:
    TaviU64JsonRequestWriter() = default;
    TaviU64JsonRequestWriter(TaviU64JsonRequestWriter&& other) noexcept = default;
    TaviU64JsonRequestWriter& operator=(TaviU64JsonRequestWriter&& other) noexcept = default;
    ~TaviU64JsonRequestWriter();

    void beginRequest(TaviU64JsonWriter& writer, char const* method, uint64_t destInstId);
    void beginRequestStr(TaviU64JsonWriter& writer, std::string const& method, uint64_t destInstId);
    void beginRequestWithKey(TaviU64JsonWriter& writer, TaviU64JsonKey const& method, uint64_t destInstId);

    bool isBegun() const { return message_.isOpen(); }
    TaviU64JsonScope& params() { return params_; }
    bool isNotification() const { return notification_; }
    void setNotification(bool notification) { notification_ = notification; }
    size_t getHeaderIndex() const { return message_.getHeaderIndex(); }

    /// Closes params and stores the message header (0xE1 notification, else
    /// 0xE0). Does nothing when already finished. TaviInternalError "U64JSON
    /// encoding error: message too large" leaves the message open.
    void finish();

private:
    void beginCommon(TaviU64JsonWriter& writer, uint64_t destInstId);
    void openParams(TaviU64JsonWriter& writer, uint64_t destInstId);

    TaviU64JsonScope message_;
    TaviU64JsonScope params_;
    bool notification_ = true;
};

}  // namespace q0lyn
}  // namespace tavi

#endif
