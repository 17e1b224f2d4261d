// Feeds a sequence of messages (the input bytes as words, least significant
// byte first; each message as long as its header says, the last one taking
// what remains) to an instance that carries every add-on: checkpoint,
// simulation time, events (two sources, one with an option), memory (a small
// byte array) and resources (numeric and string). After each message every
// event source emits one event, so that streams and buffers created by
// earlier messages send.
//
// Each request that wants a response must get exactly one, addressed to its
// caller with its id; nothing else may be answered to the caller, and no
// exception may leave the instance. A violation traps, so that the fuzzer
// reports it. Every input starts from a fresh instance.
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/instance/EventStream.h"
#include "Framework/tavi/instance/TaviEventBroadcaster.h"
#include "Framework/tavi/instance/TaviEventStream.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceAddOns.h"
#include "Framework/tavi/instance/TaviInstanceCheckpoint.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"
#include "Framework/tavi/instance/TaviInstanceMemory.h"
#include "Framework/tavi/instance/TaviInstanceResource.h"
#include "Framework/tavi/instance/TaviInstanceSimulationTime.h"
#include "Framework/tavi/instance/TaviInterface.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace tavi::q0lyn;
namespace u64json = tavi::q0lyn::u64json;

namespace {

/// The instance under test, as the tests' first instance is.
constexpr uint64_t kInstId = 2;
/// The caller of every fed request.
constexpr uint64_t kDriverInstId = 7;
/// Calls the instance makes to itself nest at most this deep; deeper ones
/// are answered as calls to an unknown instance.
constexpr int kMaxSelfCallDepth = 4;
constexpr size_t kMaxMessages = 64;

[[noreturn]] void fail()
{
    __builtin_trap();
}

/// The instance's connection and a stand-in for the rest of the protocol:
/// routes what the instance sends to itself back into it, answers its calls
/// to any other instance with E_unknown_instance_id, and counts the
/// responses addressed to the driver.
class FuzzConnection : public TaviConnectionInterface, public TaviInterface
{
public:
    TaviInstance* instance = nullptr;
    uint64_t expectedId = 0;
    int answers = 0;
    int strayAnswers = 0;

    uint64_t registerChannel(TaviInterface*) override { return 0; }
    void unregisterChannel(uint64_t) override {}
    int processAsyncMessages(bool) override { return E_current_thread_does_not_have_a_message_queue; }
    TaviInterface* getTaviInterface() override { return this; }

    void taviHandleMessage(uint64_t const* message) override
    {
        const size_t size = static_cast<size_t>(message[0] & u64json::kLow48);
        if (u64json::topNibble(message[0]) != 0xE || size < 3)
            fail();
        unsigned const top = u64json::topByte(message[0]);
        const uint64_t dest = message[2];
        if (top == 0xE2) {
            if (dest == kDriverInstId)
                noteAnswer(message[1]);
            else if (dest == kInstId)
                deliver(message);
            return;
        }
        if (dest == kInstId && depth_ < kMaxSelfCallDepth) {
            deliver(message);
            return;
        }
        if (top == 0xE0)
            answerUnknownInstance(message[1]);
    }

private:
    void noteAnswer(uint64_t id)
    {
        if (id == expectedId)
            ++answers;
        else
            ++strayAnswers;
    }

    void deliver(uint64_t const* message)
    {
        ++depth_;
        instance->functionDecoder.taviHandleMessage(message);
        --depth_;
    }

    void answerUnknownInstance(uint64_t id)
    {
        const uint64_t caller = id >> 32;
        TaviU64JsonWriter response;
        TaviU64JsonScope scope = response.beginResponse(caller);
        response[1] = id;
        response[3] = static_cast<uint64_t>(static_cast<int64_t>(E_unknown_instance_id));
        response.setSize(4);
        response.writeString("unknown instance id");
        scope.finishResponse();
        if (caller == kDriverInstId)
            noteAnswer(id);
        else if (caller == kInstId)
            deliver(response.data());
    }

    int depth_ = 0;
};

/// 64 bytes at 0x1000..0x103F behind a memory space's delegates.
struct ByteMemory
{
    static constexpr uint64_t kBase = 0x1000;
    uint8_t bytes[64] = {};

