#include "Framework/tavi/TaviErrorException.h"

#include "Framework/tavi/Messages.h"
#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/TextUtils.h"

#include <cstring>

namespace tavi {
namespace q0lyn {

TaviErrorException::TaviErrorException(int32_t code) : code_(code) {}

TaviErrorException::TaviErrorException(TaviErrorException const& other) : std::exception(other), code_(other.code_) {}

TaviErrorException& TaviErrorException::operator=(TaviErrorException const& other)
{
    code_ = other.code_;
    what_.reset();
    return *this;
}

TaviErrorException::~TaviErrorException() = default;

char const* TaviErrorException::what() const noexcept
{
    if (what_)
        return what_.get();
    try {
        std::string text = getClassName();
        text += "(errorCode=";
        text += errorCodeToString(code_);
        const std::string message = getMessage();
        if (!message.empty())
            text += ", message=" + message;
        const std::string data = getData();
        if (!data.empty())
            text += ", data=" + data;
        const std::string call = getCallDescription();
        if (!call.empty())
            text += ", call=" + call;
        text += ")";
        std::unique_ptr<char[]> copy(new char[text.size() + 1]);
        std::memcpy(copy.get(), text.c_str(), text.size() + 1);
        what_ = std::move(copy);
        return what_.get();
    } catch (...) {
        // Out of memory while describing an error: fall back to the class name.
        return getClassName();
    }
}

std::string TaviErrorException::getMessage() const
{
    return std::string();
}
void TaviErrorException::setMessage(std::string const&) {}
std::string TaviErrorException::getData() const
{
    return std::string();
}
std::string TaviErrorException::getCallDescription() const
{
    return std::string();
}

std::string TaviErrorException::getFullDescription() const
{
    std::string text = errorCodeToString(code_);
    const std::string message = getMessage();
    if (!message.empty())
        text += ": " + message;
    const std::string data = getData();
    if (!data.empty())
        text += " (data=" + data + ")";
    const std::string call = getCallDescription();
    if (!call.empty())
        text += " (call=" + call + ")";
    return text;
}

char const* TaviErrorException::getClassName() const
{
    return "TaviErrorException";
}

TaviErrorExceptionCString::TaviErrorExceptionCString(int32_t code, char const* message)
    : TaviErrorException(code), message_(message)
{
}
std::string TaviErrorExceptionCString::getMessage() const
{
    return message_ ? message_ : "";
}
char const* TaviErrorExceptionCString::getClassName() const
{
    return "TaviErrorExceptionCString";
}

TaviErrorExceptionString::TaviErrorExceptionString(int32_t code, std::string const& message, std::string const& data)
    : TaviErrorException(code), message_(message), data_(data)
{
}
std::string TaviErrorExceptionString::getMessage() const
{
    return message_;
}
void TaviErrorExceptionString::setMessage(std::string const& message)
{
    message_ = message;
}
std::string TaviErrorExceptionString::getData() const
{
    return data_;
}
char const* TaviErrorExceptionString::getClassName() const
{
    return "TaviErrorExceptionString";
}

void TaviErrorExceptionString::setMemberNameData(TaviU64JsonKey const& key)
{
    setMemberNameDataFromString(key.name());
}

void TaviErrorExceptionString::setMemberNameDataFromString(std::string const& name)
{
    data_ = "{name:" + jsonEscapeString(name, true) + "}";
}

TaviErrorU64JsonEncodingError::TaviErrorU64JsonEncodingError(std::string const& message)
    : TaviErrorExceptionString(E_u64json_encoding_error, message, std::string())
{
}
char const* TaviErrorU64JsonEncodingError::getClassName() const
{
    return "TaviErrorU64JsonEncodingError";
}

TaviErrorTypeMismatch::TaviErrorTypeMismatch(std::string const& message, std::string const& memberName, int32_t code)
    : TaviErrorExceptionString(code, message, std::string())
{
    if (!memberName.empty())
        setMemberNameDataFromString(memberName);
}
char const* TaviErrorTypeMismatch::getClassName() const
{
    return "TaviErrorTypeMismatch";
}

TaviInternalError::TaviInternalError(std::string const& message)
    : TaviErrorExceptionString(E_internal_error, message, std::string())
{
}
char const* TaviInternalError::getClassName() const
{
    return "TaviInternalError";
}

TaviErrorUnknownMember::TaviErrorUnknownMember(TaviU64JsonKey const& key)
    : TaviErrorExceptionString(E_unknown_member, msg::kUnknownMember, std::string())
{
    setMemberNameData(key);
}
TaviErrorUnknownMember::TaviErrorUnknownMember(std::string const& memberName)
    : TaviErrorExceptionString(E_unknown_member, msg::kUnknownMember, std::string())
{
    setMemberNameDataFromString(memberName);
}
char const* TaviErrorUnknownMember::getClassName() const
{
    return "TaviErrorUnknownMember";
}

TaviErrorJsonParseError::TaviErrorJsonParseError(std::string const& message)
    : TaviErrorExceptionString(E_json_parse_error, message, std::string())
{
}
char const* TaviErrorJsonParseError::getClassName() const
{
    return "TaviErrorJsonParseError";
}

}  // namespace q0lyn
}  // namespace tavi
