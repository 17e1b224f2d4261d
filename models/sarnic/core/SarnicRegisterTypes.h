#ifndef MODELS_SARNIC_CORE_SARNICREGISTERTYPES_H
#define MODELS_SARNIC_CORE_SARNICREGISTERTYPES_H

// The bit-field types of the 271 registers, one per row of
// SarnicRegisters.def: ns_Sarnic::<GROUP>::<REG>_t_tmpl_namespace holds
// <REG>_t_tmpl<void> and <REG>_t_with_accessors with get_<FIELD> and
// set_<FIELD> for every field, and the type's stream insertion operator,
// which writes the text of a value: the definition name, ":[ ", each field as
// "<FIELD>:<value> " from the lowest bit up (one-bit fields as 0 or 1, wider
// ones in decimal), then "]". The operators set no formatting state.

#include "Framework/zg/support/BitField.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>

namespace ns_Sarnic {

/// How a register answers the bus: RW reads and writes its fields, RO reads
/// them and ignores writes, WO takes writes and reads as zero.
enum class RegisterAccess
{
    RW,
    RO,
    WO,
};

/// The bits a read returns of a register whose fields cover `fields`.
constexpr std::uint32_t readMaskOf(RegisterAccess access, std::uint32_t fields)
{
    return access == RegisterAccess::WO ? 0 : fields;
}
/// The bits a write replaces; every other stored bit keeps its value.
constexpr std::uint32_t writeMaskOf(RegisterAccess access, std::uint32_t fields)
{
    return access == RegisterAccess::RO ? 0 : fields;
}

/// One field of a register text.
struct FieldText
{
    char const* name;
    unsigned lsb;
    unsigned width;
};

/// Writes the text of `value` of the register named `name` (its definition
/// name) with its `count` fields, lowest bit first. Returns `stream`.
std::ostream& writeRegisterText(std::ostream& stream, char const* name, FieldText const* fields, std::size_t count,
                                std::uint32_t value);

}  // namespace ns_Sarnic

#define SARNIC_REGISTER_TYPE(REG)                                                                                      \
    namespace REG##_t_tmpl_namespace                                                                                   \
    {                                                                                                                  \
        std::ostream& operator<<(std::ostream& stream, REG##_t_with_accessors const& value);                           \
    }
#define SARNIC_REGISTER(at, GROUP, REG, reset, access, description, ...)                                               \
    namespace ns_Sarnic {                                                                                              \
    namespace GROUP {                                                                                                  \
    ZG_BITFIELD_REGISTER(REG, __VA_ARGS__)                                                                             \
    SARNIC_REGISTER_TYPE(REG)                                                                                          \
    }                                                                                                                  \
    }
#define SARNIC_REGISTER_WITHOUT_FIELDS(at, GROUP, REG, reset, access, description)                                     \
    namespace ns_Sarnic {                                                                                              \
    namespace GROUP {                                                                                                  \
    ZG_BITFIELD_REGISTER_WITHOUT_FIELDS(REG)                                                                           \
    SARNIC_REGISTER_TYPE(REG)                                                                                          \
    }                                                                                                                  \
    }
#include "models/sarnic/core/SarnicRegisters.def"
#undef SARNIC_REGISTER
#undef SARNIC_REGISTER_WITHOUT_FIELDS
#undef SARNIC_REGISTER_TYPE

#endif
