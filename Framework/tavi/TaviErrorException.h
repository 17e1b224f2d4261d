#ifndef FRAMEWORK_TAVI_TAVIERROREXCEPTION_H
#define FRAMEWORK_TAVI_TAVIERROREXCEPTION_H

#include "Framework/tavi/TaviErrorCode.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {

class TaviOutgoingRequest;
struct TaviU64JsonKey;

/// Root of every failure raised by the protocol code. The code travels back to
/// a caller as the error code of a response; message and data with it.
/// Copies never share the cached what() text.
class TaviErrorException : public std::exception
{
public:
    explicit TaviErrorException(int32_t code);
    TaviErrorException(TaviErrorException const& other);
    TaviErrorException& operator=(TaviErrorException const& other);
    ~TaviErrorException() override;

    /// Built on the first call and cached: message, data and call description
    /// must not change afterwards.
    char const* what() const noexcept override;
    virtual std::string getMessage() const;
    virtual void setMessage(std::string const& message);
    virtual std::string getData() const;
    virtual std::string getCallDescription() const;
    virtual std::string getFullDescription() const;
    virtual char const* getClassName() const;

    int32_t getErrorCode() const { return code_; }
    void setErrorCode(int32_t code) { code_ = code; }

private:
    int32_t code_;
    mutable std::unique_ptr<char[]> what_;
};

/// Message held as a constant text that the exception does not own.
class TaviErrorExceptionCString : public TaviErrorException
{
public:
    TaviErrorExceptionCString(int32_t code, char const* message);
    std::string getMessage() const override;
    char const* getClassName() const override;

private:
    char const* message_;
};

class TaviErrorExceptionString : public TaviErrorException
{
public:
    TaviErrorExceptionString(int32_t code, std::string const& message, std::string const& data);
    std::string getMessage() const override;
    void setMessage(std::string const& message) override;
    std::string getData() const override;
    char const* getClassName() const override;

    /// Data becomes {name:"<name>"}, the key's first min(length, 23) characters.
    void setMemberNameData(TaviU64JsonKey const& key);
    void setMemberNameDataFromString(std::string const& name);
    void setData(std::string const& data) { data_ = data; }

private:
    std::string message_;
    std::string data_;
};

/// An error response to a call this process made, with the request that failed.
class TaviErrorExceptionRequest : public TaviErrorExceptionString
{
public:
    /// Code and message from the parsed response of `request`; data is the
    /// response's error data as one-line JSON text, empty when there is none.
    TaviErrorExceptionRequest(TaviOutgoingRequest const& request, std::string const& callerText,
                              std::string const& targetText);
    std::string getCallDescription() const override;
    char const* getClassName() const override;

    std::vector<uint64_t> const& getRequestWords() const { return requestWords_; }

private:
    std::vector<uint64_t> requestWords_;
    std::string callerText_;
    std::string targetText_;
};

class TaviErrorU64JsonEncodingError : public TaviErrorExceptionString
{
public:
    explicit TaviErrorU64JsonEncodingError(std::string const& message);
    char const* getClassName() const override;
};

class TaviErrorTypeMismatch : public TaviErrorExceptionString
{
public:
    TaviErrorTypeMismatch(std::string const& message, std::string const& memberName = std::string(),
                          int32_t code = E_type_mismatch);
    char const* getClassName() const override;
};

class TaviInternalError : public TaviErrorExceptionString
{
public:
    explicit TaviInternalError(std::string const& message);
    char const* getClassName() const override;
};

class TaviErrorUnknownMember : public TaviErrorExceptionString
{
public:
    explicit TaviErrorUnknownMember(TaviU64JsonKey const& key);
    explicit TaviErrorUnknownMember(std::string const& memberName);
    char const* getClassName() const override;
};

class TaviErrorJsonParseError : public TaviErrorExceptionString
{
public:
    explicit TaviErrorJsonParseError(std::string const& message);
    char const* getClassName() const override;
};

}  // namespace q0lyn
}  // namespace tavi

#endif
