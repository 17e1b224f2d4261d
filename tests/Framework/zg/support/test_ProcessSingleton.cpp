/*
 * Checks that a singleton stays one object when several copies of the framework code are loaded
 * into one process. Two libraries, each with its own copy, are reached through function pointers,
 * and sharing is tested both through the Brisel library and through the framework's own registry.
 * Environment variables select the path, and they have to be set before a copy first needs a
 * registry, because a copy keeps the outcome of its first attempt. Scenarios therefore run in
 * fresh child processes, except for the plain GlobalData check. A scenario returns 0 or the number
 * of the check that failed, which becomes the child's exit status.
 */
#include "Framework/zg/support/GlobalData.h"
#include "Framework/zg/support/ObjectRegistry.h"
#include "Framework/zg/support/ProcessInterrupt.h"
#include "Framework/zg/support/ProcessSingleton.h"
#include "Framework/zg/support/ZolvarConfig.h"

#include "tests/support/ChildProcess.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// Searched for verbatim in the child's output, so the line breaks and the final newline count as
// well.
char const kNotFound[] = "The Brisel dynamic library was not found.\n"
                         "For improved robustness, either copy the library in the executable folder\n"
                         "or set the env. variable TOVARO_SINGLETON_REGISTRY to the full library path.\n"
                         "WARNING: Continuing without the shared object registry library.\n";
char const kSymbolsMissing[] = "Symbols are missing from the Brisel library\n"
                               "Are you using the most updated library? Did you set the correct library path?\n"
                               "If yes, please contact Velmont support.\n"
                               "WARNING: Continuing without the shared object registry library.\n";

// One framework copy: a library that carries its own copy of the singleton code.
struct Copy
{
    explicit Copy(char const* path)
    {
        // RTLD_LOCAL keeps the library's symbols out of the global scope, so the second copy
        // cannot bind to those of the first. Without that separation the test could share objects
        // through the linker instead of the registry.
        handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            std::printf("cannot load %s: %s\n", path, dlerror());
            // A value outside the check numbers used in this program's scenarios, so a library
            // that did not load is not mistaken for a failed check.
            _exit(90);
        }
        globalData = reinterpret_cast<void* (*)()>(dlsym(handle, "copy_globalData"));
        parameterLog = reinterpret_cast<void* (*)()>(dlsym(handle, "copy_parameterLog"));
        envMutex = reinterpret_cast<void* (*)()>(dlsym(handle, "copy_envMutex"));
        singletonTable = reinterpret_cast<void* (*)()>(dlsym(handle, "copy_singletonTable"));
        acquire = reinterpret_cast<void* (*)(char const*, int*)>(dlsym(handle, "copy_acquire"));
        object = reinterpret_cast<void* (*)(void*)>(dlsym(handle, "copy_object"));
        usesExternal = reinterpret_cast<bool (*)(void*)>(dlsym(handle, "copy_usesExternal"));
        magic = reinterpret_cast<std::uint32_t (*)(void*)>(dlsym(handle, "copy_magic"));
        release = reinterpret_cast<void (*)(void*)>(dlsym(handle, "copy_release"));
        requestInterrupt = reinterpret_cast<void (*)()>(dlsym(handle, "copy_requestInterrupt"));
        interruptRequested = reinterpret_cast<bool (*)()>(dlsym(handle, "copy_interruptRequested"));
    }
    // No destructor closes the handle, so the function pointers below stay valid until the process
    // ends.
    void* handle;
    void* (*globalData)();
    void* (*parameterLog)();
    void* (*envMutex)();
    void* (*singletonTable)();
    // Takes the singleton's name and an optional counter of destructions, which may be null. The
    // result is an opaque pointer that goes back to release of the same copy.
    void* (*acquire)(char const*, int*);
    void* (*object)(void*);
    bool (*usesExternal)(void*);
    // Takes the object itself, as returned by object, and not the pointer from acquire that the
    // functions around it expect.
    std::uint32_t (*magic)(void*);
    void (*release)(void*);
    void (*requestInterrupt)();
    bool (*interruptRequested)();
};

constexpr std::uint32_t kProbeMagic = 0x50524F42U;

