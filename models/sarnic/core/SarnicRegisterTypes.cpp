#include "models/sarnic/core/SarnicRegisterTypes.h"

#include <ostream>

namespace ns_Sarnic {

std::ostream& writeRegisterText(std::ostream& stream, char const* name, FieldText const* fields, std::size_t count,
                                std::uint32_t value)
{
    stream << name << ":[ ";
    for (std::size_t i = 0; i < count; ++i) {
        FieldText const& field = fields[i];
        std::uint32_t const bits = zg::bitFieldMask<std::uint32_t>(field.lsb, field.width);
        std::uint32_t const fieldValue = (value & bits) >> field.lsb;
        stream << field.name << ':';
        if (field.width == 1)
            stream << (fieldValue != 0);
        else
            stream << fieldValue;
        stream << ' ';
    }
    return stream << ']';
}

}  // namespace ns_Sarnic

#define SARNIC_FIELD_TEXT(field, lsb, width) ::ns_Sarnic::FieldText{#field, (lsb), (width)},
#define SARNIC_REGISTER(at, GROUP, REG, reset, access, description, ...)                                               \
    std::ostream& ns_Sarnic::GROUP::REG##_t_tmpl_namespace::operator<<(std::ostream& stream,                           \
                                                                       REG##_t_with_accessors const& value)            \
    {                                                                                                                  \
        static constexpr ::ns_Sarnic::FieldText kFields[] = {ZG_BITFIELD_FOR_EACH(SARNIC_FIELD_TEXT, __VA_ARGS__)};    \
        return ::ns_Sarnic::writeRegisterText(stream, #REG, kFields, sizeof kFields / sizeof kFields[0], value.raw()); \
    }
#define SARNIC_REGISTER_WITHOUT_FIELDS(at, GROUP, REG, reset, access, description)                                     \
    std::ostream& ns_Sarnic::GROUP::REG##_t_tmpl_namespace::operator<<(std::ostream& stream,                           \
                                                                       REG##_t_with_accessors const& value)            \
    {                                                                                                                  \
        return ::ns_Sarnic::writeRegisterText(stream, #REG, nullptr, 0, value.raw());                                  \
    }
#include "models/sarnic/core/SarnicRegisters.def"
#undef SARNIC_REGISTER
#undef SARNIC_REGISTER_WITHOUT_FIELDS
#undef SARNIC_FIELD_TEXT
