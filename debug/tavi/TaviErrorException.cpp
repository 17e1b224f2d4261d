/*
 * Implements a family of exceptions that carry a numeric code and describe themselves on demand.
 * The base class assembles the text from small getters for class name, message, data and call, and
 * leaves out the parts that come back empty. Derived classes supply their own getters and storage,
 * and the most specific ones mainly fix the error code and class name. The base caches the text
 * for what().
 */
#include "debug/tavi/TaviErrorException.h"

#include <cstring>

#include "debug/tavi/Messages.h"
#include "debug/tavi/TaviU64JsonKey.h"
#include "debug/tavi/TextUtils.h"

namespace tavi {
namespace q0lyn {

TaviErrorException::TaviErrorException(int32_t code) : code_(code) {}

// The cached text is not copied, as a unique_ptr cannot be; the copy builds its own when what() is
// first called on it.
TaviErrorException::TaviErrorException(const TaviErrorException& other) : std::exception(other), code_(other.code_) {}

TaviErrorException& TaviErrorException::operator=(const TaviErrorException& other) {
    code_ = other.code_;
    // The cached text describes the old code, so it is dropped. Pointers obtained from what()
    // before the assignment dangle from here on.
    what_.reset();
    return *this;
}

TaviErrorException::~TaviErrorException() = default;

// Builds the text on the first call and returns the cached one afterwards, in the form
// Class(errorCode=..., message=..., data=..., call=...). The exception owns the returned
// characters.
const char* TaviErrorException::what() const noexcept {
    if (what_) return what_.get();
    try {
        std::string text = getClassName();
        text += "(errorCode=";
        text += errorCodeToString(code_);
        const std::string message = getMessage();
        if (!message.empty()) text += ", message=" + message;
        const std::string data = getData();
        if (!data.empty()) text += ", data=" + data;
        const std::string call = getCallDescription();
        if (!call.empty()) text += ", call=" + call;
        text += ")";
        // The extra byte holds the terminating null. what_ is set only once the copy is complete,
        // so a failure before that leaves it empty and the next call tries again.
        std::unique_ptr<char[]> copy(new char[text.size() + 1]);
        std::memcpy(copy.get(), text.c_str(), text.size() + 1);
        what_ = std::move(copy);
        return what_.get();
    } catch (...) {
        // Out of memory while describing an error: fall back to the class name.
        return getClassName();
    }
}

std::string TaviErrorException::getMessage() const { return std::string(); }
// The base class has nowhere to keep a message, so the argument is ignored.
void TaviErrorException::setMessage(const std::string&) {}
std::string TaviErrorException::getData() const { return std::string(); }
std::string TaviErrorException::getCallDescription() const { return std::string(); }

// Unlike what(), this leaves out the class name, caches nothing and may throw when memory runs
// out. With message M and data D it gives the code's text followed by ": M (data=D)".
std::string TaviErrorException::getFullDescription() const {
    std::string text = errorCodeToString(code_);
    const std::string message = getMessage();
    if (!message.empty()) text += ": " + message;
    const std::string data = getData();
    if (!data.empty()) text += " (data=" + data + ")";
    const std::string call = getCallDescription();
    if (!call.empty()) text += " (call=" + call + ")";
    return text;
}

const char* TaviErrorException::getClassName() const { return "TaviErrorException"; }

// Keeps only the pointer, so the characters must outlive the exception and its copies; string
// literals do.
TaviErrorExceptionCString::TaviErrorExceptionCString(int32_t code, const char* message)
    : TaviErrorException(code), message_(message) {}
// A null message becomes an empty string, because constructing a std::string from a null pointer
// is undefined.
std::string TaviErrorExceptionCString::getMessage() const { return message_ ? message_ : ""; }
const char* TaviErrorExceptionCString::getClassName() const { return "TaviErrorExceptionCString"; }

TaviErrorExceptionString::TaviErrorExceptionString(int32_t code, const std::string& message, const std::string& data)
    : TaviErrorException(code), message_(message), data_(data) {}
std::string TaviErrorExceptionString::getMessage() const { return message_; }
void TaviErrorExceptionString::setMessage(const std::string& message) { message_ = message; }
std::string TaviErrorExceptionString::getData() const { return data_; }
const char* TaviErrorExceptionString::getClassName() const { return "TaviErrorExceptionString"; }

void TaviErrorExceptionString::setMemberNameData(const TaviU64JsonKey& key) { setMemberNameDataFromString(key.name()); }

// Replaces any earlier data rather than adding to it.
void TaviErrorExceptionString::setMemberNameDataFromString(const std::string& name) {
    data_ = "{name:" + jsonEscapeString(name, true) + "}";
}

TaviErrorU64JsonEncodingError::TaviErrorU64JsonEncodingError(const std::string& message)
    : TaviErrorExceptionString(E_u64json_encoding_error, message, std::string()) {}
const char* TaviErrorU64JsonEncodingError::getClassName() const { return "TaviErrorU64JsonEncodingError"; }

TaviErrorTypeMismatch::TaviErrorTypeMismatch(const std::string& message, const std::string& memberName, int32_t code)
    : TaviErrorExceptionString(code, message, std::string()) {
    // Without a member name the data stays empty, and the descriptions then omit that part.
    if (!memberName.empty()) setMemberNameDataFromString(memberName);
}
const char* TaviErrorTypeMismatch::getClassName() const { return "TaviErrorTypeMismatch"; }

TaviInternalError::TaviInternalError(const std::string& message)
    : TaviErrorExceptionString(E_internal_error, message, std::string()) {}
const char* TaviInternalError::getClassName() const { return "TaviInternalError"; }

TaviErrorUnknownMember::TaviErrorUnknownMember(const TaviU64JsonKey& key)
    : TaviErrorExceptionString(E_unknown_member, msg::kUnknownMember, std::string()) {
    setMemberNameData(key);
}
// An empty name is not filtered out here, unlike in TaviErrorTypeMismatch, so the data is set in
// any case.
TaviErrorUnknownMember::TaviErrorUnknownMember(const std::string& memberName)
    : TaviErrorExceptionString(E_unknown_member, msg::kUnknownMember, std::string()) {
    setMemberNameDataFromString(memberName);
}
const char* TaviErrorUnknownMember::getClassName() const { return "TaviErrorUnknownMember"; }

TaviErrorJsonParseError::TaviErrorJsonParseError(const std::string& message)
    : TaviErrorExceptionString(E_json_parse_error, message, std::string()) {}
const char* TaviErrorJsonParseError::getClassName() const { return "TaviErrorJsonParseError"; }

}  // namespace q0lyn
}  // namespace tavi
