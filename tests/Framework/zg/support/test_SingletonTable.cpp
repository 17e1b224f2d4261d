#include "Framework/zg/support/OSProcess.h"
#include "Framework/zg/support/SingletonTable.h"

#include "tests/support/ChildProcess.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

using namespace ProcessSingleton;

namespace {

std::string pointerText(void const* pointer)
{
    char text[32];
    std::snprintf(text, sizeof text, "%p", pointer);
    return text;
}

// What a copy that attaches to the table finds, run in a fresh child whose
// environment holds value (or nothing) under the table's variable.
struct AttachCase
{
    char const* label;
    bool set;
    std::uint32_t tag;
    bool readable;
    bool expectAdopted;
};

TEST(SingletonTable, AttachAdoptsATableOfThisBuildAndReplacesOthersSilently)
{
    AttachCase const cases[] = {
        {"no variable: a new table is published", false, 1929, true, false},
        {"a table of this build is adopted", true, 1929, true, true},
        {"a table of another build is replaced", true, 1928, true, false},
        {"an address that is not readable is replaced", true, 1929, false, false},
    };
    for (AttachCase const& c : cases) {
        SCOPED_TRACE(c.label);
        ChildResult const result = runInChild([&] {
            std::string const name = "VLM_SINGLETON_REGISTRY_" + std::to_string(getpid());
            auto* existing = new SingletonTable;
            existing->size = sizeof(SingletonTable);
            existing->version = 1;
            existing->tag = c.tag;
            existing->references = 1;
            existing->dropped = 0;
            os_mutex_create(&existing->lock);
            void* address = existing;
            if (!c.readable)
                address = reinterpret_cast<void*>(0x10);
            if (c.set)
                setenv(name.c_str(), pointerText(address).c_str(), 1);
            else
                unsetenv(name.c_str());
            SingletonTable* table = getSingletonTable();
            if (table != getSingletonTable())
                return 10;
            if ((table == existing) != c.expectAdopted)
                return 11;
            if (table->size != sizeof(SingletonTable) || table->version != 1 || table->tag != 1929)
                return 12;
            if (table->references != (c.expectAdopted ? 2 : 1))
                return 13;
            char const* published = std::getenv(name.c_str());
            if (published == nullptr || pointerText(table) != published)
                return 14;
            return 0;
        });
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(0, result.status);
        EXPECT_EQ("", result.output) << "replacing a table is silent";
    }
}

TEST(SingletonTable, MalformedVariableEndsTheProcess)
{
    for (char const* value : {"xyz", "0x1234zz", "", "0"}) {
        SCOPED_TRACE(value);
        ChildResult const result = runInChild([&] {
            setenv(("VLM_SINGLETON_REGISTRY_" + std::to_string(getpid())).c_str(), value, 1);
            getSingletonTable();
            return 0;
        });
        // The child's id names its variable; the parent learns it from the text.
        std::string const prefix = "ERROR: Invalid environment var VLM_SINGLETON_REGISTRY_";
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(1, result.status);
        ASSERT_EQ(0U, result.output.find(prefix)) << result.output;
        std::string const rest = result.output.substr(prefix.size());
        std::size_t const digits = rest.find_first_not_of("0123456789");
        ASSERT_NE(0U, digits);
        EXPECT_EQ(std::string(" value: ") + value, rest.substr(digits));
    }
}

TEST(SingletonTable, TableAddressTexts)
{
    struct Case
    {
        char const* text;
        bool parsed;
        std::uintptr_t address;
    } const cases[] = {
        {"0x7ffd12345678", true, 0x7ffd12345678U},
        {"0X1000", true, 0x1000U},
        {"1000", true, 0x1000U},
        {"0x1234zz", false, 0},
        {"xyz", false, 0},
        {"0", false, 0},
        {"(nil)", false, 0},
        {"", false, 0},
        {"0x10 ", false, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        void* address = nullptr;
        EXPECT_EQ(c.parsed, parseTableAddress(c.text, &address));
        EXPECT_EQ(c.address, reinterpret_cast<std::uintptr_t>(address));
    }
}

TEST(SingletonTable, EntriesCountReferencesAndTellTheOwner)
{
    int object = 0;
    SingletonTable* table = getSingletonTable();
    std::int64_t const before = table->references;
    EXPECT_EQ(nullptr, findEntry("SingletonTableTest::A", true));
    insertEntry("SingletonTableTest::A", &object);
    EXPECT_EQ(before + 1, table->references);
    EXPECT_EQ(&object, findEntry("SingletonTableTest::A", false));
    EXPECT_EQ(&object, findEntry("SingletonTableTest::A", true));  // count 2
    EXPECT_FALSE(releaseEntry("SingletonTableTest::A"));
    EXPECT_EQ(&object, findEntry("SingletonTableTest::A", false));
    EXPECT_TRUE(releaseEntry("SingletonTableTest::A")) << "this copy inserted it";
    EXPECT_EQ(nullptr, findEntry("SingletonTableTest::A", false));
    EXPECT_EQ(before, table->references);
    EXPECT_FALSE(releaseEntry("SingletonTableTest::A"));
}

TEST(SingletonTable, InsertReplacesAndFindOrInsertMakesOnce)
{
    int first = 0;
    int second = 0;
    insertEntry("SingletonTableTest::B", &first);
    insertEntry("SingletonTableTest::B", &second);
    EXPECT_EQ(&second, findEntry("SingletonTableTest::B", false));
    EXPECT_TRUE(releaseEntry("SingletonTableTest::B"));

    static int made = 0;
    static int object = 0;
    auto make = []() -> void* {
        ++made;
        return &object;
    };
    EXPECT_EQ(&object, findOrInsertEntry("SingletonTableTest::C", make));
    EXPECT_EQ(&object, findOrInsertEntry("SingletonTableTest::C", make));
    EXPECT_EQ(1, made);
    EXPECT_FALSE(releaseEntry("SingletonTableTest::C"));
    EXPECT_TRUE(releaseEntry("SingletonTableTest::C"));
}

// A copy unloading while another thread of it makes and drops a process
// singleton. Each side takes the attachment lock and the table lock; taken in
// opposite orders they deadlock, so the child gives up after a deadline that a
// correct run stays far below.
TEST(SingletonTable, LookupsRacingAnUnloadingCopyDoNotDeadlock)
{
    ChildResult const result = runInChild([] {
        std::signal(SIGALRM, [](int) {
            char const text[] = "deadline passed: the threads are deadlocked\n";
            ssize_t const written = write(2, text, sizeof text - 1);
            static_cast<void>(written);
            _exit(3);
        });
        alarm(60);
        constexpr int kRounds = 100000;
        static int object = 0;
        SingletonTable* table = getSingletonTable();
        std::int64_t const before = table->references;
        insertEntry("SingletonTableTest::Held", &object);  // the table stays attached
        std::thread lookups([] {
            for (int round = 0; round < kRounds; ++round) {
                findOrInsertEntry("SingletonTableTest::Race", []() -> void* { return &object; });
                releaseEntry("SingletonTableTest::Race");
            }
        });
        std::thread unloads([] {
            for (int round = 0; round < kRounds; ++round)
                releaseSingletonTable();
        });
        lookups.join();
        unloads.join();
        alarm(0);
        if (findEntry("SingletonTableTest::Race", false) != nullptr)
            return 1;
        return table->references == before && table->dropped ? 0 : 2;
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(0, result.status) << result.output;
}

TEST(SingletonTable, KeysAreUndecoratedClassNames)
{
    EXPECT_EQ("ProcessSingleton::SingletonTable", keyOf<SingletonTable>());
    EXPECT_EQ("ProcessSingleton::TableEntry", keyOf<TableEntry>());
}

TEST(SingletonTable, MapHashesWithFnv1aAndGrowsPastItsBuckets)
{
    EXPECT_EQ(0xcbf29ce484222325ULL, SingletonMap::hash(""));
    EXPECT_EQ(0xaf63dc4c8601ec8cULL, SingletonMap::hash("a"));
    EXPECT_EQ(0x85944171f73967e8ULL, SingletonMap::hash("foobar"));

    SingletonMap map;
    int objects[100];
    for (int index = 0; index < 100; ++index)
        map.set("key" + std::to_string(index), TableEntry{&objects[index], nullptr, 1});
    EXPECT_EQ(100U, map.size());
    for (int index = 0; index < 100; index += 2)
        map.erase("key" + std::to_string(index));
    EXPECT_EQ(50U, map.size());
    for (int index = 0; index < 100; ++index) {
        TableEntry* entry = map.find("key" + std::to_string(index));
        if (index % 2 == 0)
            EXPECT_EQ(nullptr, entry) << index;
        else
            ASSERT_TRUE(entry != nullptr && entry->pointer == &objects[index]) << index;
    }
}

TEST(SingletonTable, OnlyTheFirstUnloadingCopyDropsAReference)
{
    ChildResult const result = runInChild([] {
        SingletonTable* table = getSingletonTable();
        table->references = 2;  // a second copy is attached
        releaseSingletonTable();
        if (table->references != 1 || !table->dropped)
            return 1;
        releaseSingletonTable();
        return table->references == 1 ? 0 : 2;
    });
    EXPECT_EQ(0, result.status) << result.output;
}

}  // namespace
