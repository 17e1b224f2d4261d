/*
 * Checks what four enclave component types tell the outside about themselves: the target and
 * parameter tables their factories publish, the accessors that read and write parameters by id,
 * and how they behave at reset after a configuration error. The first test walks a table of
 * expected values and needs no component instance; the others build rigs and call the accessors or
 * the control port directly. Expected texts are compared literally, so a change to a description
 * or a default in a component has to be repeated in the table here.
 */
#include "platform/secure_enclave/Halvo_SE_Chassis_CtrlRegs.h"
#include "platform/secure_enclave/Halvo_SE_Interrupt_Collator.h"
#include "platform/secure_enclave/Halvo_SE_System_CtrlRegs.h"
#include "platform/secure_enclave/NVM_OTP.h"

#include "tests/platform/secure_enclave/NvmRig.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace test_enclave_descriptions {

using namespace enclave_test;
using namespace Meridan_NMS;
using zg_test::TempDir;

// The full 64-bit range is what the tables carry for boolean and text parameters and for integers
// without a narrower range, such as the memory size.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// One expected row of a parameter table. The default is held twice, as a number and as text, and
// both are checked.
struct ParameterCase
{
    std::uint32_t id;
    char const* name;
    vexal::VOKAParamType_t type;
    std::int64_t minimum;
    std::int64_t maximum;
    // Zero for a text parameter, whose default is found in `defaultText` alone.
    std::int64_t defaultValue;
    char const* defaultText;
    char const* description;
};

// One component type with the entries its factory should list.
struct TypeCase
{
    // Called once per test run of the row; the factory it returns is released with dereference().
    zg::ComponentFactory* (*create)();
    char const* name;
    char const* version;
    char const* description;
    char const* category;
    std::vector<ParameterCase> parameters;
    /// Instance paths of the entries after the type's own.
    std::vector<std::string> children;
};

// The order of the parameters counts, since they are compared by index. The default texts keep
// their spelling: "0x2000" and "0xB0" are compared as strings, not as numbers.
std::vector<TypeCase> const kTypes = {
    {&Halvo_SE_Chassis_CtrlRegs_ComponentFactoryClass::create,
     "Halvo_SE_Chassis_CtrlRegs",
     "unreleased",
     "Halvo Secure Enclave Chassis Control Registers",
     "Peripheral",
     {{0x10000000, "diagnostics", vexal::VOKA_PARAM_INT, 0, 4, 0, "0", "Diagnostics"},
      {0x100000AF, "HOST_CPUWAIT_WEN", vexal::VOKA_PARAM_BOOL, kMin, kMax, 1, "true",
       "HOST_SYS_RST_CTRL CPU WAIT field write enable"}},
     {"busdecoder", "wendraslave"}},
    {&Halvo_SE_Interrupt_Collator_ComponentFactoryClass::create,
     "Halvo_SE_Interrupt_Collator",
     "unreleased",
     "Halvo SE Interrupt Collator - Or Gate with up to 128 inputs",
     "Other",
     {{0x10000000, "diagnostics", vexal::VOKA_PARAM_INT, 0, 4, 0, "0", "Diagnostics"}},
     {}},
    {&Halvo_SE_System_CtrlRegs_ComponentFactoryClass::create,
     "Halvo_SE_System_CtrlRegs",
     "unreleased",
     "Halvo Secure Enclave System Control Registers",
     "Peripheral",
     {{0x10000000, "diagnostics", vexal::VOKA_PARAM_INT, 0, 4, 0, "0", "Diagnostics"},
      {0x100000AD, "BootROM_config", vexal::VOKA_PARAM_INT, 0, 4, 1, "1",
       "Trusted Boot ROM size (0=16KB, 1=32KB, 2=64KB,  3=128KB, 4=256KB)"},
      {0x1000003E, "trustedSRAM_config", vexal::VOKA_PARAM_INT, 0, 7, 4, "4",
       "Trusted SRAM size (0=8KB 1=16KB, 2=32KB, 3=64KB, 4=128KB, 5=256KB, 6=512KB, 7=1024KB )"}},
     {"busdecoder", "wendraslave"}},
    {&NVM_OTP_ComponentFactoryClass::create,
     "NVM_OTP",
     "0.0.0",
     "Non-Volatile Memory - One-Time Programmable device",
     "Peripheral",
     {{0x1000000F, "size", vexal::VOKA_PARAM_INT, kMin, kMax, 0x2000, "0x2000", "Memory Size"},
      {0x100000B9, "use_image_file", vexal::VOKA_PARAM_BOOL, kMin, kMax, 1, "true",
       "Use image file to load at init time"},
      {0x100000BA, "raw_image", vexal::VOKA_PARAM_STRING, kMin, kMax, 0, "nvm_image.bin",
       "Raw image file to load at init time"},
      {0x100000BB, "update_raw_image", vexal::VOKA_PARAM_BOOL, kMin, kMax, 1, "true", "Allow updating raw image"},
      {0x100000BC, "read_from_file", vexal::VOKA_PARAM_BOOL, kMin, kMax, 0, "false",
       "Read from file (true) or from memory (false). Default: false "},
      {0x10000012, "fill1", vexal::VOKA_PARAM_INT, kMin, kMax, 0xDFDFDFCF, "0xdfdfdfcf",
       "Fill pattern 1, initialise memory at start of simulation with alternating fill1, fill2 pattern"},
      {0x10000013, "fill2", vexal::VOKA_PARAM_INT, kMin, kMax, 0xCFDFDFDF, "0xcfdfdfdf",
       "Fill pattern 2, initialise memory at start of simulation with alternating fill1, fill2 pattern"},
      {0x100000B8, "otp_enabled", vexal::VOKA_PARAM_BOOL, kMin, kMax, 0, "false",
       "Enable One-Time Programmable. Default: false"},
      {0x100000BD, "otp_size", vexal::VOKA_PARAM_INT, kMin, kMax, 0xB0, "0xB0",
       "OTP size. OTP Address space starts from 0x0 - otp_size. Default is 0xB0"}},
     {"bus_slave"}},
};

