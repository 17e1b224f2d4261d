#include "platform/board_devices/PS2Keyboard.h"

#include "Framework/scheduler/components/ClockTimerThread.h"
#include "platform/host_blocks/HostBlockSupport.h"

#include <cstring>
#include <iterator>

namespace ps2_keyboard_detail {

constexpr char const kDescription[] =
    "Interface component, which takes the keypress/release signals from the Visualisation component and translates "
    "them into clocked PS2Data signals which can be routed to a QD66_KMI component.";

constexpr host_blocks::PropertyTable kProperties =
    host_blocks::makeProperties("PS2Keyboard", "Peripheral", kDescription, "11.23.25");

Meridan_NMS::CompositionChildRow const kChildren[] = {
    {"ps2_clocktimer", &Meridan_NMS::makeFactory<Meridan_NMS::ClockTimerThread_ComponentFactoryClass>, nullptr, nullptr,
     nullptr},
};

/// A key's code in sets 1, 2 and 3: one byte, 0xE0nn for 0xE0 followed by
/// nn, 0 for none.
struct KeyRow
{
    std::uint8_t key;
    std::uint16_t codes[3];
};

// clang-format off
KeyRow const kKeys[] = {
    {1, {0x01, 0x76, 0x08}},       {2, {0x3B, 0x05, 0x07}},       {3, {0x3C, 0x06, 0x0F}},
    {4, {0x3D, 0x04, 0x17}},       {5, {0x3E, 0x0C, 0x1F}},       {6, {0x3F, 0x03, 0x27}},
    {7, {0x40, 0x0B, 0x2F}},       {8, {0x41, 0x83, 0x37}},       {9, {0x42, 0x0A, 0x3F}},
    {10, {0x43, 0x01, 0x47}},      {11, {0x44, 0x09, 0x4F}},      {12, {0x57, 0x78, 0x56}},
    {13, {0x58, 0x07, 0x5E}},      {14, {0xE037, 0xE07C, 0x57}},  {15, {0x46, 0x7E, 0x5F}},
    {16, {0xE046, 0xE07E, 0x62}},  {20, {0x29, 0x0E, 0x0E}},      {21, {0x02, 0x16, 0x16}},
    {22, {0x03, 0x1E, 0x1E}},      {23, {0x04, 0x26, 0x26}},      {24, {0x05, 0x25, 0x25}},
    {25, {0x06, 0x2E, 0x2E}},      {26, {0x07, 0x36, 0x36}},      {27, {0x08, 0x3D, 0x3D}},
    {28, {0x09, 0x3E, 0x3E}},      {29, {0x0A, 0x46, 0x46}},      {30, {0x0B, 0x45, 0x45}},
    {31, {0x0C, 0x4E, 0x4E}},      {32, {0x0D, 0x55, 0x55}},      {33, {0x0E, 0x66, 0x66}},
    {34, {0x0F, 0x0D, 0x0D}},      {35, {0x10, 0x15, 0x15}},      {36, {0x11, 0x1D, 0x1D}},
    {37, {0x12, 0x24, 0x24}},      {38, {0x13, 0x2D, 0x2D}},      {39, {0x14, 0x2C, 0x2C}},
    {40, {0x15, 0x35, 0x35}},      {41, {0x16, 0x3C, 0x3C}},      {42, {0x17, 0x43, 0x43}},
    {43, {0x18, 0x44, 0x44}},      {44, {0x19, 0x4D, 0x4D}},      {45, {0x1A, 0x54, 0x54}},
    {46, {0x1B, 0x5B, 0x5B}},      {47, {0x2B, 0x61, 0x5C}},      {48, {0x1D, 0x14, 0x11}},
    {49, {0x1E, 0x1C, 0x1C}},      {50, {0x1F, 0x1B, 0x1B}},      {51, {0x20, 0x23, 0x23}},
    {52, {0x21, 0x2B, 0x2B}},      {53, {0x22, 0x34, 0x34}},      {54, {0x23, 0x33, 0x33}},
    {55, {0x24, 0x3B, 0x3B}},      {56, {0x25, 0x42, 0x42}},      {57, {0x26, 0x4B, 0x4B}},
    {58, {0x27, 0x4C, 0x4C}},      {59, {0x28, 0x52, 0x52}},      {60, {0x1C, 0x5A, 0x5A}},
    {61, {0x2A, 0x12, 0x12}},      {62, {0x2C, 0x1A, 0x1A}},      {63, {0x2D, 0x22, 0x22}},
    {64, {0x2E, 0x21, 0x21}},      {65, {0x2F, 0x2A, 0x2A}},      {66, {0x30, 0x32, 0x32}},
    {67, {0x31, 0x31, 0x31}},      {68, {0x32, 0x3A, 0x3A}},      {69, {0x33, 0x41, 0x41}},
    {70, {0x34, 0x49, 0x49}},      {71, {0x35, 0x4A, 0x4A}},      {72, {0x36, 0x59, 0x59}},
    {73, {0x3A, 0x58, 0x14}},      {74, {0x38, 0x11, 0x19}},      {75, {0x39, 0x29, 0x29}},
    {76, {0xE038, 0xE011, 0x39}},  {77, {0xE01D, 0xE014, 0x58}},  {78, {0xE052, 0xE070, 0x67}},
    {79, {0xE047, 0xE06C, 0x6E}},  {80, {0xE049, 0xE07D, 0x6F}},  {81, {0xE053, 0xE071, 0x64}},
    {82, {0xE04F, 0xE069, 0x65}},  {83, {0xE051, 0xE07A, 0x6D}},  {84, {0xE048, 0xE075, 0x6E}},
    {85, {0xE04B, 0xE06B, 0x61}},  {86, {0xE050, 0xE072, 0x60}},  {87, {0xE04D, 0xE074, 0x6A}},
    {88, {0x45, 0x77, 0x76}},      {89, {0xE035, 0xE04A, 0x77}},  {90, {0x37, 0x7C, 0x7E}},
    {91, {0x00, 0x5D, 0x00}},      {92, {0x47, 0x6C, 0x6C}},      {93, {0x48, 0x75, 0x75}},
    {94, {0x49, 0x7D, 0x7D}},      {95, {0x4A, 0x7B, 0x84}},      {96, {0x4B, 0x6B, 0x6B}},
    {97, {0x4C, 0x73, 0x73}},      {98, {0x4D, 0x74, 0x74}},      {99, {0x4E, 0x79, 0x7C}},
    {100, {0x4F, 0x69, 0x69}},     {101, {0x50, 0x72, 0x72}},     {102, {0x51, 0x7A, 0x7A}},
    {103, {0xE01C, 0xE05A, 0x79}}, {104, {0x52, 0x70, 0x70}},     {105, {0x53, 0x71, 0x71}},
    {107, {0xE05B, 0xE01F, 0x8B}}, {108, {0xE05C, 0xE027, 0x8C}}, {118, {0xE05E, 0xE037, 0x00}},
    {119, {0xE05F, 0xE03F, 0x54}}, {120, {0xE063, 0xE05E, 0x00}},
};
// clang-format on

constexpr std::uint8_t kExtended = 0xE0;
constexpr std::uint8_t kBreak = 0xF0;
constexpr std::uint8_t kAcknowledge = 0xFA;

}  // namespace ps2_keyboard_detail

