#ifndef DEBUG_TAVI_TAVIU64JSONREADER_H
#define DEBUG_TAVI_TAVIU64JSONREADER_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "debug/tavi/TaviU64Json.h"
#include "debug/tavi/TaviU64JsonKey.h"
#include "debug/tavi/TaviValue.h"

namespace tavi {
namespace q0lyn {

class TaviU64JsonObjectReader;
class TaviU64JsonArrayReader;
class TaviU64JsonRequestView;
class TaviU64JsonResponseView;
struct TaviEnumElementInfo;
struct TaviEventOptionInfo;
struct TaviEventFieldInfo;
struct TaviEventSourceInfo;
struct TaviPingResult;
struct TaviResourceGroupInfo;

using TaviEventOptionInfoMap = std::map<std::string, TaviEventOptionInfo>;

/// Cursor over a range of U64JSON words, decoding in place. Every read is
/// bounded by `end`: data that runs past it raises "Out of data." and nothing
/// is read beyond it. Owns no words; copies share them.
class TaviU64JsonReader {
public:
    TaviU64JsonReader() = default;
    TaviU64JsonReader(const uint64_t* begin, const uint64_t* end) : cur_(begin), end_(end) {}
    TaviU64JsonReader(const uint64_t* begin, size_t count) : cur_(begin), end_(begin + count) {}

    const uint64_t* cur() const { return cur_; }
    const uint64_t* end() const { return end_; }
    void setCur(const uint64_t* cur) { cur_ = cur; }
    size_t remaining() const { return static_cast<size_t>(end_ - cur_); }
    bool atEnd() const { return cur_ >= end_; }

    TaviU64JsonArrayReader readArray();
    TaviU64JsonObjectReader readObject();
    /// Enter a request/notification or a response message; see TaviIncomingRequest.
    TaviU64JsonRequestView readRequest();
    TaviU64JsonResponseView readResponse();

    /// Size of the value at cur; inline, as are skipValue and findMember,
    /// because member lookup steps over every value before the wanted one.
    uint64_t peekValueSize() const {
        if (atEnd()) throwOutOfData();
        return getU64JsonValueSize(*cur_);
    }
    void skipValue() {
        const uint64_t size = peekValueSize();
        if (size == 0) throwZeroSize(*cur_);
        if (size > remaining()) {
            cur_ = end_;
            throwOutOfData();
        }
        cur_ += size;
    }
    /// This reader covers exactly the value at other's cur; other does not move.
    void initOnNextValue(const TaviU64JsonReader& other);

    void readString(std::string& out, bool isMemberName = false);
    /// As readString, without copying: the view points into the words.
    void readStringView(std::string_view& out, bool isMemberName = false);
    std::string readString() {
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

    /// "Out of data." as TaviErrorU64JsonEncodingError.
    [[noreturn]] static void throwOutOfData();

private:
    /// A container or message whose header claims 0 words cannot be stepped over.
    [[noreturn]] static void throwZeroSize(uint64_t firstWord);

    const uint64_t* cur_ = nullptr;
    const uint64_t* end_ = nullptr;
};

/// View of one array. Destroying it moves its reader to the array's end.
/// Views are destroyed in the reverse order of their creation.
class TaviU64JsonArrayReader {
public:
    TaviU64JsonArrayReader(TaviU64JsonReader& reader, uint64_t count, const uint64_t* arrayEnd);
    TaviU64JsonArrayReader(TaviU64JsonArrayReader&& other) noexcept;
    TaviU64JsonArrayReader(const TaviU64JsonArrayReader&) = delete;
    TaviU64JsonArrayReader& operator=(const TaviU64JsonArrayReader&) = delete;
    ~TaviU64JsonArrayReader();