    static TaviErrorCode read(void* context, TaviMemorySpaceInfo const&, uint64_t address, uint64_t byteWidth,
                              uint64_t count, TaviValueMap const&, TaviMemoryReadResult& result)
    {
        auto& self = *static_cast<ByteMemory*>(context);
        const uint64_t size = byteWidth * count;
        if (address < kBase || address - kBase > sizeof(self.bytes) || size > sizeof(self.bytes) - (address - kBase))
            return E_error_memory_abort;
        result.data.assign((size + 7) / 8, 0);
        for (uint64_t i = 0; i < size; ++i)
            result.data[i / 8] |= uint64_t(self.bytes[address - kBase + i]) << (8 * (i % 8));
        return E_ok;
    }

    static TaviErrorCode write(void* context, TaviMemorySpaceInfo const&, uint64_t address, uint64_t byteWidth,
                               uint64_t count, TaviValueMap const&, uint64_t const* data, std::vector<uint64_t>&)
    {
        auto& self = *static_cast<ByteMemory*>(context);
        const uint64_t size = byteWidth * count;
        if (address < kBase || address - kBase > sizeof(self.bytes) || size > sizeof(self.bytes) - (address - kBase))
            return E_error_memory_abort;
        for (uint64_t i = 0; i < size; ++i)
            self.bytes[address - kBase + i] = uint8_t(data[i / 8] >> (8 * (i % 8)));
        return E_ok;
    }
};

/// Values behind the resources' delegates, by rscId.
struct ResourceStore
{
    std::map<uint64_t, std::vector<uint64_t>> values;
    std::map<uint64_t, std::string> texts;

    static TaviErrorCode read(void* context, TaviResourceEntry const& entry, TaviResourceReadResult& result)
    {
        auto& self = *static_cast<ResourceStore*>(context);
        if (entry.name == "FAILS")
            return E_error_reading_resource;
        if (entry.type == "string") {
            result.strings.push_back(self.texts[entry.rscId]);
            return E_ok;
        }
        std::vector<uint64_t> const& value = self.values[entry.rscId];
        result.data.insert(result.data.end(), value.begin(), value.end());
        if (entry.name == "UNDEF")
            result.undefinedBits.push_back(0xFF);
        return E_ok;
    }

    static TaviErrorCode write(void* context, TaviResourceEntry const& entry, TaviResourceWriteValue const& value)
    {
        auto& self = *static_cast<ResourceStore*>(context);
        if (value.text != nullptr)
            self.texts[entry.rscId] = *value.text;
        else if (value.data != nullptr)
            self.values[entry.rscId].assign(value.data, value.data + (entry.bitWidth + 63) / 64);
        return entry.name == "FAILS" ? E_error_writing_resource : E_ok;
    }
};

/// A stream of EXC that accepts its one option, "useByteArray" (Boolean).
class OptionStream : public TaviEventStream
{
public:
    explicit OptionStream(TaviEventBroadcaster* broadcaster) : TaviEventStream(broadcaster) {}

    TaviErrorCode setOptions(TaviValueMap const& options, bool, std::string& errorText) override
    {
        for (auto const& option : options) {
            if (option.first != "useByteArray") {
                errorText = "unknown option " + option.first;
                return E_unsupported_option_name;
            }
            if (option.second.getType() != TaviValue::Boolean) {
                errorText = "useByteArray takes a Boolean";
                return E_unsupported_option_value;
            }
        }
        return E_ok;
    }

    static TaviErrorCode make(void* context, EventStream*& stream, TaviEventSourceRecord&,
                              std::vector<std::string> const&)
    {
        stream = new OptionStream(static_cast<TaviEventBroadcaster*>(context));
        return E_ok;
    }
};

/// Simulation state behind the checkpoint and simulation-time delegates.
struct Simulation
{
    bool running = false;
    uint64_t ticks = 0;