namespace Meridan_NMS {

GeneratedTypeDescription const Component__PS2Keyboard::kType = {
    ComponentType::PS2Keyboard,
    "11.23.25",
    ps2_keyboard_detail::kDescription,
    "Peripheral",
    ps2_keyboard_detail::kProperties.entries,
    nullptr,
    0,
    ps2_keyboard_detail::kChildren,
    std::size(ps2_keyboard_detail::kChildren),
    nullptr,
};

Component__PS2Keyboard::Component__PS2Keyboard(std::string const& instancePath, zg::SimulationContext* context,
                                               zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params, kType.properties),
      children_(*this, ps2_keyboard_detail::kChildren)
{
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().configure.bindMember<&Component__PS2Keyboard::configure>(this);
    controlPort().init.bindMember<&Component__PS2Keyboard::init>(this);
    controlPort().reset.bindMember<&Component__PS2Keyboard::reset>(this);
    children_.bindLifecycle();
    timerCallback_.signal.bindMember<&Component__PS2Keyboard::timerSignal>(this);
    ps2.setClockData.bindMember<&Component__PS2Keyboard::setClockData>(this);
    keyboard.keyDown.bindMember<&Component__PS2Keyboard::keyDown>(this);
    keyboard.keyUp.bindMember<&Component__PS2Keyboard::keyUp>(this);

    publishPorts(*this, {{"clk_in", &clk_in}, {"ps2", &ps2}, {"keyboard", &keyboard}});
    host_blocks::connectClockTimer(children_.child(0), clk_in, timerCallback_, timerControl_);
    bindGeneratedBehaviours(this);
}

Component__PS2Keyboard::~Component__PS2Keyboard() = default;

void Component__PS2Keyboard::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

void Component__PS2Keyboard::init()
{
    children_.init();
    buildTables();
    clearState();
}

void Component__PS2Keyboard::reset(int level)
{
    children_.reset(level);
    clearState();
}

void Component__PS2Keyboard::clearState()
{
    if (!lineKnown_) {
        hostRequest_ = false;
        idle_ = false;
    }
    nextInterval_ = 0;
    handlerRunning_ = false;
    scanCodeSet_ = 2;
    count_ = 0;
    writeIndex_ = 0;
    readIndex_ = 0;
    lastSent_ = 0;
    argumentState_ = 0;
}

void Component__PS2Keyboard::buildTables()
{
    std::memset(primary_, 0, sizeof primary_);
    std::memset(second_, 0, sizeof second_);
    for (ps2_keyboard_detail::KeyRow const& row : ps2_keyboard_detail::kKeys) {
        for (std::size_t set = 0; set < 3; ++set) {
            std::uint16_t const code = row.codes[set];
            primary_[set][row.key] = static_cast<std::uint8_t>(code > 0xFF ? code >> 8 : code);
            second_[set][row.key] = static_cast<std::uint8_t>(code > 0xFF ? code & 0xFF : 0);
        }
    }
}

bool Component__PS2Keyboard::codeOf(ATKeyCode key, std::uint8_t& code, bool& extended) const
{
    if (static_cast<std::uint32_t>(key) >= kATKeyCodeCount)
        return false;
    std::size_t const set = scanCodeSet_ - 1u;
    extended = primary_[set][key] == ps2_keyboard_detail::kExtended;
    code = extended ? second_[set][key] : primary_[set][key];
    return code != 0;
}

void Component__PS2Keyboard::keyDown(ATKeyCode key)
{
    std::uint8_t code = 0;
    bool extended = false;
    if (!codeOf(key, code, extended))
        return;
    if (extended)
        queue({ps2_keyboard_detail::kExtended, code});
    else
        queue({code});
}

void Component__PS2Keyboard::keyUp(ATKeyCode key)
{
    using ps2_keyboard_detail::kBreak;
    using ps2_keyboard_detail::kExtended;
    std::uint8_t code = 0;
    bool extended = false;
    if (!codeOf(key, code, extended))
        return;
    if (scanCodeSet_ == 1) {
        std::uint8_t const released = static_cast<std::uint8_t>(code + 0x80u);
        if (extended)
            queue({kExtended, released});
        else
            queue({released});
    } else if (extended) {
        queue({kExtended, kBreak, code});
    } else {
        queue({kBreak, code});
    }
}

void Component__PS2Keyboard::queue(std::uint8_t const* bytes, std::size_t count)
{
    if (idle_ && !timerControl_.isSet())
        timerControl_.set(kSendTicks);
    if (count_ + count >= kQueueSize)
        return;
    for (std::size_t i = 0; i < count; ++i) {
        ring_[writeIndex_] = bytes[i];
        writeIndex_ = static_cast<std::uint8_t>((writeIndex_ + 1u) % kQueueSize);
    }
    count_ = static_cast<std::uint8_t>(count_ + count);
}

void Component__PS2Keyboard::setClockData(ps2clockdata_state state)
{
    lineKnown_ = true;
    hostRequest_ = state == ps2_host_request;
    idle_ = state == ps2_idle;
    if (idle_ && count_ != 0)
        nextInterval_ = kSendTicks;
    else if (hostRequest_)
        nextInterval_ = kFetchTicks;
    else
        nextInterval_ = 0;
    if (handlerRunning_)
        return;
    if (nextInterval_ != 0)
        timerControl_.set(nextInterval_);
    else
        timerControl_.cancel();
}

std::uint32_t Component__PS2Keyboard::timerSignal()
{
    handlerRunning_ = true;
    if (hostRequest_) {
        std::uint8_t const byte = ps2.getData.reachesImplementation() ? ps2.getData() : 0;
        count_ = 0;
        writeIndex_ = 0;
        readIndex_ = 0;
        command(byte);
    }
    if (idle_ && count_ != 0) {
        std::uint8_t const byte = ring_[readIndex_];
        readIndex_ = static_cast<std::uint8_t>((readIndex_ + 1u) % kQueueSize);
        --count_;
        lastSent_ = byte;
        if (ps2.putData.reachesImplementation())
            ps2.putData(byte);
    }
    handlerRunning_ = false;
    return nextInterval_;
}

void Component__PS2Keyboard::command(std::uint8_t byte)
{
    using ps2_keyboard_detail::kAcknowledge;
    bool const isArgument = argumentState_ != 0;
    std::uint8_t const current = isArgument ? lastCommand_ : byte;
    if (!isArgument)
        lastCommand_ = byte;
    switch (current) {
    case 0xED:
    case 0xF3:
        queue({kAcknowledge});
        argumentState_ ^= 1u;
        break;
    case 0xEE:
        queue({0xEE});
        break;
    case 0xF0:
        if (!isArgument) {
            queue({kAcknowledge});
            argumentState_ = 1;
            break;
        }
        if (byte == 0)
            queue({kAcknowledge, scanCodeSet_});
        else
            queue({kAcknowledge});
        if (byte >= 1 && byte <= 3)
            scanCodeSet_ = byte;
        else if (byte != 0)
            scanCodeSet_ = 1;
        argumentState_ = 0;
        break;
    case 0xF2:
        queue({0xAB, 0x83});
        break;
    case 0xFE:
        queue({lastSent_});
        break;
    case 0xFF:
        queue({kAcknowledge, 0xAA});
        break;
    default:
        queue({kAcknowledge});
        break;
    }
}

}  // namespace Meridan_NMS
