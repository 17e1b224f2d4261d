#include "platform/host_blocks/DummyAPB.h"

#include "Framework/components/generated/GeneratedViews.h"
#include "Framework/zg/support/ValueParsers.h"
#include "platform/host_blocks/HostBlockSupport.h"
#include "platform/host_blocks/Messages.h"

#include <cstddef>
#include <limits>

namespace dummy_apb_detail {

constexpr host_blocks::PropertyTable kProperties =
    host_blocks::makeProperties("DummyAPB", "Peripheral", "DummyAPB", "11.23.25");

Meridan_NMS::CompositionChildRow const kChildren[] = {
    {"wendraslave", &host_blocks::makeBusSlaveFactory, nullptr, nullptr, nullptr},
};

constexpr std::uint32_t kAbort = 2;

Meridan_NMS::RegisterDevicePolicy const kPolicy = {
    {(1u << 0) | (1u << 1) | (1u << 2), true}, {1u << 2, true}, pv::Tx_Result(kAbort), false};

/// The hexadecimal number at the start of [text, text + length): an optional
/// "0x", then digits up to the first other character; the low 32 bits.
std::uint32_t parseHex(char const* text, std::size_t length)
{
    std::size_t i = 0;
    if (length >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        i = 2;
    std::uint32_t value = 0;
    for (; i < length; ++i) {
        int const digit = zg::hexDigitValue(text[i]);
        if (digit < 0)
            break;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

/// Four bits per offset character, all 32 from eight on.
std::uint32_t maskOf(std::size_t characters)
{
    return characters >= 8 ? 0xFFFFFFFFu : (std::uint32_t{1} << (4 * characters)) - 1;
}

Meridan_NMS::DummyAPBWord const* firstMatch(std::vector<Meridan_NMS::DummyAPBWord> const& list, std::uint32_t address)
{
    for (Meridan_NMS::DummyAPBWord const& word : list)
        if ((address & word.mask) == word.offset)
            return &word;
    return nullptr;
}

}  // namespace dummy_apb_detail

namespace Meridan_NMS {

void parseGenericAddresses(std::string const& text, std::vector<DummyAPBWord>& out, std::vector<std::string>& refused)
{
    std::size_t start = 0;
    while (true) {
        std::size_t const space = text.find(' ', start);
        std::size_t const end = space == std::string::npos ? text.size() : space;
        std::size_t const colon = text.find(':', start);
        if (colon == std::string::npos || colon >= end) {
            refused.push_back(text.substr(start, end - start));
        } else {
            DummyAPBWord word;
            word.mask = dummy_apb_detail::maskOf(colon - start);
            word.offset = dummy_apb_detail::parseHex(text.data() + start, colon - start);
            word.value = dummy_apb_detail::parseHex(text.data() + colon + 1, end - colon - 1);
            out.push_back(word);
        }
        if (space == std::string::npos)
            break;
        start = space + 1;
    }
}

GeneratedParameterRow const kDummyAPBParameters[] = {
    {0x100000A4u, "fail", "Abort all accesses", 0, 1, 0, "false", false,
     &generatedParameterField<&Component__DummyAPB::fail>},
    {0x100000A5u, "failmsg", "String to print when 'fail'=true and access occurred", 0, 0, 0, "", false,
     &generatedParameterField<&Component__DummyAPB::failmsg>},
    {0x100000A6u, "periphid_24", "24 hex digits for the 12 bytes of peripheral ID", 0, 0, 0, "", false,
     &generatedParameterField<&Component__DummyAPB::periphid_24>},
    {0x100000A7u, "periph_framesize", "Size of frame (4/64, indicating if ID is at xFD0 or xFFD0)",
     std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), -1, "-1", false,
     &generatedParameterField<&Component__DummyAPB::periph_framesize>},
    {0x100000A8u, "periphid_generic", "Set of space-separated offset:value pairs for dwords of ID", 0, 0, 0, "", false,
     &generatedParameterField<&Component__DummyAPB::periphid_generic>},
    {0x100000A9u, "ram_generic", "Set of space-seperated offset:default pairs for writable dwords", 0, 0, 0, "", false,
     &generatedParameterField<&Component__DummyAPB::ram_generic>},
    {0x100000AAu, "warn_once", "Warn once for the invalid read and write access.", 0, 1, 1, "true", false,
     &generatedParameterField<&Component__DummyAPB::warn_once>},
};

GeneratedTypeDescription const Component__DummyAPB::kType = {
    ComponentType::DummyAPB,
    "11.23.25",
    "DummyAPB",
    "Peripheral",
    dummy_apb_detail::kProperties.entries,
    kDummyAPBParameters,
    sizeof kDummyAPBParameters / sizeof kDummyAPBParameters[0],
    dummy_apb_detail::kChildren,
    1,
    nullptr,
};

Component__DummyAPB::Component__DummyAPB(std::string const& instancePath, zg::SimulationContext* context,
                                         zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params, kType.properties),
      children_(*this, dummy_apb_detail::kChildren), device_(*this, dummy_apb_detail::kPolicy, diagnostics_)
{
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().configure.bindMember<&Component__DummyAPB::configure>(this);
    controlPort().init.bindMember<&Component__DummyAPB::init>(this);
    children_.bindLifecycle();
    publishPorts(*this, {{"wendra_s", &wendra_s}});
    zg::ComponentBase* slave = children_.child(0);
    zg::Port::connectToWithResult(&wendra_s, slave->getPort("wendra_s"));
    zg::Port::connectToWithResult(slave->getPort("device"), &device_.port);
    bindGeneratedBehaviours(this);
}

Component__DummyAPB::~Component__DummyAPB() = default;

void Component__DummyAPB::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

void Component__DummyAPB::init()
{
    children_.init();
    checkConfiguration();
}

void Component__DummyAPB::parseList(std::string const& text, std::vector<DummyAPBWord>& list)
{
    list.clear();
    std::vector<std::string> refused;
    parseGenericAddresses(text, list, refused);
    for (std::string const& field : refused)
        printMessage(kSeverityFatal, host_blocks::msg::kFieldWithoutColon, zg::instancePathBelowRoot(this).c_str(),
                     field.c_str());
}

void Component__DummyAPB::checkConfiguration()
{
    namespace msg = host_blocks::msg;
    idActive_ = false;
    genericIdActive_ = false;
    genericRamActive_ = false;
    writeWarned_ = false;
    readWarned_ = false;
    std::string const path = zg::instancePathBelowRoot(this);

    if (!periphid_24.empty()) {
        if (periphid_24.size() != 24) {
            printMessage(kSeverityFatal, msg::kPeriphIdLength, path.c_str(), periphid_24.c_str());
        } else if (periph_framesize != 4 && periph_framesize != 64) {
            printMessage(kSeverityFatal, msg::kPeriphFrameSize, path.c_str(), periph_framesize);
        } else {
            idMask_ = periph_framesize == 4 ? 0xFFF : 0xFFFF;
            idBase_ = periph_framesize == 4 ? 0xFD0 : 0xFFD0;
            for (std::size_t i = 0; i < 12; ++i)
                idBytes_[i] = static_cast<std::uint8_t>(dummy_apb_detail::parseHex(periphid_24.data() + 2 * i, 2));
            idActive_ = true;
        }
    }
    if (!periphid_generic.empty()) {
        parseList(periphid_generic, genericId_);
        genericIdActive_ = true;
    }
    if (!ram_generic.empty()) {
        parseList(ram_generic, genericRam_);
        genericRamActive_ = true;
    }
    if (genericIdActive_ && genericRamActive_)
        for (DummyAPBWord const& id : genericId_)
            for (DummyAPBWord const& ram : genericRam_)
                if (id.offset == (ram.offset & id.mask) || ram.offset == (id.offset & ram.mask))
                    printMessage(kSeverityFatal, msg::kOverlap, id.offset, id.mask, ram.offset, ram.mask);
    if (idActive_ && genericIdActive_)
        printMessage(kSeverityFatal, msg::kBothIdForms, path.c_str());
}

std::uint32_t Component__DummyAPB::readDefinedInterface(std::uint32_t address)
{
    namespace msg = host_blocks::msg;
    if (idActive_ && (address & idMask_) >= idBase_) {
        std::uint32_t const index = ((address & idMask_) - idBase_) / 4;
        if (index < 12)
            return idBytes_[index];
        printMessage(kSeverityFatal, msg::kConfusedPeriphId, zg::instancePathBelowRoot(this).c_str(),
                     static_cast<unsigned long long>(address));
        return 0;
    }
    DummyAPBWord const* found = nullptr;
    if (genericIdActive_)
        found = dummy_apb_detail::firstMatch(genericId_, address);
    if (genericRamActive_)
        if (DummyAPBWord const* ram = dummy_apb_detail::firstMatch(genericRam_, address))
            found = ram;
    if (found != nullptr)
        return found->value;
    if (!readWarned_) {
        printMessage(kSeverityWarning, msg::kUndefinedRead, getName().c_str(), static_cast<unsigned long long>(address),
                     warn_once ? msg::kWarnOnce : "");
        readWarned_ = warn_once;
    }
    return 0;
}

void Component__DummyAPB::writeDefinedInterface(std::uint32_t address, std::uint32_t data)
{
    namespace msg = host_blocks::msg;
    bool matched = false;
    if (genericRamActive_) {
        for (DummyAPBWord& word : genericRam_) {
            if ((address & word.mask) == word.offset) {
                word.value = data;
                matched = true;
            }
        }
    }
    if (matched || writeWarned_)
        return;
    printMessage(kSeverityWarning, msg::kUndefinedWrite, getName().c_str(), data,
                 static_cast<unsigned long long>(address), warn_once ? msg::kWarnOnce : "");
    writeWarned_ = warn_once;
}

char const* Component__DummyAPB::failText() const
{
    return failmsg.empty() ? host_blocks::msg::kNotPresent : failmsg.c_str();
}

pv::Tx_Result Component__DummyAPB::readAccess(std::uint64_t offset, std::uint32_t /*widthLog2*/, std::uint64_t& value,
                                              bool /*debug*/)
{
    if (fail) {
        printMessage(kSeverityWarning, host_blocks::msg::kFailRead, getName().c_str(),
                     static_cast<unsigned long long>(offset), failText());
        return pv::Tx_Result(dummy_apb_detail::kAbort);
    }
    value = readDefinedInterface(static_cast<std::uint32_t>(offset & ~std::uint64_t{3}));
    return pv::Tx_Result(1);
}

pv::Tx_Result Component__DummyAPB::writeAccess(std::uint64_t offset, std::uint32_t value,
                                               pv::WriteTransaction const& /*access*/, bool /*debug*/)
{
    if (fail) {
        printMessage(kSeverityWarning, host_blocks::msg::kFailWrite, getName().c_str(), value,
                     static_cast<unsigned long long>(offset), failText());
        return pv::Tx_Result(dummy_apb_detail::kAbort);
    }
    writeDefinedInterface(static_cast<std::uint32_t>(offset), value);
    return pv::Tx_Result(1);
}

}  // namespace Meridan_NMS
