/*
 * Checks how behaviours of a pv::Bus are joined and how old-style read, write and debug calls
 * reach a port that implements only doReadAccess and doWriteAccess. Lambdas and the record
 * template stand at the far end, note what arrives and return a chosen status. LegacyAccessAdapter
 * sits between the two: a call on port.read becomes a DownstreamRequest handed to the same port's
 * doReadAccess, and its status travels back to the caller. The last test issues such a call from
 * inside another.
 */
#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/core/RoutingSupport.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

using pv::AccessRead;
using pv::AccessWrite;

TEST(ConnectSelected, JoinsOnlyTheSelectedBehaviours)
{
    pv::Bus outer(0), inner(0);
    int reads = 0, doReads = 0;
    inner.read.bind(&reads, [](void* count, pv::ReadTransaction) {
        ++*static_cast<int*>(count);
        return pv::Tx_Result(1);
    });
    inner.write.bind(nullptr, [](void*, pv::WriteTransaction) { return pv::Tx_Result(1); });
    inner.doReadAccess.bind(&doReads, [](void* count, pv::DownstreamRequest<AccessRead>*) {
        ++*static_cast<int*>(count);
        return pv::Tx_Result(1);
    });

    // BusWrite is not in the mask, so the write stays unbound on outer although inner has one.
    pv::connectSelected(outer, &inner, pv::BusRead | pv::BusDoReadAccess | 0x40);
    EXPECT_EQ(outer.read(pv::ReadTransaction()), pv::Tx_Result(1));
    EXPECT_EQ(outer.doReadAccess(nullptr), pv::Tx_Result(1));
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(doReads, 1);
    // Calling an unbound behaviour yields 0. Stderr is captured around the call to keep its output
    // out of the test log, and the text is discarded.
    testing::internal::CaptureStderr();
    EXPECT_EQ(outer.write(pv::WriteTransaction()), pv::Tx_Result(0));
    testing::internal::GetCapturedStderr();

    // A null inner bus disconnects just the selected behaviours: the read falls back to 0 while
    // doReadAccess, joined above, still answers 1.
    pv::connectSelected(outer, nullptr, pv::BusRead);
    testing::internal::CaptureStderr();
    EXPECT_EQ(outer.read(pv::ReadTransaction()), pv::Tx_Result(0));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(outer.doReadAccess(nullptr), pv::Tx_Result(1));
}

/// What the port's own doReadAccess/doWriteAccess saw of a replayed request.
struct Seen
{
    int calls = 0;
    std::uint64_t address = 0;
    pv::TransactionAttributes attributes;
    std::uint32_t beats = 0;
    std::int32_t log2Size = 0;
    std::uint32_t operation = 0;
    std::uint8_t firstByte = 0;
};

// Serves both directions. The context is the shared Seen, so its call count runs on across reads,
// writes and debug accesses.
template <class Access>
pv::Tx_Result record(void* context, pv::DownstreamRequest<Access>* request)
{
    auto& seen = *static_cast<Seen*>(context);
    ++seen.calls;
    seen.address = request->address;
    seen.attributes = request->attributes();
    seen.beats = request->record->beats;
    seen.log2Size = request->record->log2Size;
    seen.operation = request->record->operation;
    // A default-made transaction carries no data pointer, as in the debugRead below, so the
    // pointer is tested before use.
    seen.firstByte = request->record->data != nullptr ? request->record->data[0] : 0;
    // Only a read may store into the buffer; for a write it leads to the caller's const bytes.
    if (request->record->data != nullptr && Access::isRead)
        request->record->data[0] = 0xA5;
    // Fills the status of each beat, which is how status[1] becomes 1 in the caller's array.
    request->record->completeAllBeats(1);
    // The third call returns 2 although its beats are completed with 1, so the test can tell the
    // returned status from the beat statuses.
    return pv::Tx_Result(seen.calls == 3 ? 2 : 1);
}

