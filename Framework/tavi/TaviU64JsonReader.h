#ifndef FRAMEWORK_TAVI_TAVIU64JSONREADER_H
#define FRAMEWORK_TAVI_TAVIU64JSONREADER_H

#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/TaviValue.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tavi {
namespace q0lyn {

class TaviU64JsonObjectReader;
class TaviU64JsonArrayReader;
class TaviU64JsonRequestView;
class TaviU64JsonResponseView;
struct TaviCppInterfacePointer;
struct TaviEnumElementInfo;
struct TaviEventOptionInfo;
struct TaviEventFieldInfo;
struct TaviEventSourceInfo;
struct TaviEventCounterMode;
struct TaviEventStreamInfo;
struct TaviInstantiationError;
struct TaviInstantiationResult;
struct TaviParameterInfo;
struct TaviPingResult;
struct TaviRegisterInfo;
struct TaviResourceGroupInfo;
struct TaviResourceInfo;
struct TaviResourceReadResult;

using TaviEventOptionInfoMap = std::map<std::string, TaviEventOptionInfo>;

/// Cursor over a range of U64JSON words, decoding in place. Every read is
/// bounded by `end`: data that runs past it raises "Out of data." and nothing
/// is read beyond it. Owns no words; copies share them.
class TaviU64JsonReader
{
public:
    TaviU64JsonReader() = default;
    TaviU64JsonReader(uint64_t const* begin, uint64_t const* end) : cur_(begin), end_(end) {}
    TaviU64JsonReader(uint64_t const* begin, size_t count) : cur_(begin), end_(begin + count) {}

    uint64_t const* cur() const { return cur_; }
    uint64_t const* end() const { return end_; }
    void setCur(uint64_t const* cur) { cur_ = cur; }
    size_t remaining() const { return static_cast<size_t>(end_ - cur_); }
    bool atEnd() const { return cur_ >= end_; }

    TaviU64JsonArrayReader readArray();
    TaviU64JsonObjectReader readObject();
    /// Enter a request/notification or a response message; see TaviIncomingRequest.
    TaviU64JsonRequestView readRequest();
    TaviU64JsonResponseView readResponse();

    /// Size of the value at cur; inline, as are skipValue and findMember,
    /// because member lookup steps over every value before the wanted one.
    uint64_t peekValueSize() const
    {
        if (atEnd())
            throwOutOfData();
        return getU64JsonValueSize(*cur_);
    }
    void skipValue()
    {
        const uint64_t size = peekValueSize();
        if (size == 0)
            throwZeroSize(*cur_);
        if (size > remaining()) {
            cur_ = end_;
            throwOutOfData();
        }
        cur_ += size;
    }
    /// This reader covers exactly the value at other's cur; other does not move.
    void initOnNextValue(TaviU64JsonReader const& other);

    void readString(std::string& out, bool isMemberName = false);
    /// As readString, without copying: the view points into the words.
    void readStringView(std::string_view& out, bool isMemberName = false);
    std::string readString()
    {
        std::string s;
        readString(s);
        return s;
    }
    uint64_t readU64();
    int64_t readS64();
    double readDouble();
    bool readBool();
    void readByteArray(std::vector<uint8_t>& out);
    void readU64Array(std::vector<uint64_t>& out);
    void readValue(TaviValue& out);
    void readValueCopy(TaviValue& out) const;
    void readValueMap(TaviValueMap& out);
    void readStringArray(std::vector<std::string>& out);

    // Protocol records.
    void readEnumElement(TaviEnumElementInfo& out);
    void readEnumElementArray(std::vector<TaviEnumElementInfo>& out);
    void readEventOptionInfo(TaviEventOptionInfo& out);
    void readEventFieldInfo(TaviEventFieldInfo& out);
    void readEventSourceInfo(TaviEventSourceInfo& out);
    void readPingResult(TaviPingResult& out);
    void readEventOptionInfoMap(TaviEventOptionInfoMap& out);
    void readResourceGroupInfoList(std::vector<TaviResourceGroupInfo>& out);
    void readEventCounterMode(TaviEventCounterMode& out);
    void readEventStreamInfo(TaviEventStreamInfo& out);
    /// Resizes `out` to the array's length and reads each element in order.
    void readEventStreamInfoArray(std::vector<TaviEventStreamInfo>& out);