TEST(EnclaveDescriptions, EachFactoryListsItselfThenItsChildren)
{
    for (TypeCase const& type : kTypes) {
        SCOPED_TRACE(type.name);
        zg::ComponentFactory* factory = type.create();
        std::uint32_t const count = factory->getNumberOfTargetInfos();
        // Entry 0 is dereferenced next, so an empty list has to stop the test here.
        ASSERT_GE(count, 1u);
        zg::TargetInfoEntry const* own = factory->getTargetInfo(0);
        EXPECT_EQ(own->instancePath, "");
        EXPECT_STREQ(own->targetInfo->targetName, type.name);
        EXPECT_STREQ(own->targetInfo->version, type.version);
        EXPECT_STREQ(own->targetInfo->description, type.description);
        EXPECT_STREQ(own->targetInfo->componentType, type.category);
        // Also stops the test, because the loop below indexes the published array by the size of
        // the expected one.
        ASSERT_EQ(own->parameterCount, type.parameters.size());
        for (std::size_t i = 0; i < type.parameters.size(); ++i) {
            ParameterCase const& p = type.parameters[i];
            vexal::VOKAParameterInfo_t const& info = own->parameterInfos[i];
            SCOPED_TRACE(p.name);
            EXPECT_EQ(info.id, p.id);
            EXPECT_STREQ(info.name, p.name);
            EXPECT_EQ(info.dataType, p.type);
            // No parameter is marked as a run-time one, yet the accessors accept writes at any
            // time, as the next test shows.
            EXPECT_EQ(info.isRunTime, 0u);
            EXPECT_EQ(info.minValue, p.minimum);
            EXPECT_EQ(info.maxValue, p.maximum);
            EXPECT_EQ(info.defaultValue, p.defaultValue);
            EXPECT_STREQ(info.defaultString, p.defaultText);
            EXPECT_STREQ(info.description, p.description);
        }
        // The bus library's factories describe no target, so a child may be
        // absent; where one appears, it is a child of the table without its
        // hidden "size".
        for (std::uint32_t i = 1; i < count; ++i) {
            zg::TargetInfoEntry const* child = factory->getTargetInfo(static_cast<std::int32_t>(i));
            EXPECT_NE(std::find(type.children.begin(), type.children.end(), child->instancePath), type.children.end());
            for (std::uint32_t k = 0; k < child->parameterCount; ++k)
                EXPECT_STRNE(child->parameterInfos[k].name, "size") << child->instancePath;
        }
        // Indices just outside the list, at both ends, give null.
        EXPECT_EQ(factory->getTargetInfo(static_cast<std::int32_t>(count)), nullptr);
        EXPECT_EQ(factory->getTargetInfo(-1), nullptr);
        // Released after the last use of the entries obtained from it.
        factory->dereference();
    }
}

