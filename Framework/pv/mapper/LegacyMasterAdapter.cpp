/*
 * Turns the four legacy calls on a bus port into reads and writes of a bus master connected to
 * that same port. attach must come first, since it stores the port, name and owner that the
 * wrapper is later made from. Each call then goes through send, where the normal and debug forms
 * differ only in one attribute bit.
 */
#include "Framework/pv/mapper/LegacyMasterAdapter.h"

#include "Framework/pv/core/Request.h"
#include "Framework/pv/mapper/WendraMaster.h"

#include <memory>
#include <type_traits>

namespace pv {

LegacyMasterAdapter::LegacyMasterAdapter() = default;

LegacyMasterAdapter::~LegacyMasterAdapter() = default;

void LegacyMasterAdapter::attach(Bus& port, char const* name, zg::Component* owner)
{
    port_ = &port;
    owner_ = owner;
    // Building a std::string from a null pointer is undefined, so a null name is stored as an
    // empty one.
    name_ = name != nullptr ? name : "";
    port.read.bindMember<&LegacyMasterAdapter::read>(this);
    port.write.bindMember<&LegacyMasterAdapter::write>(this);
    port.debugRead.bindMember<&LegacyMasterAdapter::debugRead>(this);
    port.debugWrite.bindMember<&LegacyMasterAdapter::debugWrite>(this);
}

wendramaster_t& LegacyMasterAdapter::wrapper()
{
    if (master_ == nullptr) {
        auto made = std::make_unique<wendramaster_t>();
        made->init(0, name_, owner_, nullptr);
        zg::Port::connectToWithResult(made.get(), port_);
        made->setAccessHint(1000);
        // Stored only once it is initialised and connected, so an exception in an earlier step
        // leaves no half-made wrapper for the next access.
        master_ = std::move(made);
    }
    return *master_;
}

template <class Transaction>
Tx_Result LegacyMasterAdapter::send(Transaction& transaction, bool debug)
{
    if (port_ == nullptr)
        return Tx_Result();
    // Works on a copy, so setting or clearing the debug bit does not alter the caller's attribute
    // block.
    TransactionAttributes attributes;
    if (transaction.attributes != nullptr)
        attributes = *transaction.attributes;
    if (debug)
        attributes.attributes |= TransactionAttributes::kDebug;
    else
        attributes.attributes &= ~TransactionAttributes::kDebug;

    RandomContextAccess access;
    // A width of all ones becomes -1; any other passes as it is, so 3 stays 3, meaning 8 bytes.
    access.log2Size = transaction.widthLog2 == 0xFFFFFFFFu ? -1 : static_cast<std::int32_t>(transaction.widthLog2);
    // The write path only reads through the descriptor's data pointer.
    access.data = const_cast<std::uint8_t*>(transaction.data);
    access.beats = transaction.beats;
    access.statusArray = transaction.beatStatus;

    RequestHead head;
    wendramaster_t& master = wrapper();
    Tx_Result result;
    if constexpr (std::is_same_v<Transaction, ReadTransaction>)
        result = master.read(attributes, head, transaction.address, access);
    else
        result = master.write(attributes, head, transaction.address, access);
    transaction.beatsDone = transaction.beats;
    return result;
}

Tx_Result LegacyMasterAdapter::read(ReadTransaction transaction)
{
    return send(transaction, false);
}

Tx_Result LegacyMasterAdapter::write(WriteTransaction transaction)
{
    return send(transaction, false);
}

Tx_Result LegacyMasterAdapter::debugRead(ReadTransaction transaction)
{
    return send(transaction, true);
}

Tx_Result LegacyMasterAdapter::debugWrite(WriteTransaction transaction)
{
    return send(transaction, true);
}

}  // namespace pv