    // Instance, resource and instantiation records. Each reads one object,
    // mandatory members raising TaviErrorUnknownMember when absent and
    // optional ones taking their record defaults. The list readers leave
    // `out` as long as the array, entry i read afresh from element i; the
    // list grows only with the elements actually read.
    void readInstanceInfo(TaviInstanceInfo& out);
    void readInstanceInfoList(std::vector<TaviInstanceInfo>& out);
    /// The result of an instance_getCppInterface function; every member mandatory.
    void readCppInterfacePointer(TaviCppInterfacePointer& out);
    /// A present "parameterInfo" or "registerInfo" sets isParameter or isRegister.
    void readResourceInfo(TaviResourceInfo& out);
    void readResourceInfoList(std::vector<TaviResourceInfo>& out);
    void readParameterInfo(TaviParameterInfo& out);
    void readRegisterInfo(TaviRegisterInfo& out);
    void readInstantiationResult(TaviInstantiationResult& out);
    void readInstantiationError(TaviInstantiationError& out);
    void readResourceReadResult(TaviResourceReadResult& out);

    /// "Out of data." as TaviErrorU64JsonEncodingError.
    [[noreturn]] static void throwOutOfData();

private:
    /// A container or message whose header claims 0 words cannot be stepped over.
    [[noreturn]] static void throwZeroSize(uint64_t firstWord);

    uint64_t const* cur_ = nullptr;
    uint64_t const* end_ = nullptr;
};

/// View of one array. Destroying it moves its reader to the array's end.
/// Views are destroyed in the reverse order of their creation.
class TaviU64JsonArrayReader
{
public:
    TaviU64JsonArrayReader(TaviU64JsonReader& reader, uint64_t count, uint64_t const* arrayEnd);
    TaviU64JsonArrayReader(TaviU64JsonArrayReader&& other) noexcept;
    TaviU64JsonArrayReader(TaviU64JsonArrayReader const&) = delete;
    TaviU64JsonArrayReader& operator=(TaviU64JsonArrayReader const&) = delete;
    ~TaviU64JsonArrayReader();

    uint64_t count() const { return count_; }
    uint64_t const* first() const { return first_; }
    uint64_t const* arrayEnd() const { return end_; }
    /// The reader that reads the elements in turn.
    TaviU64JsonReader& reader() { return *reader_; }
    /// True while the reader has not reached the array's end.
    bool hasNext() const { return reader_->cur() < end_; }

private:
    TaviU64JsonReader* reader_;
    uint64_t count_;
    uint64_t const* end_;
    uint64_t const* first_;
};

/// View of one object with member lookup by key. Destroying it moves its
/// reader to the object's end, however much of it was read. Member type
/// errors carry {name:"<member>"} as data.
class TaviU64JsonObjectReader
{
public:
    TaviU64JsonObjectReader() = default;
    TaviU64JsonObjectReader(TaviU64JsonReader& reader, uint64_t count, uint64_t const* objectEnd);
    TaviU64JsonObjectReader(TaviU64JsonObjectReader&& other) noexcept;
    TaviU64JsonObjectReader& operator=(TaviU64JsonObjectReader&& other) noexcept;
    TaviU64JsonObjectReader(TaviU64JsonObjectReader const&) = delete;
    TaviU64JsonObjectReader& operator=(TaviU64JsonObjectReader const&) = delete;
    ~TaviU64JsonObjectReader();

    bool isValid() const { return reader_ != nullptr; }
    uint64_t count() const { return count_; }
    uint64_t const* first() const { return first_; }
    uint64_t const* objectEnd() const { return end_; }
    TaviU64JsonReader& reader() { return *reader_; }
    /// Puts the reader back on the first member.
    void rewind() { reader_->setCur(first_); }