// Checks, in a fresh process, that two copies share every process-wide object
// and that the shared probe lives until both copies released it. Returns the
// number of the first failed check, 0 when all hold.
int twoCopiesShare(bool expectExternal)
{
    Copy a(ZG_COPY_A);
    Copy b(ZG_COPY_B);
    // These checks compare addresses: equal pointers from both copies prove that they use one
    // table, one mutex and one GlobalData.
    if (a.singletonTable() != b.singletonTable())
        return 1;
    if (a.envMutex() == nullptr || a.envMutex() != b.envMutex())
        return 2;
    auto* data = static_cast<zg::GlobalData*>(a.globalData());
    if (data == nullptr || data != b.globalData() || data->marker != 7)
        return 3;
    // The log must be the member inside the shared GlobalData, not a separate object in either
    // copy.
    if (a.parameterLog() != &data->log || b.parameterLog() != &data->log)
        return 4;

    // The second name is longer than the 23 characters an entry stores unchanged, so both copies
    // must also shorten it in the same way to meet at one entry.
    for (char const* name : {"zgtest_two_copies", "zgtest_a_singleton_name_of_30ch"}) {
        int destroyed = 0;
        void* pointerA = a.acquire(name, &destroyed);
        void* pointerB = b.acquire(name, &destroyed);
        if (a.usesExternal(pointerA) != expectExternal || b.usesExternal(pointerB) != expectExternal)
            return 5;
        void* shared = a.object(pointerA);
        if (shared == nullptr || shared != b.object(pointerB))
            return 6;
        // The second copy still holds a reference, so the counter must stay 0 and the object must
        // still be readable. Only the release by that copy may bring the counter to 1.
        a.release(pointerA);
        if (destroyed != 0 || b.magic(shared) != kProbeMagic)
            return 7;
        b.release(pointerB);
        if (destroyed != 1)
            return 8;
    }
    return 0;
}

// Tells whether this process has a block in the shared directory, that is, whether the framework's
// own registry is in use. findProcessSlot answers -1 when it has none.
bool listedInDirectory()
{
    ObjectRegistry::SharedDirectory shared = ObjectRegistry::openShared();
    bool found = ObjectRegistry::findProcessSlot(shared.directory) >= 0;
    ObjectRegistry::closeShared(shared, true);
    return found;
}

