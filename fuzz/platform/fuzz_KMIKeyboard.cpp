// Guest register traffic into the keyboard and mouse interface with a PS/2
// keyboard on its device port, mixed with key events and the keyboard's
// timer calls. The input is a run of operations, each an operation byte
// (bits 2:0 the kind, bits 4:3 the width as log2 of bytes, bit 5 a debug
// access) and its arguments:
//   0 bus write: 16-bit little-endian offset (taken in the 4 KB window), 32-bit value
//   1 bus read: 16-bit offset
//   2 key pressed, 3 key released: the key number (up to 255)
//   4 the keyboard's timer expires (its handler runs at once)
//   5 the scheduler advances: a tick count
//   6 debug view access: register index (bit 7 a write), then for a write a 32-bit value
//   7 reset of both: the level
// After every operation the status register must keep bits 3 and 7 clear.
// The sanitizers catch any access outside the keyboard's ring or tables.

#include "Framework/components/VOKABase.h"
#include "Framework/pv/masters/TransactionGenerator.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"
#include "Framework/zg/objects/ZGControlProtocol.h"
#include "platform/board_devices/PS2Keyboard.h"
#include "platform/board_devices/PS2Types.h"
#include "platform/board_devices/QD66_KMI.h"

#include "tests/support/ManualScheduler.h"
#include "tests/support/SettableClock.h"
#include "tests/support/TestSimulationContext.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

/// Scheduler units (picoseconds) per tick of the 1 MHz clock.
constexpr std::uint64_t kTick = 1000000;

template <class Component, class Factory>
std::unique_ptr<Component> make(char const* name, zg::SimulationContext* context)
{
    zg::ComponentFactory* const factory = Factory::create();
    std::unique_ptr<Component> component(static_cast<Component*>(factory->instantiate(name, context, zg::Params())));
    factory->dereference();
    return component;
}

struct Board
{
    Board() : clock(1e6)
    {
        context.components().registerComponent("scheduler", &scheduler);
        kmi = make<Meridan_NMS::Component__QD66_KMI, Meridan_NMS::QD66_KMI_ComponentFactoryClass>("fuzz:kmi", &context);
        keyboard = make<Meridan_NMS::Component__PS2Keyboard, Meridan_NMS::PS2Keyboard_ComponentFactoryClass>("fuzz:kbd",
                                                                                                             &context);
        for (zg::ZGControlProtocol* parent : {&kmiParent, &keyboardParent})
            parent->message.bind(parent, [](void*, std::string const&, int) {});
        zg::Port::connectToWithResult(&kmiParent, &kmi->controlPort());
        zg::Port::connectToWithResult(&keyboardParent, &keyboard->controlPort());
        zg::Port::connectToWithResult(kmi->getPort("ps2device"), keyboard->getPort("ps2"));
        zg::Port::connectToWithResult(&keys, keyboard->getPort("keyboard"));
        clockOut.getClock.bind(&clock, [](void* self) -> zg::v1_scheduler::FrequencySource* {
            return static_cast<zg_test::TestClock*>(self);
        });
        zg::Port::connectToWithResult(&clockOut, kmi->getPort("clock"));
        zg::Port::connectToWithResult(&clockOut, keyboard->getPort("clk_in"));
        clockOut.setClock(&clock);
        for (zg::ZGControlProtocol* parent : {&keyboardParent, &kmiParent}) {
            parent->configure(zg::Params());
            parent->init();
            parent->reset(0);
        }
        for (zg::ComponentBase* child : keyboard->getChildren())
            timer = static_cast<Meridan_NMS::TimerCallback_63*>(child->getPort("timer_callback"));
        master = std::make_unique<pv::BusMasterImpl>("fuzz:master", nullptr);
        zg::Port::connectToWithResult(&master->wendra_m, kmi->getPort("wendra"));
        generator = master->control.createTransactionGenerator();
    }
    ~Board()
    {
        master.reset();
        kmiParent.terminate();
        keyboardParent.terminate();
        kmi.reset();
        keyboard.reset();
        context.components().unregisterComponent("scheduler");
    }
    Board(Board const&) = delete;
    Board& operator=(Board const&) = delete;

    zg_test::TestSimulationContext context;
    zg_test::ManualScheduler scheduler;
    zg_test::TestClock clock;
    std::unique_ptr<Meridan_NMS::Component__QD66_KMI> kmi;
    std::unique_ptr<Meridan_NMS::Component__PS2Keyboard> keyboard;
    zg::ZGControlProtocol kmiParent;
    zg::ZGControlProtocol keyboardParent;
    Meridan_NMS::ClockSignal_63 clockOut;
    Meridan_NMS::KeyboardStatus_63 keys;
    Meridan_NMS::TimerCallback_63* timer = nullptr;
    std::unique_ptr<pv::BusMasterImpl> master;
    pv::TransactionGenerator* generator = nullptr;
};

std::uint32_t word(std::uint8_t const* bytes)
{
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    Board board;
    if (board.timer == nullptr)
        std::abort();
    std::size_t at = 0;
    while (at < size) {
        std::uint8_t const op = data[at++];
        std::int32_t const log2Size = (op >> 3) & 3;
        bool const debug = (op & 0x20) != 0;
        std::uint8_t status = 0;
        std::uint64_t value = 0;
        switch (op & 7) {
        case 0:
            if (at + 6 > size)
                return 0;
            value = word(data + at + 2);
            board.generator->write((data[at] | data[at + 1] << 8) & 0xFFF, log2Size, &value, debug, &status);
            at += 6;
            break;
        case 1:
            if (at + 2 > size)
                return 0;
            board.generator->read((data[at] | data[at + 1] << 8) & 0xFFF, log2Size, &value, debug, &status);
            at += 2;
            break;
        case 2:
        case 3:
            if (at + 1 > size)
                return 0;
            if ((op & 7) == 2)
                board.keys.keyDown(static_cast<ATKeyCode>(data[at]));
            else
                board.keys.keyUp(static_cast<ATKeyCode>(data[at]));
            at += 1;
            break;
        case 4:
            board.timer->signal();
            break;
        case 5:
            if (at + 1 > size)
                return 0;
            board.scheduler.advance(data[at] * kTick);
            at += 1;
            break;
        case 6: {
            if (at + 1 > size)
                return 0;
            vexal::VOKAReg_t record{};
            record.regNumber = (data[at] & 0x7F) % Meridan_NMS::Component__QD66_KMI::kRegisterTable.count;
            std::uint32_t done = 0;
            if ((data[at] & 0x80) != 0) {
                if (at + 5 > size)
                    return 0;
                for (int i = 0; i < 4; ++i)
                    record.bytes[i] = data[at + 1 + i];
                board.kmi->getDebugView()->VOKARegWrite(1, &record, &done, true);
                at += 4;
            } else {
                board.kmi->getDebugView()->VOKARegRead(1, &record, &done, true);
            }
            at += 1;
            break;
        }
        default:
            if (at + 1 > size)
                return 0;
            board.keyboardParent.reset(data[at]);
            board.kmiParent.reset(data[at]);
            at += 1;
            break;
        }
        std::uint64_t status32 = 0;
        board.generator->read(0x004, 2, &status32, false, &status);
        if (status != 1 || (status32 & 0x88) != 0)
            std::abort();
    }
    return 0;
}