    /// Leaves the reader on the value of the first member named `key`; false,
    /// with the reader at the object's end, when there is none. A key whose
    /// name is longer than 23 characters finds no member.
    inline bool findMember(TaviU64JsonKey const& key);
    bool findMemberByName(std::string const& name);

    std::string readString(TaviU64JsonKey const& key);
    void readString(TaviU64JsonKey const& key, std::string& out);
    uint64_t readU64(TaviU64JsonKey const& key);
    int64_t readS64(TaviU64JsonKey const& key);
    bool readBool(TaviU64JsonKey const& key);
    void readValue(TaviU64JsonKey const& key, TaviValue& out);
    void readU64Array(TaviU64JsonKey const& key, std::vector<uint64_t>& out);
    void readValueMap(TaviU64JsonKey const& key, TaviValueMap& out);
    void readEventFieldInfoArray(TaviU64JsonKey const& key, std::vector<TaviEventFieldInfo>& out);

    void readU64OrDefault(TaviU64JsonKey const& key, uint64_t& out, bool& present, uint64_t def);
    void readStringOrDefault(TaviU64JsonKey const& key, std::string& out, bool& present, std::string const& def);
    void readBoolOrDefault(TaviU64JsonKey const& key, bool& out, bool& present, bool def);
    void readU64ArrayOrDefault(TaviU64JsonKey const& key, std::vector<uint64_t>& out, bool& present,
                               std::vector<uint64_t> const& def);
    void readValueMapOrDefault(TaviU64JsonKey const& key, TaviValueMap& out, bool& present, TaviValueMap const& def);
    void readStringArrayOrDefault(TaviU64JsonKey const& key, std::vector<std::string>& out, bool& present,
                                  std::vector<std::string> const& def);
    void readEnumElementArrayOrDefault(TaviU64JsonKey const& key, std::vector<TaviEnumElementInfo>& out, bool& present,
                                       std::vector<TaviEnumElementInfo> const& def);
    void readValueOrDefault(TaviU64JsonKey const& key, TaviValue& out, bool& present, TaviValue const& def);
    void readEventOptionInfoMapOrDefault(TaviU64JsonKey const& key, TaviEventOptionInfoMap& out, bool& present,
                                         TaviEventOptionInfoMap const& def);
    void readEventCounterModeOrDefault(TaviU64JsonKey const& key, TaviEventCounterMode& out, bool& present,
                                       TaviEventCounterMode const& def);
    void readEventStreamInfoArray(TaviU64JsonKey const& key, std::vector<TaviEventStreamInfo>& out);
    void readParameterInfoOrDefault(TaviU64JsonKey const& key, TaviParameterInfo& out, bool& present,
                                    TaviParameterInfo const& def);
    void readRegisterInfoOrDefault(TaviU64JsonKey const& key, TaviRegisterInfo& out, bool& present,
                                   TaviRegisterInfo const& def);
    void readInstantiationErrorList(TaviU64JsonKey const& key, std::vector<TaviInstantiationError>& out);

    bool tryReadU64(TaviU64JsonKey const& key, uint64_t& out);
    bool tryReadValue(TaviU64JsonKey const& key, TaviValue& out);
    bool tryReadString(TaviU64JsonKey const& key, std::string& out);
    bool tryReadBool(TaviU64JsonKey const& key, bool& out);

    /// Reads the next member; false at the object's end.
    bool nextMember(std::string& name, TaviValue& value);
    bool nextEventOptionInfoMember(std::string& name, TaviEventOptionInfo& info);

private:
    void detach() { reader_ = nullptr; }

