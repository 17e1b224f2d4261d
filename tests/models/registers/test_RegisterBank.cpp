// The register bank: ordered offsets, exact lookup, reset in offset order,
// bus-write marking, debugger access and the listing in a debug view.

#include "Framework/components/VOKAInterface.h"
#include "models/registers/RegisterBank.h"
#include "models/registers/RegisterMasked.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace test_register_bank_detail {

// A register that records when it is reset and what inWrite its entry had
// while it was written.
class Probe : public ZimpaNS::RegisterMasked
{
public:
    // The write mask is all ones, so a probe stores any value in full and a test can compare it
    // directly. The fixed description is what the listing test looks for.
    Probe(std::uint32_t resetValue, ZimpaNS::RegisterAccess access, std::string name, std::vector<std::string>* log)
        : RegisterMasked(resetValue, 0xFFFFFFFF, access, std::move(name), "probe"), log_(log)
    {
    }
    std::uint32_t reset() override
    {
        log_->push_back("reset " + name());
        return RegisterMasked::reset();
    }
    void write(std::uint32_t value) override
    {
        // The mark is sampled before the base class stores the value, while the write is still in
        // progress. Once the write is over the bank has cleared it, so it could not be seen from
        // outside.
        log_->push_back("write " + name() + (entry != nullptr && entry->inWrite != 0 ? " from bus" : ""));
        RegisterMasked::write(value);
    }
    // The bank's entry for this register, not owned. It is null until the bank has accepted the
    // register, and a write in that time is logged as not from the bus.
    ZimpaNS::RegisterEntry* entry = nullptr;

private:
    // Shared by the probes of one bank and not owned, so it has to outlive them.
    std::vector<std::string>* log_;
};

// Three probes with distinct access types, four unused bytes between neighbours, and one log they
// share. The probes keep a pointer to the log member, so a Bank must stay where it was built.
struct Bank
{
    Bank()
    {
        // Entered out of order; the bank orders them.
        add(0x10, 0x10, ZimpaNS::ReadWrite, "c");
        add(0x0, 0x1, ZimpaNS::ReadOnly, "a");
        add(0x8, 0x8, ZimpaNS::WriteOnly, "b");
    }
    void add(std::uint64_t offset, std::uint32_t resetValue, ZimpaNS::RegisterAccess access, char const* name)
    {
        // The plain pointer is taken first because ownership moves into the bank, while the entry
        // exists only after the add. The offset must be a new one: the probe is used again after
        // the call, which relies on the bank having kept it.
        auto reg = std::make_unique<Probe>(resetValue, access, name, &log);
        Probe* const probe = reg.get();
        probe->entry = bank.add(offset, std::move(reg));
    }
    // Declared before the bank, so it is destroyed after the registers that point to it.
    std::vector<std::string> log;
    ZimpaNS::RegisterBank bank;
};

TEST(RegisterBank, LookupIsExactAndTheFirstEntryOfAnOffsetStays)
{
    Bank b;
    ASSERT_EQ(3u, b.bank.size());
    // The three misses are the gap between two registers, an address inside the four bytes of b,
    // and the place just after the last register.
    EXPECT_EQ(nullptr, b.bank.find(0x4));
    EXPECT_EQ(nullptr, b.bank.find(0x9));
    EXPECT_EQ(nullptr, b.bank.find(0x14));
    ASSERT_NE(nullptr, b.bank.find(0x8));
    EXPECT_EQ("b", b.bank.find(0x8)->reg->name());
    EXPECT_EQ(ZimpaNS::Accessible, b.bank.find(0x8)->state);

    // A refused add returns null and leaves the register already at that offset in place, whether
    // the register is passed in or built by make.
    auto later = std::make_unique<ZimpaNS::RegisterMasked>(0, 0, ZimpaNS::ReadWrite, "late", "");
    EXPECT_EQ(nullptr, b.bank.add(0x8, std::move(later)));
    EXPECT_EQ(nullptr, b.bank.make<ZimpaNS::RegisterMasked>(0x0, 0u, 0u, ZimpaNS::ReadWrite, "late", ""));
    EXPECT_EQ(3u, b.bank.size());
    EXPECT_EQ("b", b.bank.find(0x8)->reg->name());
    std::vector<std::uint64_t> offsets;
    for (std::size_t i = 0; i < b.bank.size(); ++i)
        offsets.push_back(b.bank.offsetAt(i));
    EXPECT_EQ((std::vector<std::uint64_t>{0x0, 0x8, 0x10}), offsets);
}

TEST(RegisterBank, ResetRunsInOffsetOrder)
{
    Bank b;
    // Storing is silent, so the log later holds the resets alone. The value 0xFFFF differs from
    // each probe's reset value.
    for (std::size_t i = 0; i < b.bank.size(); ++i)
        b.bank.entryAt(i).reg->store(0xFFFF);
    b.bank.reset();
    EXPECT_EQ((std::vector<std::string>{"reset a", "reset b", "reset c"}), b.log);
    EXPECT_EQ(0x8u, b.bank.find(0x8)->reg->peek());
}