    // A failure says why, as the engine's do.
    static TaviErrorCode save(void*, std::string const& directory, std::string& reason)
    {
        if (!directory.empty())
            return E_ok;
        reason = "no folder";
        return E_error_saving_checkpoint;
    }
    static TaviErrorCode restore(void*, std::string const& directory, std::string& reason)
    {
        if (!directory.empty())
            return E_ok;
        reason = "no folder";
        return E_error_restoring_checkpoint;
    }
    static TaviErrorCode run(void* context)
    {
        static_cast<Simulation*>(context)->running = true;
        return E_ok;
    }
    static TaviErrorCode stop(void* context)
    {
        static_cast<Simulation*>(context)->running = false;
        return E_ok;
    }
    static TaviErrorCode get(void* context, uint64_t& ticks, uint64_t& tickHz, bool& running)
    {
        auto& self = *static_cast<Simulation*>(context);
        ticks = ++self.ticks;
        tickHz = 1000000;
        running = self.running;
        return E_ok;
    }
};

/// The instance with its add-ons, in the shape the tests give them: event
/// source 0 "INST" (PC uint, FLAG bool, NAME string) and 1 "EXC" (CODE uint,
/// option useByteArray); memory space 0 "ram" at 0x1000..0x103F and 1 "rom";
/// resource groups "Core" (PC, SP, V0 of 128 bits, X65, ZERO, R5) and
/// "Misc 2" (NAME string, FAILS, UNDEF, TRIGGER noValue, SECRET hidden).
/// Members are destroyed in reverse: the simulation-time add-on, then the
/// instance with its add-ons, then the broadcasters its streams leave.
struct World
{
    FuzzConnection connection;
    ByteMemory ram;
    ResourceStore store;
    Simulation simulation;
    TaviEventBroadcaster inst;
    TaviEventBroadcaster exc;
    TaviInstance instance{&connection, "", 0};
    std::unique_ptr<TaviInstanceSimulationTime> simulationTime;

    World()
    {
        connection.instance = &instance;
        instance.instanceInfo.instId = kInstId;
        instance.setInstIdPart(kInstId << 32);
        TaviInstanceAddOns& addOns = *instance.getAddOns();

        TaviInstanceEvent& events = *addOns.getEventAddOn();
        TaviEventSourceRecord& instSource = events.addEventSource("INST");
        instSource.description = "Instructions.";
        instSource.addField("PC", "uint", 8, "Program counter.");
        instSource.addField("FLAG", "bool", 1, "");
        instSource.addField("NAME", "string", 0, "");
        instSource.createDelegate = TaviEventStream::makeCreateDelegate(&inst);
        TaviEventSourceRecord& excSource = events.addEventSource("EXC");
        excSource.addField("CODE", "uint", 4, "Exception code.");
        excSource.addOption("useByteArray", "Boolean", false, true, "Fields as byte arrays.");
        excSource.createDelegate = EventStreamCreateDelegate(&exc, &OptionStream::make);

        TaviInstanceMemory& memory = *addOns.getMemoryAddOn();
        memory.setDefaultReadDelegate(TaviMemoryReadDelegate(&ram, &ByteMemory::read));
        memory.setDefaultWriteDelegate(TaviMemoryWriteDelegate(&ram, &ByteMemory::write));
        TaviMemorySpaceInfo& space = memory.addMemorySpace("ram");
        space.minAddr = ByteMemory::kBase;
        space.maxAddr = ByteMemory::kBase + sizeof(ram.bytes) - 1;
        space.endianness = "little";
        space.attrib["master"].type = "NumberS64";
        space.attrib["secure"].type = "Boolean";
        space.attribDefaults["secure"] = TaviValue::makeBool(false);
        space.supportedByteWidths = 0xF;
        memory.addMemorySpace("rom");

        TaviInstanceResource& resources = *addOns.getResourceAddOn();
        resources.beginResourceGroup("Core", "Core registers", 100, "");
        addResource(resources, "", "PC", 64, {0x1000});
        addResource(resources, "", "SP", 64, {0x2000});
        addResource(resources, "", "V0", 128, {0x10, 0x11});
        addResource(resources, "", "X65", 65, {~0ull, 1});
        addResource(resources, "", "ZERO", 0, {});
        addResource(resources, "", "R5", 32, {0x55});
        resources.beginResourceGroup("Misc 2", "", ~0ull, "");
        addResource(resources, "string", "NAME", 0, {});
        store.texts[6] = "core0";
        addResource(resources, "", "FAILS", 64, {});
        addResource(resources, "", "UNDEF", 64, {0x88});
        addResource(resources, "noValue", "TRIGGER", 0, {});
        addResource(resources, "", "SECRET", 64, {0x5EC}).hidden = true;

        TaviInstanceCheckpoint& checkpoint = *addOns.getCheckpointAddOn();
        checkpoint.setSaveDelegate(TaviInstanceCheckpoint::SaveDelegate(&simulation, &Simulation::save));
        checkpoint.setRestoreDelegate(TaviInstanceCheckpoint::RestoreDelegate(&simulation, &Simulation::restore));

        simulationTime = std::make_unique<TaviInstanceSimulationTime>(&instance, &events);
        simulationTime->registerEventProxy();
        simulationTime->setRunDelegate(TaviInstanceSimulationTime::RunDelegate(&simulation, &Simulation::run));
        simulationTime->setStopDelegate(TaviInstanceSimulationTime::StopDelegate(&simulation, &Simulation::stop));
        simulationTime->setGetDelegate(TaviInstanceSimulationTime::GetDelegate(&simulation, &Simulation::get));
    }