    /// Runs read(reader) on the value of the member `key`; false when there
    /// is no such member. A type mismatch raised by read names the member.
    template <typename Read>
    bool readMemberWith(TaviU64JsonKey const& key, Read read)
    {
        if (!findMember(key))
            return false;
        try {
            read(*reader_);
        } catch (...) {
            rethrowNamingMember(key);
        }
        return true;
    }
    /// As readMemberWith; a missing member raises TaviErrorUnknownMember.
    template <typename Read>
    void readMandatoryWith(TaviU64JsonKey const& key, Read read)
    {
        if (!readMemberWith(key, read))
            throwUnknownMember(key);
    }
    /// As readMemberWith; a missing member gives out = def.
    template <typename T, typename Read>
    void readOptionalWith(TaviU64JsonKey const& key, T& out, bool& present, const T& def, Read read)
    {
        present = readMemberWith(key, read);
        if (!present)
            out = def;
    }
    /// Called in a catch block: rethrows a TaviErrorTypeMismatch with
    /// {name:"<member>"} as data, anything else unchanged.
    [[noreturn]] static void rethrowNamingMember(TaviU64JsonKey const& key);
    [[noreturn]] static void rethrowNamingMember(std::string const& name);
    [[noreturn]] static void throwUnknownMember(TaviU64JsonKey const& key);

    TaviU64JsonReader* reader_ = nullptr;
    uint64_t count_ = 0;
    uint64_t const* end_ = nullptr;
    uint64_t const* first_ = nullptr;
};

/// A request or notification entered by readRequest: its params are open.
class TaviU64JsonRequestView
{
public:
    TaviU64JsonRequestView(TaviU64JsonReader& reader, uint64_t const* messageEnd, uint64_t const* idPosition,
                           bool notification);
    TaviU64JsonRequestView(TaviU64JsonRequestView&& other) noexcept;
    TaviU64JsonRequestView(TaviU64JsonRequestView const&) = delete;
    TaviU64JsonRequestView& operator=(TaviU64JsonRequestView const&) = delete;
    ~TaviU64JsonRequestView();

    std::string_view method;  ///< points into the message words
    TaviU64JsonObjectReader params;
    uint64_t const* messageEnd() const { return messageEnd_; }
    uint64_t const* idPosition() const { return idPosition_; }
    bool isNotification() const { return notification_; }

private:
    TaviU64JsonReader* reader_;
    uint64_t const* messageEnd_;
    uint64_t const* idPosition_;
    bool notification_;
};

/// A response entered by readResponse: the reader stands on word 1.
class TaviU64JsonResponseView
{
public:
    TaviU64JsonResponseView(TaviU64JsonReader& reader, uint64_t const* messageEnd, uint64_t const* idPosition);
    TaviU64JsonResponseView(TaviU64JsonResponseView&& other) noexcept;
    TaviU64JsonResponseView(TaviU64JsonResponseView const&) = delete;
    TaviU64JsonResponseView& operator=(TaviU64JsonResponseView const&) = delete;
    ~TaviU64JsonResponseView();

    uint64_t const* messageEnd() const { return messageEnd_; }
    uint64_t const* idPosition() const { return idPosition_; }

private:
    TaviU64JsonReader* reader_;
    uint64_t const* messageEnd_;
    uint64_t const* idPosition_;
};

inline bool TaviU64JsonObjectReader::findMember(TaviU64JsonKey const& key)
{
    TaviU64JsonReader& r = *reader_;
    r.setCur(first_);
    while (r.cur() < end_) {
        uint64_t const* name = r.cur();
        // A key cut to a prefix of its name would match every name that
        // shares the prefix and stop inside that name: it matches none.
        if (name[0] == key.words[0] && key.holdsWholeName) {
            // Equal first words mean equal lengths, hence equal word counts.
            if (key.wordCount > r.remaining())
                TaviU64JsonReader::throwOutOfData();
            bool equal = true;
            for (uint32_t i = 1; i < key.wordCount; ++i)
                equal = equal && name[i] == key.words[i];
            if (equal) {
                r.setCur(name + key.wordCount);
                return true;
            }
        }
        r.skipValue();
        r.skipValue();
    }
    return false;
}

}  // namespace q0lyn
}  // namespace tavi

#endif