    uint64_t count() const { return count_; }
    const uint64_t* first() const { return first_; }
    const uint64_t* arrayEnd() const { return end_; }
    /// The reader that reads the elements in turn.
    TaviU64JsonReader& reader() { return *reader_; }
    /// True while the reader has not reached the array's end.
    bool hasNext() const { return reader_->cur() < end_; }

private:
    TaviU64JsonReader* reader_;
    uint64_t count_;
    const uint64_t* end_;
    const uint64_t* first_;
};

/// View of one object with member lookup by key. Destroying it moves its
/// reader to the object's end, however much of it was read. Member type
/// errors carry {name:"<member>"} as data.
class TaviU64JsonObjectReader {
public:
    TaviU64JsonObjectReader() = default;
    TaviU64JsonObjectReader(TaviU64JsonReader& reader, uint64_t count, const uint64_t* objectEnd);
    TaviU64JsonObjectReader(TaviU64JsonObjectReader&& other) noexcept;
    TaviU64JsonObjectReader& operator=(TaviU64JsonObjectReader&& other) noexcept;
    TaviU64JsonObjectReader(const TaviU64JsonObjectReader&) = delete;
    TaviU64JsonObjectReader& operator=(const TaviU64JsonObjectReader&) = delete;
    ~TaviU64JsonObjectReader();

    bool isValid() const { return reader_ != nullptr; }
    uint64_t count() const { return count_; }
    const uint64_t* first() const { return first_; }
    const uint64_t* objectEnd() const { return end_; }
    TaviU64JsonReader& reader() { return *reader_; }
    /// Puts the reader back on the first member.
    void rewind() { reader_->setCur(first_); }

    /// Leaves the reader on the value of the first member named `key`; false,
    /// with the reader at the object's end, when there is none. A key whose
    /// name is longer than 23 characters finds no member.
    inline bool findMember(const TaviU64JsonKey& key);
    bool findMemberByName(const std::string& name);

    std::string readString(const TaviU64JsonKey& key);
    void readString(const TaviU64JsonKey& key, std::string& out);
    uint64_t readU64(const TaviU64JsonKey& key);
    int64_t readS64(const TaviU64JsonKey& key);
    bool readBool(const TaviU64JsonKey& key);
    void readValue(const TaviU64JsonKey& key, TaviValue& out);
    void readU64Array(const TaviU64JsonKey& key, std::vector<uint64_t>& out);
    void readValueMap(const TaviU64JsonKey& key, TaviValueMap& out);
    void readEventFieldInfoArray(const TaviU64JsonKey& key, std::vector<TaviEventFieldInfo>& out);

    void readU64OrDefault(const TaviU64JsonKey& key, uint64_t& out, bool& present, uint64_t def);
    void readStringOrDefault(const TaviU64JsonKey& key, std::string& out, bool& present, const std::string& def);
    void readBoolOrDefault(const TaviU64JsonKey& key, bool& out, bool& present, bool def);
    void readU64ArrayOrDefault(const TaviU64JsonKey& key, std::vector<uint64_t>& out, bool& present,
                               const std::vector<uint64_t>& def);
    void readValueMapOrDefault(const TaviU64JsonKey& key, TaviValueMap& out, bool& present, const TaviValueMap& def);
    void readStringArrayOrDefault(const TaviU64JsonKey& key, std::vector<std::string>& out, bool& present,
                                  const std::vector<std::string>& def);
    void readEnumElementArrayOrDefault(const TaviU64JsonKey& key, std::vector<TaviEnumElementInfo>& out,
                                       bool& present, const std::vector<TaviEnumElementInfo>& def);
    void readValueOrDefault(const TaviU64JsonKey& key, TaviValue& out, bool& present, const TaviValue& def);
    void readEventOptionInfoMapOrDefault(const TaviU64JsonKey& key, TaviEventOptionInfoMap& out, bool& present,
                                         const TaviEventOptionInfoMap& def);

    bool tryReadU64(const TaviU64JsonKey& key, uint64_t& out);
    bool tryReadValue(const TaviU64JsonKey& key, TaviValue& out);
    bool tryReadString(const TaviU64JsonKey& key, std::string& out);
    bool tryReadBool(const TaviU64JsonKey& key, bool& out);

    /// Reads the next member; false at the object's end.
    bool nextMember(std::string& name, TaviValue& value);
    bool nextEventOptionInfoMember(std::string& name, TaviEventOptionInfo& info);

private:
    void detach() { reader_ = nullptr; }

