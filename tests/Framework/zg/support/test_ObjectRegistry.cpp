/*
 * Tests the two levels of the object registry: a directory with one slot per process, shared
 * between the processes of a user, and a block of named, reference-counted entries belonging to
 * one process. The first tests run the algorithms on private memory, so they can spoil fields and
 * fill tables freely. The last ones open the real shared directory and use child processes that
 * crash, end without cleaning up or compete. openShared holds the directory's mutex until
 * closeShared, so the two calls are kept close together. Checks that must abort run in a child,
 * whose signal and output are compared.
 */
#include "Framework/zg/support/OSProcess.h"
#include "Framework/zg/support/ObjectRegistry.h"
#include "Framework/zg/support/ProcessSingleton.h"

#include "tests/support/ChildProcess.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <signal.h>
#include <vector>

using namespace ObjectRegistry;

namespace {

// A directory or block in private memory: the algorithms without the shared
// directory that other processes of this user are using at the same time.
std::unique_ptr<Directory> privateDirectory()
{
    auto directory = std::make_unique<Directory>();
    std::memset(static_cast<void*>(directory.get()), 0, sizeof(Directory));
    prepareDirectory(directory.get(), false, 1, 1);
    // The call above stored 1 in both handles. A nonzero mapping handle counts as left by a live
    // holder and makes the next prepareDirectory abort, so both are cleared to let a test call it
    // again.
    directory->lockHandle = 0;
    mappingHandle(directory.get()) = 0;
    return directory;
}

// Counterpart of privateBlock: the block comes from malloc, so no destructor runs by itself. The
// mutex inside it has to be destroyed by hand before the memory is freed.
struct BlockDeleter
{
    void operator()(Block* block) const
    {
        blockLock(block).~mutex();
        std::free(block);
    }
};
std::unique_ptr<Block, BlockDeleter> privateBlock()
{
    auto* block = static_cast<Block*>(std::malloc(sizeof(Block)));
    // Works on raw memory from malloc, whose contents are undefined, so initialiseBlock has to set
    // up everything the tests rely on.
    initialiseBlock(block);
    return std::unique_ptr<Block, BlockDeleter>(block);
}

// Returns the id of a process that has already ended. The waitpid matters, since an unreaped child
// would stay in the process table under that id.
std::uint64_t deadProcessId()
{
    pid_t const child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return static_cast<std::uint64_t>(child);
}

// Runs the body in a child and expects it to end by SIGABRT with exactly this output. When the
// child did not exit normally, status holds the signal number instead of an exit code. A body that
// returns gives exit code 0 and fails the first check.
void expectAbort(std::function<void()> const& body, std::string const& message)
{
    ChildResult const result = runInChild([&] {
        body();
        return 0;
    });
    EXPECT_FALSE(result.exited);
    EXPECT_EQ(SIGABRT, result.status);
    EXPECT_EQ(message, result.output);
}

TEST(ObjectRegistryDirectory, NewOrForeignContentsAreInitialised)
{
    Directory directory;
    // Fills every byte with a pattern that matches neither magic value, so the directory has to be
    // recognised as foreign and set up anew.
    std::memset(static_cast<void*>(&directory), 0x5A, sizeof directory);
    prepareDirectory(&directory, false, 11, 22);
    EXPECT_EQ(0x5D2E83B15D2E83B1ULL, directory.magic);
    EXPECT_EQ(0xA2D17C4EA2D17C4EULL, directory.magicCheck);
    EXPECT_EQ(16368U, directory.directorySize);
    EXPECT_EQ(32736U, directory.blockSize);
    EXPECT_EQ(0U, directory.count);
    EXPECT_EQ(11U, directory.lockHandle);
    EXPECT_EQ(22U, mappingHandle(&directory));
    // Pins the position of the mapping handle: byte 16360, which is element 2045 of eight bytes
    // and ends exactly at the recorded directory size of 16368. Other programs that use the same
    // memory depend on this layout.
    EXPECT_EQ(22U, reinterpret_cast<std::uint64_t const*>(&directory)[16360 / 8]);
    EXPECT_EQ(0U, directory.slots[0].processId);
}

TEST(ObjectRegistryDirectory, MismatchesAbort)
{
    struct Case
    {
        char const* label;
        // Spoils a single field of an otherwise valid directory, so the message can be traced to
        // that field.
        void (*spoil)(Directory*);
        char const* message;
    } const cases[] = {
        {"directory size", [](Directory* d) { d->directorySize = 16000; },
         "FATAL ERROR: TOVARO - GlobalPointer \"table type mismatch\"\n"},
        {"block size", [](Directory* d) { d->blockSize = 32000; },
         "FATAL ERROR: TOVARO - GlobalPointer \"pointer type mismatch\"\n"},
        {"handle left by a live holder", [](Directory* d) { mappingHandle(d) = 7; },
         "FATAL ERROR: TOVARO - GlobalPointer \"unexpected handle in memory\"\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        auto directory = privateDirectory();
        c.spoil(directory.get());
        expectAbort([&] { prepareDirectory(directory.get(), false, 1, 2); }, c.message);
    }
}

TEST(ObjectRegistryDirectory, HandlesOfAHolderThatDiedAreCleared)
{
    auto directory = privateDirectory();
    directory->lockHandle = 5;
    mappingHandle(directory.get()) = 6;
    // The second argument says that the previous holder died. The handles 5 and 6 are then
    // replaced by 8 and 9, where a nonzero mapping handle with false would abort.
    prepareDirectory(directory.get(), true, 8, 9);
    EXPECT_EQ(8U, directory->lockHandle);
    EXPECT_EQ(9U, mappingHandle(directory.get()));
}

TEST(ObjectRegistryDirectory, PurgesEndedAndReusedProcessSlots)
{
    auto directory = privateDirectory();
    std::uint64_t const self = os_get_process_id();
    std::uint64_t const started = os_get_process_start_time();
    std::uint64_t const dead = deadProcessId();
    // Two slots belong to ended processes and one carries this process's id with an earlier start
    // time, which marks a reused id. Only 0x3000 and 0x4000 may survive, so the count falls from 5
    // to 2.
    ProcessSlot const slots[] = {
        {dead, 1, 0x1000},       {self, started - 1, 0x2000},  // an earlier process with this id
        {1, 1, 0x3000},                                        // alive
        {self, started, 0x4000}, {deadProcessId(), 1, 0x5000},
    };
    for (ProcessSlot const& slot : slots)
        directory->slots[directory->count++] = slot;

    // The search also purges: it removes stale slots on its way and returns the index of the
    // caller's own slot, or -1 when there is none.
    int const index = findProcessSlot(directory.get());
    ASSERT_EQ(2U, directory->count);
    ASSERT_GE(index, 0);
    EXPECT_EQ(0x4000U, directory->slots[index].block);
    // Compared as a set because purging may change the order of the slots that remain.
    std::set<std::uint64_t> const kept = {directory->slots[0].block, directory->slots[1].block};
    EXPECT_EQ((std::set<std::uint64_t>{0x3000, 0x4000}), kept);
    EXPECT_EQ(0U, directory->slots[2].processId) << "vacated slots are cleared";

    directory->count = 0;
    EXPECT_EQ(-1, findProcessSlot(directory.get()));
}

TEST(ObjectRegistryDirectory, FullDirectoryIsRefusedWithoutTouchingTheMappingHandle)
{
    auto directory = privateDirectory();
    mappingHandle(directory.get()) = 0xABCD;
    // Adds one slot fewer than the usable number, 678 in all, so that the next call takes the last
    // one and brings the count to 679.
    for (std::size_t index = 0; index + 1 < kUsableSlots; ++index)
        directory->slots[directory->count++] = ProcessSlot{1, 1, index};
    addProcessSlot(directory.get(), 0x7000);  // the last usable slot
    EXPECT_EQ(679U, directory->count);
    // The mapping handle lies at the very end of the directory, so filling the last usable slot
    // must leave it as it was.
    EXPECT_EQ(0xABCDU, mappingHandle(directory.get()));
    expectAbort([&] { addProcessSlot(directory.get(), 0x8000); },
                "FATAL ERROR: TOVARO - GlobalPointer \"directory full: too many processes of this user hold "
                "object registries\"\n");
    EXPECT_EQ(0xABCDU, mappingHandle(directory.get()));
}

TEST(ObjectRegistryDirectory, OverfullCountLeftByAnotherWriterIsCutBack)
{
    auto directory = privateDirectory();
    // One more than the 679 usable slots. prepareDirectory has to lower the count before the
    // surplus slot can be taken for a valid one, and then store its own mapping handle.
    directory->count = 680;
    directory->slots[679] = ProcessSlot{1, 1, 0};
    prepareDirectory(directory.get(), false, 3, 4);
    EXPECT_EQ(679U, directory->count);
    EXPECT_EQ(4U, mappingHandle(directory.get()));
}

TEST(ObjectRegistryBlock, FindAddsReferencesOnlyForTheSameName)
{
    auto block = privateBlock();
    int object = 0;
    // A new entry starts with one reference. The successful find below makes it two, and the
    // misses after it leave it at two.
    add(block.get(), "GlobalData", 40, &object);
    EXPECT_EQ(&object, find(block.get(), "GlobalData", 40));
    EXPECT_EQ(2U, block->entries[0].references);
    // A shorter name and a longer one with the same beginning must both miss, so names are
    // compared over their full length.
    EXPECT_EQ(nullptr, find(block.get(), "GlobalDat", 40));
    EXPECT_EQ(nullptr, find(block.get(), "GlobalDataX", 40));
    EXPECT_EQ(nullptr, find(block.get(), "", 40));
    EXPECT_EQ(2U, block->entries[0].references);
}

TEST(ObjectRegistryBlock, LongNamesFindTheirOwnEntries)
{
    auto block = privateBlock();
    int first = 0;
    int second = 0;
    int exact = 0;
    char const* const longName = "ZolvarConfigurationForClusterA";  // 30 characters
    // Differs from the first name only in its 30th character. Simply cutting both to 23 characters
    // would make them the same entry.
    char const* const sameStart = "ZolvarConfigurationForClusterB";
    char const* const limit = "ABCDEFGHIJKLMNOPQRSTUVW";  // 23 characters: stored as it is
    add(block.get(), longName, 8, &first);
    add(block.get(), sameStart, 8, &second);
    add(block.get(), limit, 8, &exact);
    EXPECT_EQ(&first, find(block.get(), longName, 8));
    EXPECT_EQ(&second, find(block.get(), sameStart, 8));
    EXPECT_EQ(&exact, find(block.get(), limit, 8));
    EXPECT_STREQ(limit, block->entries[2].name);
    // A long name is stored as its first 14 characters, a tilde and 8 more characters, 23 in all.
    // Those last 8 have to tell names with the same beginning apart.
    EXPECT_EQ(23U, std::strlen(block->entries[0].name));
    EXPECT_EQ(0, std::strncmp(block->entries[0].name, "ZolvarConfigur~", 15));
}

TEST(ObjectRegistryBlock, DroppingTheLastReferenceMovesTheLastEntryIntoTheHole)
{
    auto block = privateBlock();
    int a = 0, b = 0, c = 0;
    add(block.get(), "a", 4, &a);
    add(block.get(), "b", 4, &b);
    add(block.get(), "c", 4, &c);
    // Gives the first entry a second reference, so its first drop answers false and only the later
    // one removes it.
    find(block.get(), "a", 4);
    EXPECT_FALSE(dropReference(block.get(), &a));
    // The only reference to the middle entry goes. The last entry moves from index 2 to index 1,
    // and index 2 is cleared so that no stale object pointer remains.
    EXPECT_TRUE(dropReference(block.get(), &b));
    ASSERT_EQ(2U, block->count);
    EXPECT_STREQ("a", block->entries[0].name);
    EXPECT_STREQ("c", block->entries[1].name);
    EXPECT_EQ(nullptr, block->entries[2].object);
    EXPECT_FALSE(dropReference(block.get(), &b)) << "gone";
    EXPECT_TRUE(dropReference(block.get(), &a));
    EXPECT_EQ(1U, block->count);
}

TEST(ObjectRegistryBlock, SizeMismatchAndFullBlockAbort)
{
    auto block = privateBlock();
    int object = 0;
    add(block.get(), "GlobalData", 40, &object);
    // The same name with another size, 48 instead of 40, means the callers disagree about the
    // type, so the registry aborts instead of handing out the object.
    expectAbort([&] { find(block.get(), "GlobalData", 48); },
                "FATAL ERROR: TOVARO - ObjectRegistry \"type mismatch\"\n");
    // One entry exists already, so counting from 1 fills the block to exactly 680. The names
    // differ, while the shared object pointer does not matter to add.
    for (std::size_t index = 1; index < kEntryCount; ++index)
        add(block.get(), ("n" + std::to_string(index)).c_str(), 4, &object);
    EXPECT_EQ(680U, block->count);
    expectAbort([&] { add(block.get(), "one too many", 4, &object); },
                "FATAL ERROR: TOVARO - ObjectRegistry \"registry full\"\n");
}

// The per-user directory itself, shared with whatever else this user runs.

bool listed(std::uint64_t processId)
{
    SharedDirectory shared = openShared();
    bool found = false;
    for (std::uint64_t index = 0; index < shared.directory->count; ++index)
        found = found || shared.directory->slots[index].processId == processId;
    closeShared(shared, true);
    return found;
}

TEST(ObjectRegistryShared, HolderThatDiedWithTheDirectoryOpenDoesNotBlockLaterProcesses)
{
    ChildResult const crashed = runInChild([] {
        openShared();
        return 0;  // ends with the directory open and its mutex held
    });
    ASSERT_EQ(0, crashed.status) << crashed.output;
    // A second process is needed to show recovery: it must get past the mutex its predecessor
    // never released, and find its own section as the mapping handle instead of the dead one's.
    ChildResult const later = runInChild([] {
        SharedDirectory shared = openShared();
        bool const ours = mappingHandle(shared.directory) == shared.section;
        closeShared(shared, true);
        return ours ? 0 : 1;
    });
    EXPECT_TRUE(later.exited);
    EXPECT_EQ(0, later.status) << later.output;
}

struct Probe
{
    // The initial value shows that the object was constructed, not just given memory.
    std::uint32_t magic = 0x1234;
};

TEST(ObjectRegistryShared, SlotOfAProcessThatEndedWithoutCleaningUpIsPurged)
{
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    ChildResult const ended = runInChild([&] {
        // Selects the framework's own registry. Only then does the process enter its block in the
        // shared directory.
        setenv("TOVARO_USE_SINGLETON_REGISTRY", "0", 1);
        // Deliberately not deleted: its destructor would drop the last reference and take the slot
        // out of the directory, leaving nothing stale to purge.
        new ProcessSingleton::Pointer<Probe>("zgtest_stale_slot");
        pid_t const self = getpid();
        // The parent needs the child's id to look for its slot. The few bytes fit in the pipe's
        // buffer, so the child can end before the parent reads.
        if (write(fds[1], &self, sizeof self) != sizeof self)
            return 2;
        return listed(os_get_process_id()) ? 0 : 1;  // ends without its exit handlers
    });
    ASSERT_EQ(0, ended.status) << "the child listed its block: " << ended.output;
    pid_t child = 0;
    ASSERT_EQ(static_cast<ssize_t>(sizeof child), read(fds[0], &child, sizeof child));
    close(fds[0]);
    close(fds[1]);
    SharedDirectory shared = openShared();
    // Called for its purge alone. The index it returns concerns this process and is not needed.
    findProcessSlot(shared.directory);
    bool stale = false;
    for (std::uint64_t index = 0; index < shared.directory->count; ++index)
        stale = stale || shared.directory->slots[index].processId == static_cast<std::uint64_t>(child);
    closeShared(shared, true);
    EXPECT_FALSE(stale);
}

TEST(ObjectRegistryShared, ConcurrentProcessesEachKeepTheirOwnBlock)
{
    constexpr int kProcesses = 8;
    std::vector<pid_t> children;
    // Empties the output buffers before forking, so that no child inherits pending text and writes
    // it a second time.
    std::fflush(nullptr);
    for (int index = 0; index < kProcesses; ++index) {
        pid_t const child = fork();
        if (child == 0) {
            setenv("TOVARO_USE_SINGLETON_REGISTRY", "0", 1);
            int failures = 0;
            // Each round fills and empties the block once. Eight processes doing this twenty times
            // make slots appear and vanish under contention, where a lost update would show up as
            // a wrong answer from listed.
            for (int round = 0; round < 20; ++round) {
                auto* first = new ProcessSingleton::Pointer<Probe>("zgtest_concurrent");
                auto* second = new ProcessSingleton::Pointer<Probe>("zgtest_concurrent");
                // Two pointers with one name must reach one object. Each failed comparison adds 1.
                failures += first->get() != second->get();
                failures += (*second)->magic != 0x1234;
                failures += !listed(os_get_process_id());
                delete first;
                delete second;  // the block empties and leaves the directory
                // Both references are gone, so the process must no longer be listed. The next
                // round enters it again.
                failures += listed(os_get_process_id());
            }
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "process " << child;
        EXPECT_FALSE(listed(static_cast<std::uint64_t>(child)));
    }
    SharedDirectory shared = openShared();
    EXPECT_LE(shared.directory->count, 679U);
    closeShared(shared, true);
}

}  // namespace
