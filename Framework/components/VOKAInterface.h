#ifndef FRAMEWORK_COMPONENTS_VOKAINTERFACE_H
#define FRAMEWORK_COMPONENTS_VOKAINTERFACE_H

#include "Framework/components/VOKABase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tq {

/// The debug view base of hand-written device models: a model describes each
/// register with one call and its own callbacks, or overrides the two hooks
/// that serve as default callbacks. Registers are added on the elaborating
/// thread in the model's view constructor; accesses come from the view on the
/// thread that may touch the model.
class VOKAInterface : public zg::VOKABase
{
public:
    /// Reads a register into `data`, which holds `capacity` bytes: the
    /// register's bytes, least significant first, for number registers; a
    /// zero-filled character buffer for string registers, of which at most
    /// capacity - 1 characters are taken. Returns 0 on success.
    using ReadFunction = uint32_t (*)(void* object, uint32_t value, void* data, uint32_t capacity, bool sideEffects);
    /// Writes a register from `data`: its bytes for number registers, a
    /// NUL-terminated text for string registers. Returns 0, or the VOKA
    /// status of a write the model refuses.
    using WriteFunction = uint32_t (*)(void* object, uint32_t value, void const* data, bool sideEffects);

    struct ReadCallback
    {
        void* object = nullptr;
        ReadFunction function = nullptr;
    };
    struct WriteCallback
    {
        void* object = nullptr;
        WriteFunction function = nullptr;
    };

    /// Size of the buffer a string register's read callback receives.
    static constexpr uint32_t kStringBufferSize = 256;

    /// `engine` offers the simulation engine's ports, or is null.
    VOKAInterface(std::string const& instanceName, zg::ComponentBase* engine);
    ~VOKAInterface() override;

    /// Starts a group: later registers take `group` (split at ','), these
    /// callbacks (a pair with null object and function keeps the previous
    /// one) and the pseudo-group flag.
    void setRegisterDefaults(char const* group, ReadCallback read, WriteCallback write, bool pseudo);
    void setRegisterDefaultsStr(std::string const& group, ReadCallback read, WriteCallback write, bool pseudo);
    /// Returns the register id: its position among the records.
    uint32_t addRegister(char const* name, uint32_t value, uint32_t bitWidth, char const* description,
                         uint32_t attribute, bool sideEffects, uint32_t display, int32_t dwarfIndex);
    uint32_t addRegisterStr(std::string const& name, uint32_t value, uint32_t bitWidth, std::string const& description,
                            uint32_t attribute, bool sideEffects, uint32_t display, int32_t dwarfIndex);
    uint32_t addStringRegister(char const* name, uint32_t value, uint32_t bitWidth, char const* description,
                               uint32_t attribute, bool sideEffects);
    /// A field of the register added last, with that register's callbacks.
    void addRegisterField(std::string const& name, uint32_t lsb, uint32_t bitWidth, std::string const& description,
                          bool sideEffects, uint32_t display);
    /// As addRegisterField, symbolic; `symbols` are names separated by ','.
    void addRegisterFieldWithSymbols(std::string const& name, uint32_t lsb, uint32_t bitWidth,
                                     std::string const& description, std::string const& symbols, bool sideEffects);

    /// `text` split at every ','; empty names are kept, an empty text gives none.
    static std::vector<std::string> parseSymbols(std::string const& text);

    /// The default callbacks: they reach these hooks with the register value.
    static uint32_t invokeRegisterReadHook(void* view, uint32_t value, void* data, uint32_t capacity, bool sideEffects);
    static uint32_t invokeRegisterWriteHook(void* view, uint32_t value, void const* data, bool sideEffects);
    /// Runs the destructor without freeing the storage: for models that hold
    /// the view as a member and must undo a partly built one.
    static void destroyInPlace(VOKAInterface* view);

    zg::AccessFuncResult RegisterRead(uint32_t registerId, uint64_t* words, bool doSideEffects) override;
    zg::AccessFuncResult RegisterReadString(uint32_t registerId, std::string& text, bool doSideEffects) override;
    /// Both writes answer the write callback's status (0 when the register
    /// has none), so that a write the model refuses reaches the debugger as
    /// refused; VOKA_STATUS_IllegalArgument for an id past the records.
    zg::AccessFuncResult RegisterWrite(uint32_t registerId, uint64_t* words, bool doSideEffects) override;
    zg::AccessFuncResult RegisterWriteString(uint32_t registerId, std::string const& text, bool doSideEffects) override;

protected:
    /// Default behaviour of every register without callbacks of its own:
    /// nothing happens and 0 is returned. Models with registers override both.
    virtual uint32_t registerReadHook(uint32_t value, void* data, uint32_t capacity, bool sideEffects);
    virtual uint32_t registerWriteHook(uint32_t value, void const* data, bool sideEffects);

private:
    struct RegisterRecord
    {
        ReadCallback read;
        WriteCallback write;
        uint32_t value = 0;
        uint32_t bitWidth = 0;
        std::string group;
        std::string name;
        std::string description;
        uint32_t id = 0;
        std::vector<std::string> symbols;
        std::vector<char const*> symbolTexts;
    };

    RegisterRecord& newRegisterRecord(char const* name, char const* description);
    zg::AccessFuncResult writeRecord(uint32_t registerId, void const* data, bool doSideEffects);
    uint32_t addRegisterRecord(char const* name, uint32_t value, uint32_t bitWidth, char const* description,
                               uint32_t attribute, bool sideEffects, uint32_t display, int32_t dwarfIndex);
    void addField(RegisterRecord& record, uint32_t lsb, uint32_t bitWidth, bool sideEffects, uint32_t display);

    std::vector<std::unique_ptr<RegisterRecord>> records_;
    std::string group_;
    RegisterRecord* current_ = nullptr;
    ReadCallback defaultRead_;
    WriteCallback defaultWrite_;
    bool pseudo_ = false;
};

}  // namespace tq

#endif