TEST(LegacyAccessAdapter, ReplaysLegacyAccessesOnThePortsOwnRequests)
{
    pv::Bus port(0);
    Seen seen;
    port.doReadAccess.bind(&seen, &record<AccessRead>);
    port.doWriteAccess.bind(&seen, &record<AccessWrite>);
    pv::LegacyAccessAdapter adapter;
    adapter.attach(port, "top.decoder", nullptr);
    EXPECT_STREQ(adapter.name(), "top.decoder");

    pv::TransactionAttributes attributes;
    // For a plain read, bits 19 and 18 must be gone on arrival while bit 17 and 0x800 pass
    // through. Bit 18 is the debug bit, which follows from the form called and not from the
    // caller's word.
    attributes.attributes = (1u << 19) | (1u << 18) | (1u << 17) | 0x800;
    attributes.masterId = 0x30000;
    std::uint8_t data[8] = {};
    std::uint8_t status[2] = {};
    pv::ReadTransaction read;
    read.address = 0x1234;
    read.widthLog2 = 2;
    read.data = data;
    read.attributes = &attributes;
    read.beats = 2;
    read.beatStatus = status;
    EXPECT_EQ(port.read(read), pv::Tx_Result(1));
    EXPECT_EQ(seen.address, 0x1234u);
    EXPECT_EQ(seen.attributes.attributes, (1u << 17) | 0x800u);
    EXPECT_EQ(seen.attributes.masterId, 0x30000u);
    EXPECT_EQ(seen.beats, 2u);
    EXPECT_EQ(seen.log2Size, 2);
    EXPECT_EQ(seen.operation, 18u);
    EXPECT_EQ(data[0], 0xA5);
    EXPECT_EQ(status[1], 1);

    // Debug forms set the debug bit; no attribute block gives zeros with
    // master id all ones.
    std::uint8_t const written[1] = {0x3C};
    pv::WriteTransaction debugWrite;
    debugWrite.address = 0x10;
    debugWrite.data = written;
    EXPECT_EQ(port.debugWrite(debugWrite), pv::Tx_Result(1));
    EXPECT_EQ(seen.attributes.attributes, 1u << 18);
    EXPECT_EQ(seen.attributes.masterId, 0xFFFFFFFFu);
    EXPECT_EQ(seen.firstByte, 0x3C);

    // The request's own status comes back.
    EXPECT_EQ(port.debugRead(pv::ReadTransaction()), pv::Tx_Result(2));
    EXPECT_EQ(seen.calls, 3);
}

TEST(LegacyAccessAdapter, LegacyAccessDuringAnotherGetsItsOwnChannel)
{
    pv::Bus port(0);
    struct Context
    {
        pv::Bus* port;
        int depth = 0;
        std::vector<pv::Channel<AccessRead>*> channels;
    } context{&port, 0, {}};
    port.doReadAccess.bind(&context, [](void* raw, pv::DownstreamRequest<AccessRead>* request) {
        auto& c = *static_cast<Context*>(raw);
        c.channels.push_back(request->channel);
        // The post-increment lets only the first entry issue the nested read: it sees depth 0, the
        // nested one sees 1 and returns, which ends the recursion.
        if (c.depth++ == 0) {
            EXPECT_EQ(c.port->read(pv::ReadTransaction()), pv::Tx_Result(1));
        }
        return pv::Tx_Result(1);
    });
    pv::LegacyAccessAdapter adapter;
    adapter.attach(port, "bus", nullptr);
    EXPECT_EQ(port.read(pv::ReadTransaction()), pv::Tx_Result(1));
    // Fatal on failure, since the next line indexes both entries.
    ASSERT_EQ(context.channels.size(), 2u);
    // The outer request still runs on its channel during the nested read, so a shared channel
    // would be reused under it. Only the pointer values are compared, which is valid after both
    // accesses have ended.
    EXPECT_NE(context.channels[0], context.channels[1]);
}

}  // namespace