    /// Runs read(reader) on the value of the member `key`; false when there
    /// is no such member. A type mismatch raised by read names the member.
    template <typename Read>
    bool readMemberWith(const TaviU64JsonKey& key, Read read) {
        if (!findMember(key)) return false;
        try {
            read(*reader_);
        } catch (...) {
            rethrowNamingMember(key);
        }
        return true;
    }
    /// As readMemberWith; a missing member raises TaviErrorUnknownMember.
    template <typename Read>
    void readMandatoryWith(const TaviU64JsonKey& key, Read read) {
        if (!readMemberWith(key, read)) throwUnknownMember(key);
    }
    /// As readMemberWith; a missing member gives out = def.
    template <typename T, typename Read>
    void readOptionalWith(const TaviU64JsonKey& key, T& out, bool& present, const T& def, Read read) {
        present = readMemberWith(key, read);
        if (!present) out = def;
    }
    /// Called in a catch block: rethrows a TaviErrorTypeMismatch with
    /// {name:"<member>"} as data, anything else unchanged.
    [[noreturn]] static void rethrowNamingMember(const TaviU64JsonKey& key);
    [[noreturn]] static void rethrowNamingMember(const std::string& name);
    [[noreturn]] static void throwUnknownMember(const TaviU64JsonKey& key);

    TaviU64JsonReader* reader_ = nullptr;
    uint64_t count_ = 0;
    const uint64_t* end_ = nullptr;
    const uint64_t* first_ = nullptr;
};

/// A request or notification entered by readRequest: its params are open.
class TaviU64JsonRequestView {
public:
    TaviU64JsonRequestView(TaviU64JsonReader& reader, const uint64_t* messageEnd, const uint64_t* idPosition,
                           bool notification);
    TaviU64JsonRequestView(TaviU64JsonRequestView&& other) noexcept;
    TaviU64JsonRequestView(const TaviU64JsonRequestView&) = delete;
    TaviU64JsonRequestView& operator=(const TaviU64JsonRequestView&) = delete;
    ~TaviU64JsonRequestView();

    std::string_view method;  ///< points into the message words
    TaviU64JsonObjectReader params;
    const uint64_t* messageEnd() const { return messageEnd_; }
    const uint64_t* idPosition() const { return idPosition_; }
    bool isNotification() const { return notification_; }

private:
    TaviU64JsonReader* reader_;
    const uint64_t* messageEnd_;
    const uint64_t* idPosition_;
    bool notification_;
};

/// A response entered by readResponse: the reader stands on word 1.
class TaviU64JsonResponseView {
public:
    TaviU64JsonResponseView(TaviU64JsonReader& reader, const uint64_t* messageEnd, const uint64_t* idPosition);
    TaviU64JsonResponseView(TaviU64JsonResponseView&& other) noexcept;
    TaviU64JsonResponseView(const TaviU64JsonResponseView&) = delete;
    TaviU64JsonResponseView& operator=(const TaviU64JsonResponseView&) = delete;
    ~TaviU64JsonResponseView();

    const uint64_t* messageEnd() const { return messageEnd_; }
    const uint64_t* idPosition() const { return idPosition_; }

private:
    TaviU64JsonReader* reader_;
    const uint64_t* messageEnd_;
    const uint64_t* idPosition_;
};

inline bool TaviU64JsonObjectReader::findMember(const TaviU64JsonKey& key) {
    TaviU64JsonReader& r = *reader_;
    r.setCur(first_);
    while (r.cur() < end_) {
        const uint64_t* name = r.cur();
        // A key cut to a prefix of its name would match every name that
        // shares the prefix and stop inside that name: it matches none.
        if (name[0] == key.words[0] && key.holdsWholeName) {
            // Equal first words mean equal lengths, hence equal word counts.
            if (key.wordCount > r.remaining()) TaviU64JsonReader::throwOutOfData();
            bool equal = true;
            for (uint32_t i = 1; i < key.wordCount; ++i) equal = equal && name[i] == key.words[i];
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
