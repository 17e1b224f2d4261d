#ifndef TESTS_SUPPORT_PARAMETERREFUSALS_H
#define TESTS_SUPPORT_PARAMETERREFUSALS_H

// The refusals every generated composition's parameter functions share: an
// undefined id is reported on standard output and answered GeneralError; a
// null value pointer is answered IllegalArgument without a word.

#include "Framework/zg/interfaces/VOKATypes.h"

#include "tests/support/PortInspection.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace zg_test {

/// Checks both parameter functions of `component` with the undefined id
/// `undefinedId`, which the read prints as `readMessage` and the write as
/// `writeMessage`; a null pointer is offered with `definedId`, which the
/// component has.
template <class Component>
void expectParameterRefusals(Component& component, std::uint32_t undefinedId, std::uint32_t definedId,
                             std::string const& readMessage, std::string const& writeMessage)
{
    for (bool const write : {false, true}) {
        SCOPED_TRACE(write);
        std::int64_t value = 5;
        std::uint32_t result = 0;
        Output output = captured([&] {
            result = write ? component.parameter_write_func(undefinedId, &value)
                           : component.parameter_read_func(undefinedId, &value);
        });
        EXPECT_EQ(result, vexal::VOKA_STATUS_GeneralError);
        EXPECT_EQ(output.out, write ? writeMessage : readMessage);
        output = captured([&] {
            result = write ? component.parameter_write_func(definedId, nullptr)
                           : component.parameter_read_func(definedId, nullptr);
        });
        EXPECT_EQ(result, vexal::VOKA_STATUS_IllegalArgument);
        EXPECT_EQ(output.out + output.err, "");
    }
}

}  // namespace zg_test

#endif