TEST(ProcessSingleton, TwoCopiesShareThroughTheirOwnRegistry)
{
    ChildResult const result = runInChild([] {
        setenv("TOVARO_USE_SINGLETON_REGISTRY", "0", 1);
        // Results 1 to 8 come from the shared checks. The caller's own codes start at 20, so the
        // exit status alone shows which part failed.
        if (int failed = twoCopiesShare(false))
            return failed;
        return listedInDirectory() ? 0 : 20;  // GlobalData still holds the block
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_EQ("", result.output);
}

TEST(ProcessSingleton, TwoCopiesShareThroughBrisel)
{
    ChildResult const result = runInChild([] {
        // Without this variable the Brisel library is preferred, so only its path has to be given.
        unsetenv("TOVARO_USE_SINGLETON_REGISTRY");
        setenv("TOVARO_SINGLETON_REGISTRY", BRISEL_PATH, 1);
        if (int failed = twoCopiesShare(true))
            return failed;
        // The objects sit in the library's block, not in a block of our own.
        void* brisel = dlopen(BRISEL_PATH, RTLD_NOW | RTLD_NOLOAD);
        if (brisel == nullptr)
            return 30;
        // Asks the library for its block through its exported entry and reads the entries
        // directly, independently of what the copies report.
        auto entry = reinterpret_cast<ObjectRegistry::Block* (*)()>(dlsym(brisel, "orvan_getSingletonRegistry"));
        ObjectRegistry::Block* block = entry();
        bool found = false;
        for (std::uint64_t index = 0; index < block->count; ++index)
            found = found || (std::strcmp(block->entries[index].name, "GlobalData") == 0 &&
                              block->entries[index].references == 4);  // two pointers per copy
        if (!found)
            return 31;
        // With Brisel in use, an entry in the shared directory would mean that a second registry
        // had been opened beside it.
        return listedInDirectory() ? 32 : 0;
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_EQ("", result.output);
}

TEST(ProcessSingleton, ThreadsOfTwoCopiesShareOneObject)
{
    struct Case
    {
        char const* label;
        bool external;
        bool held;  // without a holder the registry keeps emptying and refilling
    } const cases[] = {
        {"own registry, object held", false, true},
        {"own registry, blocks closing and reopening", false, false},
        {"Brisel, object held", true, true},
        {"Brisel, objects coming and going", true, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        ChildResult const result = runInChild([&] {
            setenv("TOVARO_USE_SINGLETON_REGISTRY", c.external ? "1" : "0", 1);
            setenv("TOVARO_SINGLETON_REGISTRY", BRISEL_PATH, 1);
            Copy a(ZG_COPY_A);
            Copy b(ZG_COPY_B);
            int destroyed = 0;
            // A held pointer keeps the object alive, so every thread must see that same address.
            // Without one the object may be destroyed and made again between rounds, so its
            // address is not compared and only its magic is checked.
            void* held = c.held ? a.acquire("zgtest_threads", &destroyed) : nullptr;
            void* const shared = held ? a.object(held) : nullptr;
            std::atomic<int> failures{0};
            std::vector<std::thread> threads;
            for (int index = 0; index < 8; ++index) {
                threads.emplace_back([&, index] {
                    // Odd threads use the first copy and even ones the second, four each, so
                    // locking has to work across copies and not just within one.
                    Copy& copy = index % 2 ? a : b;
                    for (int round = 0; round < 200; ++round) {
                        // No counter is passed, because destroyed is a plain int that the threads
                        // must not write at the same time.
                        void* pointer = copy.acquire("zgtest_threads", nullptr);
                        void* object = copy.object(pointer);
                        failures += shared != nullptr && object != shared;
                        failures += copy.magic(object) != kProbeMagic;
                        copy.release(pointer);
                    }
                });
            }
            for (std::thread& thread : threads)
                thread.join();
            // All 1600 acquire and release pairs are over at this point, yet the held object must
            // still exist.
            if (failures != 0 || destroyed != 0)
                return 1;
            if (held)
                a.release(held);
            // Releasing the holder destroys the object exactly once. Without a holder nothing was
            // given the counter, so it stays 0.
            return destroyed == (c.held ? 1 : 0) ? 0 : 2;
        });
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(0, result.status) << result.output;
    }
}

struct MissingCase
{
    char const* label;
    char const* path;  // null: unset
    char const* message;
    char const* diagnosticsMention;
};

TEST(ProcessSingleton, MissingLibraryWarnsOncePerCopyAndFallsBack)
{
    // A path ending in Brisel.dll is expected to be tried as libBrisel.so in the same folder. The
    // last case names a library that does load but lacks the entry function, which leads to the
    // other message.
    MissingCase const cases[] = {
        {"default name", nullptr, kNotFound, "libBrisel.so"},
        {"named path that does not exist", "/nonexistent/zgtest/Brisel.dll", kNotFound,
         "/nonexistent/zgtest/libBrisel.so"},
        {"library without the entry", "libm.so.6", kSymbolsMissing, "orvan_getSingletonRegistry"},
    };
    for (MissingCase const& c : cases) {
        SCOPED_TRACE(c.label);
        ChildResult const result = runInChild([&] {
            unsetenv("TOVARO_USE_SINGLETON_REGISTRY");
            if (c.path)
                setenv("TOVARO_SINGLETON_REGISTRY", c.path, 1);
            else
                unsetenv("TOVARO_SINGLETON_REGISTRY");
            return twoCopiesShare(false);
        });
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(0, result.status) << result.output;
        // One warning for each copy, although each copy acquires several singletons: a copy must
        // not repeat its failed attempt.
        EXPECT_EQ(2, countOf(result.output, c.message)) << result.output;
        EXPECT_EQ(2, countOf(result.output, std::string("\n") + c.message)) << "after the diagnostics' line end";
        EXPECT_NE(std::string::npos, result.output.find(c.diagnosticsMention)) << result.output;
        // The last occurrence must end exactly where the output ends. With 1000 characters of
        // output and a message of 300, it has to start at 700.
        EXPECT_EQ(result.output.size() - std::strlen(c.message), result.output.rfind(c.message))
            << "nothing after the second warning";
    }
}

TEST(ProcessSingleton, ACopyThatFailedOnceDoesNotTryAgain)
{
    ChildResult const result = runInChild([] {
        unsetenv("TOVARO_USE_SINGLETON_REGISTRY");
        setenv("TOVARO_SINGLETON_REGISTRY", "/nonexistent/zgtest/Brisel.dll", 1);
        Copy a(ZG_COPY_A);
        Copy b(ZG_COPY_B);
        int destroyed = 0;
        void* first = a.acquire("zgtest_retry", &destroyed);
        // The path is corrected only after the first copy has failed. That copy must stay with its
        // own registry, while the second, which has not tried yet, picks up the new path.
        setenv("TOVARO_SINGLETON_REGISTRY", BRISEL_PATH, 1);
        void* second = a.acquire("zgtest_retry", &destroyed);
        void* other = b.acquire("zgtest_retry", &destroyed);
        // One bit for each wrong outcome: 1 and 2 when the first copy went to Brisel, 4 when the
        // second did not. A status of 5 would mean the first and last of these together.
        int const code =
            (a.usesExternal(first) ? 1 : 0) | (a.usesExternal(second) ? 2 : 0) | (b.usesExternal(other) ? 0 : 4);
        a.release(first);
        a.release(second);
        b.release(other);
        return code;
    });
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_EQ(1, countOf(result.output, kNotFound));
}

TEST(ProcessSingleton, UseVariableChoosesTheRegistry)
{
    struct Case
    {
        char const* value;  // null: unset
        bool external;
    } const cases[] = {
        {nullptr, true}, {"yes", true},  {"1", true},      {"TRUE", true}, {"0", false},
        {"no", false},   {"off", false}, {"maybe", false}, {"", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        ChildResult const result = runInChild([&] {
            if (c.value)
                setenv("TOVARO_USE_SINGLETON_REGISTRY", c.value, 1);
            else
                unsetenv("TOVARO_USE_SINGLETON_REGISTRY");
            setenv("TOVARO_SINGLETON_REGISTRY", BRISEL_PATH, 1);
            // Taken before the pointer is built, since building it is what may load the library.
            // If the library were present already, the second look would prove nothing, and the
            // child reports 2.
            bool const loaded = dlopen(BRISEL_PATH, RTLD_NOW | RTLD_NOLOAD) != nullptr;
            ProcessSingleton::Pointer<zg::GlobalData> pointer("GlobalData");
            bool const nowLoaded = dlopen(BRISEL_PATH, RTLD_NOW | RTLD_NOLOAD) != nullptr;
            if (loaded || pointer.get()->marker != 7)
                return 2;
            return pointer.usesExternalRegistry() == c.external && nowLoaded == c.external ? 0 : 1;
        });
        EXPECT_EQ(0, result.status) << result.output;
        EXPECT_EQ("", result.output);
    }
}

// A host's signal handler requests the interrupt in Kelvane's copy; a plug-in
// waiting in its own copy must see it, also when it was loaded after the
// request. A request made before the requesting copy resolved its handle
// reaches the others once it does (Kelvane resolves it at load).
TEST(ProcessSingleton, AnInterruptRequestedInOneCopyReachesEveryCopy)
{
    ChildResult const result = runInChild([] {
        // Requested before the handle is resolved, so at first only this copy knows of it. The
        // prepare call has to pass it on to the shared object, where copies loaded afterwards find
        // it.
        zg::requestProcessInterrupt();
        zg::prepareProcessInterrupt();
        Copy a(ZG_COPY_A);
        Copy b(ZG_COPY_B);
        if (!a.interruptRequested() || !b.interruptRequested())
            return 1;
        return 0;
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(0, result.status) << result.output;

    // A fresh child, because a request stays in force within a process. The opposite direction is
    // tested here: first no copy may report an interrupt, then a request in one plug-in copy must
    // reach the other and the host.
    ChildResult const later = runInChild([] {
        Copy a(ZG_COPY_A);
        Copy b(ZG_COPY_B);
        if (a.interruptRequested() || b.interruptRequested() || zg::processInterruptRequested())
            return 1;
        b.requestInterrupt();
        return a.interruptRequested() && zg::processInterruptRequested() ? 0 : 2;
    });
    EXPECT_TRUE(later.exited);
    EXPECT_EQ(0, later.status) << later.output;
}

TEST(ProcessSingleton, GlobalDataIsMadeOnceWithItsMarker)
{
    // Set in the test process itself and not in a child, so it stays in force for whatever runs
    // later in this process.
    setenv("TOVARO_SINGLETON_REGISTRY", BRISEL_PATH, 1);
    zg::GlobalData* data = zg::GlobalData::instance();
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(data, zg::GlobalData::instance());
    EXPECT_EQ(7U, data->marker);
    EXPECT_EQ(&data->log, &zg::GlobalData::parameterLog());
}

TEST(ProcessSingleton, ZolvarSettingsFromTheEnvironment)
{
    // 300 characters in all, to show that a long path arrives uncut. It is declared before the
    // table because a case keeps a pointer into it.
    std::string const longPath = "/" + std::string(299, 'p');
    struct Case
    {
        char const* value;  // null: unset
        // Words that mean yes give the default file name, while a value such as
        // /tmp/zolvar/memory.cfg is taken as the path and switches the setting on as well.
        std::string path;
        bool enabled;
    } const cases[] = {
        {"1", "Zolvar.cfg", true},
        {"on", "Zolvar.cfg", true},
        {"/tmp/zolvar/memory.cfg", "/tmp/zolvar/memory.cfg", true},
        {longPath.c_str(), longPath, true},
        {"off", "", false},
        {"0", "", false},
        {"", "", false},
        {nullptr, "", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        ChildResult const result = runInChild([&] {
            if (c.value)
                setenv("TOVARO_ZOLVAR", c.value, 1);
            else
                unsetenv("TOVARO_ZOLVAR");
            // Keeps the Brisel library out of this test. A warning about a missing library would
            // otherwise mix with the output compared below.
            setenv("TOVARO_USE_SINGLETON_REGISTRY", "0", 1);
            ProcessSingleton::Pointer<Zolvar::ZolvarConfig> config("ZolvarConfig");
            // The child hands both values back as text, for example Zolvar.cfg|1, because its
            // memory is gone when the parent checks them.
            std::printf("%s|%d", config->path.c_str(), config->enabled ? 1 : 0);
            return 0;
        });
        EXPECT_EQ(0, result.status);
        EXPECT_EQ(c.path + "|" + (c.enabled ? "1" : "0"), result.output);
    }
}

}  // namespace
