#include "models/smsc/HSIF.h"

#include "Framework/zg/support/OSNetAdapter.h"
#include "models/smsc/Messages.h"
#include "models/smsc/PktBackends.h"

#include <cstring>
#include <utility>

HSIF::HSIF(PktInterface::Listener& owner, std::unique_ptr<MsgInterface> sink) : owner_(owner), sink_(std::move(sink)) {}

HSIF::~HSIF()
{
    backend_.reset();
    sink_.reset();
}

void HSIF::selectInterface(std::string const& kind, std::string const& argument, bool promiscuous)
{
    if (sink_ == nullptr)
        sink_ = std::make_unique<MsgInterface>();
    backend_.reset();
    synchronous_ = false;
    if (kind == smsc::msg::kKindPipe)
        backend_ = std::make_unique<PktPipe>(owner_, *sink_);
    else if (kind == smsc::msg::kKindNone)
        backend_ = std::make_unique<PktNone>(owner_, *sink_);
    else if (kind == smsc::msg::kKindVep) {
        backend_ = std::make_unique<PktVirtualEthernet>(owner_, *sink_);
        synchronous_ = true;
    }
    bool working = false;
    if (backend_ != nullptr) {
        if (!backend_->init(argument, promiscuous))
            sink_->report(MsgInterface::kSeverityError, smsc::msg::kUnableToInitialise);
        else if (!backend_->start())
            sink_->report(MsgInterface::kSeverityError, smsc::msg::kUnableToStart);
        else
            working = true;
    }
    if (working)
        return;
    backend_ = std::make_unique<PktNone>(owner_, *sink_);
    synchronous_ = false;
    backend_->init(argument, promiscuous);
    backend_->start();
}

void HSIF::setMacAddress(std::uint8_t const mac[6])
{
    if (backend_ != nullptr)
        backend_->setMacAddress(mac);
}

void HSIF::setFiltering(bool filtering)
{
    if (backend_ != nullptr)
        backend_->setFiltering(filtering);
}

void HSIF::setAllMulticast(bool all)
{
    if (backend_ != nullptr)
        backend_->setAllMulticast(all);
}

void HSIF::setMulticastTable(std::uint8_t const table[8])
{
    if (backend_ != nullptr)
        backend_->setMulticastTable(table);
}

void HSIF::setReceiveEnable(bool enable)
{
    savedReceiveEnable_ = enable;
    if (backend_ != nullptr)
        backend_->setReceiveEnable(enable);
}

void HSIF::reset()
{
    savedReceiveEnable_ = false;
    loopback_ = false;
    if (backend_ != nullptr)
        backend_->reset();
}

void HSIF::setLoopback(bool on)
{
    if (on == loopback_)
        return;
    loopback_ = on;
    if (on && backend_ != nullptr)
        backend_->setReceiveEnable(false);
    emptyLoopQueue();
    while (backend_ != nullptr && backend_->hasPacket()) {
        PktInterface::Packet* const packet = backend_->popPacket();
        backend_->freePacket(packet);
    }
    if (!on && backend_ != nullptr)
        backend_->setReceiveEnable(savedReceiveEnable_);
}

void HSIF::emptyLoopQueue()
{
    loopHead_ = loopTail_;
}

bool HSIF::send(std::uint8_t const* data, std::uint32_t length, std::uint32_t pages)
{
    if (!loopback_)
        return backend_ != nullptr && backend_->send(data, length, pages);
    std::uint32_t const next = (loopTail_ + 1) % kLoopSlots;
    if (next == loopHead_)
        return false;
    LoopSlot& slot = loop_[loopTail_];
    slot.bytes.assign(data, data + length);
    slot.packet.length = length;
    slot.packet.data = slot.bytes.data();
    slot.packet.status = 0;
    loopTail_ = next;
    return true;
}

bool HSIF::hasPacket()
{
    if (loopback_)
        return loopHead_ != loopTail_;
    return backend_ != nullptr && backend_->hasPacket();
}

std::uint32_t HSIF::peekLength()
{
    if (loopback_)
        return loopHead_ != loopTail_ ? loop_[loopHead_].packet.length : 0;
    return backend_ != nullptr ? backend_->peekLength() : 0;
}

PktInterface::Packet* HSIF::popPacket()
{
    if (loopback_)
        return loopHead_ != loopTail_ ? &loop_[loopHead_].packet : nullptr;
    return backend_ != nullptr ? backend_->popPacket() : nullptr;
}

void HSIF::freePacket(PktInterface::Packet* packet)
{
    if (loopback_) {
        if (loopHead_ != loopTail_ && packet == &loop_[loopHead_].packet)
            loopHead_ = (loopHead_ + 1) % kLoopSlots;
        return;
    }
    if (backend_ != nullptr)
        backend_->freePacket(packet);
}

bool getHostMACAddresses(std::uint8_t (*addresses)[6], std::uint32_t count)
{
    std::uint32_t copied = 0;
    for (auto const& address : os_host_mac_addresses()) {
        if (copied == count)
            break;
        std::memcpy(addresses[copied++], address.data(), 6);
    }
    return copied != 0;
}