TEST(EnclaveDescriptions, ParameterAccessorsAndTheirErrors)
{
    TempDir dir("nvm");
    NvmRig nvm(dir.file("i.bin"));
    EnclaveRig<Component__Halvo_SE_Chassis_CtrlRegs, Halvo_SE_Chassis_CtrlRegs_ComponentFactoryClass> chassis;
    auto* block = chassis.block.get();
    auto const& type = Component__Halvo_SE_Chassis_CtrlRegs::kType;
    // Only the low 32 bits reach an integer parameter, so this stores 5. That is above the
    // declared maximum of 4: the accessor does not apply the range.
    std::int64_t value = 0x1234567800000005ll;
    EXPECT_EQ(writeGeneratedParameter(block, type, 0x10000000, &value), 0);
    EXPECT_EQ(block->diagnostics, 5u);
    // The low 32 bits are zero, but a boolean is true when any of the 64 bits is set, and it reads
    // back as 1.
    value = 0x100000000ll;
    EXPECT_EQ(writeGeneratedParameter(block, type, 0x100000AF, &value), 0);
    // Overwritten so that the 1 checked below has to come from the read.
    value = 0;
    EXPECT_EQ(readGeneratedParameter(block, type, 0x100000AF, &value), 0);
    EXPECT_EQ(value, 1);
    testing::internal::CaptureStdout();
    // This id belongs to the system control registers, not to the chassis block. An unknown id
    // returns 1 and prints a line naming the component type.
    EXPECT_EQ(readGeneratedParameter(block, type, 0x100000AD, &value), 1);
    EXPECT_EQ(writeGeneratedParameter(block, type, 0x100000AD, &value), 1);
    // A null destination returns 3 and prints nothing: the captured text holds just the two lines
    // of the unknown id.
    EXPECT_EQ(readGeneratedParameter(block, type, 0x100000AF, nullptr), 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "error: Component__Halvo_SE_Chassis_CtrlRegs::parameter_read_func: undefined parameter id '0x100000ad'\n"
              "error: Component__Halvo_SE_Chassis_CtrlRegs::parameter_write_func: undefined parameter id "
              "'0x100000ad'\n");
    EXPECT_EQ(Component__Halvo_SE_Chassis_CtrlRegs::lookupParameterId("HOST_CPUWAIT_WEN"), 0x100000AFu);
    EXPECT_EQ(Component__Halvo_SE_System_CtrlRegs::lookupParameterId("trustedSRAM_config"), 0x1000003Eu);
    // Names have to match in full: without its last letter, "diagnostic" finds nothing and gives
    // 0.
    EXPECT_EQ(Component__Halvo_SE_Interrupt_Collator::lookupParameterId("diagnostic"), 0u);

    testing::internal::CaptureStdout();
    std::string text;
    // Both ids exist in the NVM, as the integers size and fill1. The text accessors refuse them as
    // undefined, since they know text parameters only.
    EXPECT_EQ(readGeneratedStringParameter(nvm.block.get(), Component__NVM_OTP::kType, 0x1000000F, &text), 1);
    EXPECT_EQ(writeGeneratedStringParameter(nvm.block.get(), Component__NVM_OTP::kType, 0x10000012, "x"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "error: Component__NVM_OTP::parameter_read_string_func: undefined parameter id '0x1000000f'\n"
              "error: Component__NVM_OTP::parameter_write_string_func: undefined parameter id '0x10000012'\n");
}

// Starts a component that already carries a configuration error and returns the messages of two
// resets. Configure and init are called by hand because the error has to be set before them.
template <class Component, class Factory>
Messages resetsAfterAnError()
{
    EnclaveRig<Component, Factory> rig;
    rig.block->setConfigurationError();
    rig.block->controlPort().configure(zg::Params());
    rig.block->controlPort().init();
    // Drops what configure and init reported, so that the result holds the messages of the resets
    // alone.
    rig.takeMessages();
    rig.block->controlPort().reset(0);
    // The second reset shows that the first one does not use the error up.
    rig.block->controlPort().reset(0);
    return rig.takeMessages();
}

TEST(EnclaveDescriptions, EveryResetAfterAnErrorShutsDown)
{
    Messages const twice = {{"Shutting down due to prior errors.", -2}, {"Shutting down due to prior errors.", -2}};
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ(
        (resetsAfterAnError<Component__Halvo_SE_Chassis_CtrlRegs, Halvo_SE_Chassis_CtrlRegs_ComponentFactoryClass>()),
        twice);
    EXPECT_EQ(
        (resetsAfterAnError<Component__Halvo_SE_System_CtrlRegs, Halvo_SE_System_CtrlRegs_ComponentFactoryClass>()),
        twice);
    EXPECT_EQ((resetsAfterAnError<Component__Halvo_SE_Interrupt_Collator,
                                  Halvo_SE_Interrupt_Collator_ComponentFactoryClass>()),
              twice);
    TempDir dir("nvm");
    // The memory is told not to load an image, so it needs no file. The template above passes no
    // parameters, which is why this type is handled separately.
    zg::Params const params{{"use_image_file", "false"}};
    EnclaveRig<Component__NVM_OTP, NVM_OTP_ComponentFactoryClass> nvm(params);
    nvm.block->setConfigurationError();
    nvm.start();
    // start() may already have reported the error; only the message of the explicit reset below is
    // to be counted.
    nvm.takeMessages();
    nvm.block->controlPort().reset(0);
    EXPECT_EQ(nvm.takeMessages(), (Messages{{"Shutting down due to prior errors.", -2}}));
}

}  // namespace test_enclave_descriptions
