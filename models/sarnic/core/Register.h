#ifndef MODELS_SARNIC_CORE_REGISTER_H
#define MODELS_SARNIC_CORE_REGISTER_H

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>

namespace ns_Sarnic {

/// A base that forbids copying and assignment.
class noncopyable
{
public:
    noncopyable(noncopyable const&) = delete;
    noncopyable& operator=(noncopyable const&) = delete;

protected:
    noncopyable() = default;
    ~noncopyable() = default;
};

/// One register of the crypto accelerator as the rest of the model sees it:
/// its stored word (all 32 bits, unmasked), its texts and the two flags of
/// the access filter. Masking, read-as-zero and ignored writes belong to the
/// register file's accessors, never to the register. Simulation thread.
class IRegister : public noncopyable
{
public:
    virtual std::uint32_t getValue() const = 0;
    virtual std::string getDescription() const = 0;
    /// The group name, "_" and the definition name ("AES_AES_CONTROL").
    virtual std::string getName() const = 0;
    virtual bool isPrivilegedOnly() const = 0;
    virtual bool isSecureOnly() const = 0;
    /// The stored word field by field: "AES_BUSY:[ AES_BUSY:1 ]". Allocates.
    virtual std::string toString() const = 0;
    virtual void setValue(std::uint32_t value) = 0;
    /// Stores the reset value and returns it.
    virtual std::uint32_t reset() = 0;
    virtual void setSecureOnly(bool secureOnly) = 0;
    virtual void setPrivilegedOnly(bool privilegedOnly) = 0;
    virtual ~IRegister() = default;
};

/// The register object over its bit-field type T
/// (ns_Sarnic::<GROUP>::<REG>_t_with_accessors): T holds the word, so the
/// field accessors of T work on the register's value. toString writes T's
/// text through its stream insertion operator.
template <class T>
class Register final : public IRegister, public T
{
public:
    Register(std::string name, std::string description, std::uint32_t resetValue, bool secureOnly, bool privilegedOnly)
        : name_(std::move(name)), description_(std::move(description)), resetValue_(resetValue),
          secureOnly_(secureOnly), privilegedOnly_(privilegedOnly)
    {
        this->setRaw(resetValue);
    }

    std::uint32_t getValue() const override { return this->raw(); }
    std::string getDescription() const override { return description_; }
    std::string getName() const override { return name_; }
    bool isPrivilegedOnly() const override { return privilegedOnly_; }
    bool isSecureOnly() const override { return secureOnly_; }
    std::string toString() const override
    {
        std::ostringstream text;
        text << static_cast<T const&>(*this);
        return text.str();
    }
    void setValue(std::uint32_t value) override { this->setRaw(value); }
    std::uint32_t reset() override
    {
        this->setRaw(resetValue_);
        return resetValue_;
    }
    void setSecureOnly(bool secureOnly) override { secureOnly_ = secureOnly; }
    void setPrivilegedOnly(bool privilegedOnly) override { privilegedOnly_ = privilegedOnly; }

private:
    std::string name_;
    std::string description_;
    std::uint32_t resetValue_;
    bool secureOnly_;
    bool privilegedOnly_;
};

}  // namespace ns_Sarnic

#endif