TEST(RegisterBank, OnlyBusWritesMarkTheEntry)
{
    Bank b;
    ZimpaNS::RegisterEntry& entry = *b.bank.find(0x10);
    // The mark lasts only for the duration of the call. The debugger's write and the model's
    // direct write follow, and neither may set it.
    ZimpaNS::RegisterBank::writeFromBus(entry, 1);
    EXPECT_EQ(0u, entry.inWrite);
    EXPECT_EQ(0u, b.bank.debugWrite(0x10, 2));
    entry.reg->write(3);
    EXPECT_EQ((std::vector<std::string>{"write c from bus", "write c", "write c"}), b.log);
}

// A debugger reads without side effects and may neither read a write-only
// register nor write a read-only one; the entry state does not matter.
struct DebugCase
{
    char const* what;
    std::uint64_t offset;
    bool write;
    std::uint32_t expectedStatus;
    // For a read this is the caller's variable afterwards, where 0xEEEE means untouched. For a
    // write it is the content of the register, and it goes unused where no register exists.
    std::uint32_t expectedValue;
};

TEST(RegisterBank, DebuggerAccess)
{
    DebugCase const cases[] = {
        {"read of a read-only register", 0x0, false, 0, 0x1},
        {"read of a write-only register", 0x8, false, 1, 0xEEEE},
        {"read between registers", 0x4, false, 1, 0xEEEE},
        {"write of a read-only register", 0x0, true, 1, 0x1},
        {"write of a write-only register", 0x8, true, 0, 0x99},
        {"write between registers", 0xC, true, 1, 0},
    };
    for (DebugCase const& c : cases) {
        SCOPED_TRACE(c.what);
        Bank b;
        // The entry is blocked where there is one. Accesses that still succeed below prove that
        // the debugger's path ignores the state.
        if (ZimpaNS::RegisterEntry* entry = b.bank.find(c.offset))
            entry->state = ZimpaNS::Blocked;
        std::uint32_t value = 0xEEEE;
        if (c.write) {
            EXPECT_EQ(c.expectedStatus, b.bank.debugWrite(c.offset, 0x99));
            if (ZimpaNS::RegisterEntry* entry = b.bank.find(c.offset)) {
                EXPECT_EQ(c.expectedValue, entry->reg->peek());
            }
        } else {
            EXPECT_EQ(c.expectedStatus, b.bank.debugRead(c.offset, value));
            EXPECT_EQ(c.expectedValue, value);
        }
    }
}

TEST(RegisterBank, ListsItsRegistersInAViewInOffsetOrder)
{
    Bank b;
    tq::VOKAInterface view("top.device", nullptr);
    b.bank.listIn(view, "Default");
    vexal::VOKARegInfo_t infos[4];
    std::uint32_t count = 0;
    ASSERT_EQ(vexal::VOKA_STATUS_OK, view.VOKARegGetMap(0xFFFFFFFFu, 0, 4, &count, infos));
    ASSERT_EQ(3u, count);
    char const* const names[] = {"a", "b", "c"};
    std::uint32_t const attributes[] = {vexal::VOKA_REG_READ_ONLY, vexal::VOKA_REG_WRITE_ONLY,
                                        vexal::VOKA_REG_READ_WRITE};
    for (std::uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_STREQ(names[i], infos[i].name);
        EXPECT_STREQ("probe", infos[i].description);
        EXPECT_EQ(32u, infos[i].bitsWide);
        EXPECT_EQ(attributes[i], infos[i].attribute);
    }
    // The view reaches the registers by their offsets, through the bank.
    std::uint64_t words[1] = {0xFFFFFFFFFFFFFFFFull};
    // The word is 64 bits wide and starts as all ones, so reading exactly 0x10 shows that the
    // upper half is cleared as well.
    view.RegisterRead(infos[2].regNumber, words, true);
    EXPECT_EQ(0x10u, words[0]);
    words[0] = 0x1234;
    EXPECT_EQ(0u, view.RegisterWrite(infos[2].regNumber, words, true));
    EXPECT_EQ(0x1234u, b.bank.find(0x10)->reg->peek());
    // The missing "from bus" shows that the view writes along the debugger's path and leaves the
    // entry unmarked.
    EXPECT_EQ("write c", b.log.back());
    // The bank's refusal of a read-only register is the view's answer.
    EXPECT_EQ(1u, view.RegisterWrite(infos[0].regNumber, words, true));
    EXPECT_EQ(0x1u, b.bank.find(0x0)->reg->peek());
}

}  // namespace test_register_bank_detail
