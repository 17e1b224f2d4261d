#ifndef DEBUG_TAVI_TAVIERROREXCEPTION_H
#define DEBUG_TAVI_TAVIERROREXCEPTION_H

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "debug/tavi/TaviErrorCode.h"

namespace tavi {
namespace q0lyn {

class TaviOutgoingRequest;
struct TaviU64JsonKey;

/// Root of every failure raised by the protocol code. The code travels back to
/// a caller as the error code of a response; message and data with it.
/// Copies never share the cached what() text.
class TaviErrorException : public std::exception {
public:
    explicit TaviErrorException(int32_t code);
    TaviErrorException(const TaviErrorException& other);
    TaviErrorException& operator=(const TaviErrorException& other);
    ~TaviErrorException() override;

    /// Built on the first call and cached: message, data and call description
    /// must not change afterwards.
    const char* what() const noexcept override;
    virtual std::string getMessage() const;
    virtual void setMessage(const std::string& message);
    virtual std::string getData() const;
    virtual std::string getCallDescription() const;
    virtual std::string getFullDescription() const;
    virtual const char* getClassName() const;

    int32_t getErrorCode() const { return code_; }
    void setErrorCode(int32_t code) { code_ = code; }

private:
    int32_t code_;
    mutable std::unique_ptr<char[]> what_;
};

/// Message held as a constant text that the exception does not own.
class TaviErrorExceptionCString : public TaviErrorException {
public:
    TaviErrorExceptionCString(int32_t code, const char* message);
    std::string getMessage() const override;
    const char* getClassName() const override;

private:
    const char* message_;
};

class TaviErrorExceptionString : public TaviErrorException {
public:
    TaviErrorExceptionString(int32_t code, const std::string& message, const std::string& data);
    std::string getMessage() const override;
    void setMessage(const std::string& message) override;
    std::string getData() const override;
    const char* getClassName() const override;

    /// Data becomes {name:"<name>"}, the key's first min(length, 23) characters.
    void setMemberNameData(const TaviU64JsonKey& key);
    void setMemberNameDataFromString(const std::string& name);
    void setData(const std::string& data) { data_ = data; }

private:
    std::string message_;
    std::string data_;
};

/// An error response to a call this process made, with the request that failed.
class TaviErrorExceptionRequest : public TaviErrorExceptionString {
public:
    /// Code and message from the parsed response of `request`; data is the
    /// response's error data as one-line JSON text, empty when there is none.
    TaviErrorExceptionRequest(const TaviOutgoingRequest& request, const std::string& callerText,
                              const std::string& targetText);
    std::string getCallDescription() const override;
    const char* getClassName() const override;

    const std::vector<uint64_t>& getRequestWords() const { return requestWords_; }

private:
    std::vector<uint64_t> requestWords_;
    std::string callerText_;
    std::string targetText_;
};

class TaviErrorU64JsonEncodingError : public TaviErrorExceptionString {
public:
    explicit TaviErrorU64JsonEncodingError(const std::string& message);
    const char* getClassName() const override;
};

class TaviErrorTypeMismatch : public TaviErrorExceptionString {
public:
    TaviErrorTypeMismatch(const std::string& message, const std::string& memberName = std::string(),
                          int32_t code = E_type_mismatch);
    const char* getClassName() const override;
};

class TaviInternalError : public TaviErrorExceptionString {
public:
    explicit TaviInternalError(const std::string& message);
    const char* getClassName() const override;
};

class TaviErrorUnknownMember : public TaviErrorExceptionString {
public:
    explicit TaviErrorUnknownMember(const TaviU64JsonKey& key);
    explicit TaviErrorUnknownMember(const std::string& memberName);
    const char* getClassName() const override;
};

class TaviErrorJsonParseError : public TaviErrorExceptionString {
public:
    explicit TaviErrorJsonParseError(const std::string& message);
    const char* getClassName() const override;
};

}  // namespace q0lyn
}  // namespace tavi

#endif