    TaviResourceEntry& addResource(TaviInstanceResource& resources, std::string const& type, std::string const& name,
                                   uint64_t bitWidth, std::vector<uint64_t> const& value)
    {
        TaviResourceEntry& entry = resources.addResource(type, name, "");
        entry.bitWidth = bitWidth;
        entry.readDelegate = TaviResourceReadDelegate(&store, &ResourceStore::read);
        entry.writeDelegate = TaviResourceWriteDelegate(&store, &ResourceStore::write);
        store.values[entry.rscId] = value;
        return entry;
    }

    /// One event of each source. A counter stream that overflows with
    /// overflowStopSim raises its failed simulationTime_stop to the emitter,
    /// as documented; nothing else may.
    void emitEvents(uint64_t round)
    {
        static constexpr TaviU64JsonKey kPc("PC");
        static constexpr TaviU64JsonKey kFlag("FLAG");
        static constexpr TaviU64JsonKey kName("NAME");
        static constexpr TaviU64JsonKey kCode("CODE");
        try {
            inst.beginEvent(round, 0x1000 + round);
            inst.addFieldU64(kPc, 0x1000 + round);
            inst.addFieldBool(kFlag, (round & 1) != 0);
            inst.addFieldString(kName, "n");
            inst.sendEvent();
        } catch (TaviErrorException const&) {
        }
        try {
            exc.beginEvent(round);
            exc.addFieldU64(kCode, round);
            exc.sendEvent();
        } catch (TaviErrorException const&) {
        }
        try {
            simulationTime->notifyStateChanged(TaviInstanceSimulationTime::REASON_STOP);
        } catch (TaviErrorException const&) {
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    const size_t count = size / 8;
    if (count == 0)
        return 0;
    std::vector<uint64_t> input(count);
    std::memcpy(input.data(), data, count * 8);
    try {
        World world;
        size_t at = 0;
        for (size_t round = 0; at < count && round < kMaxMessages; ++round) {
            const size_t remaining = count - at;
            size_t length = remaining;
            if (u64json::topNibble(input[at]) == 0xE) {
                const uint64_t claimed = input[at] & u64json::kLow48;
                length = claimed == 0 ? 1 : claimed < remaining ? static_cast<size_t>(claimed) : remaining;
            }
            // Exactly `length` words on the heap, so that any read past them
            // is caught; a header never claims more words than there are.
            std::unique_ptr<uint64_t[]> words(new uint64_t[length]);
            std::memcpy(words.get(), input.data() + at, length * 8);
            at += length;
            bool const isMessage = u64json::topNibble(words[0]) == 0xE;
            if (isMessage && (words[0] & u64json::kLow48) > length)
                words[0] = (words[0] & ~u64json::kLow48) | length;
            // Every call comes from the driver, so that its answer can be told apart.
            if (isMessage && length >= 2)
                words[1] = (kDriverInstId << 32) | (words[1] & 0xFFFFFFFFull);
            bool const wantsAnswer =
                u64json::topByte(words[0]) == 0xE0 && (words[0] & u64json::kLow48) >= 3 && length >= 3;

            world.connection.expectedId = length >= 2 ? words[1] : 0;
            world.connection.answers = 0;
            world.instance.functionDecoder.taviHandleMessage(words.get());
            if (world.connection.answers != (wantsAnswer ? 1 : 0) || world.connection.strayAnswers != 0)
                fail();
            world.emitEvents(round);
            if (world.connection.strayAnswers != 0)
                fail();
        }
    } catch (...) {
        fail();
    }
    return 0;
}
