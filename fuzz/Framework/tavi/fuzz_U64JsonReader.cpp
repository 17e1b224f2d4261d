// Feeds arbitrary words (the input bytes, least significant byte first) to the
// U64JSON readers, the message records and the routing operations, which
// all take words from peers. Any failure must be a protocol exception; reads
// must stay inside the words given and end in bounded time.
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviEventSourceInfo.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviInstantiationResult.h"
#include "Framework/tavi/TaviMessageRouting.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviProtocolRecords.h"
#include "Framework/tavi/TaviResourceInfo.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/TaviU64JsonReader.h"
#include "Framework/tavi/TaviU64JsonWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace tavi::q0lyn;

namespace {

// Runs one block of words through four passes: a walk over consecutive values, the object and list
// readers, the single typed reads, and the message classes with the routing calls. Each pass
// starts again at the first word and only reads the shared block, so no pass depends on another.
// Nearly every step runs inside its own guard, which swallows the protocol exception and nothing
// else, so a refusal ends that step alone while any other exception leaves the target and ends the
// run.
template <typename Step>
void guarded(Step step)
{
    try {
        step();
    } catch (TaviErrorException const&) {
    }
}

// Reads value after value up to the end of the words. The position moves forward in every round,
// so there are at most count rounds.
void walkValues(uint64_t const* words, size_t count)
{
    TaviU64JsonReader reader(words, count);
    // Each round either consumes at least one word or stops.
    while (!reader.atEnd()) {
        uint64_t const* before = reader.cur();
        try {
            TaviValue value;
            reader.readValue(value);
            TaviU64JsonWriter w;
            // Writing the value back puts the writer to work on whatever the reader accepted; the
            // output is not compared.
            w.writeValue(value);
            (void)value.getAsBool(false);
            (void)value.convertToU64(0);
        } catch (TaviErrorException const&) {
            // Goes on one word after the start of the failed value, not where the reader stopped,
            // so words inside it are tried as values too. This also holds when the read succeeded
            // and the write or a conversion threw.
            reader.setCur(before + 1);
        }
        if (reader.cur() <= before)
            reader.setCur(before + 1);
    }
}

// Every block makes its own reader, since a read that throws may leave its reader anywhere.
void readObjectMembers(uint64_t const* words, size_t count)
{
    // The fourth key has 23 characters and still fits whole; the long ones below start at 24.
    static constexpr TaviU64JsonKey kKeys[] = {"instId", "name", "instName", "abcdefghijklmnopqrstuvw", "a"};
    // Longer than a key holds whole: they find no member, whatever the words.
    static constexpr TaviU64JsonKey kLongKeys[] = {"abcdefghijklmnopqrstuvwx", "abcdefghijklmnopqrstuvwxyz0123"};
    guarded([&] {
        TaviU64JsonReader reader(words, count);
        TaviU64JsonObjectReader object = reader.readObject();
        for (const TaviU64JsonKey& key : kKeys) {
            // Guarded one by one inside the outer guard: a member that is missing or of the wrong
            // type must not skip the remaining lookups.
            guarded([&] { (void)object.findMember(key); });
            guarded([&] { (void)object.readU64(key); });
            guarded([&] { (void)object.readString(key); });
            guarded([&] {
                std::vector<uint64_t> out;
                object.readU64Array(key, out);
            });
        }
        for (const TaviU64JsonKey& key : kLongKeys) {
            guarded([&] {
                // A trap is no exception, so the guards around it do not hide it.
                if (object.findMember(key))
                    __builtin_trap();
            });
        }
        guarded([&] { (void)object.findMemberByName("instanceName"); });
        guarded([&] { (void)object.findMemberByName("abcdefghijklmnopqrstuvwx"); });
        // The walk is to cover the members from the first one, whatever the lookups did before it.
        object.rewind();
        std::string name;
        TaviValue value;
        while (object.nextMember(name, value)) {
        }
    });
    guarded([&] {
        TaviU64JsonReader reader(words, count);
        TaviValueMap map;
        reader.readValueMap(map);
    });
    guarded([&] {
        TaviU64JsonReader reader(words, count);
        std::vector<std::string> strings;
        reader.readStringArray(strings);
    });
    guarded([&] {
        TaviU64JsonReader reader(words, count);
        TaviEventSourceInfo info;
        reader.readEventSourceInfo(info);
    });
    guarded([&] {
        TaviU64JsonReader reader(words, count);
        TaviPingResult ping;
        reader.readPingResult(ping);
    });
    guarded([&] {
        TaviU64JsonReader reader(words, count);
        std::vector<TaviResourceGroupInfo> groups;
        reader.readResourceGroupInfoList(groups);
    });
    guarded([&] {
        TaviU64JsonReader reader(words, count);
        std::vector<TaviEventStreamInfo> infos;
        reader.readEventStreamInfoArray(infos);
    });
    guarded([&] {
        TaviU64JsonReader reader(words, count);
        TaviEventCounterMode mode;
        reader.readEventCounterMode(mode);
    });
    // Lists read into lists that already hold entries, as the client calls'
    // callers pass them.
    guarded([&] {
        TaviU64JsonReader reader(words, count);
        std::vector<TaviResourceInfo> resources(2);
        reader.readResourceInfoList(resources);
    });
    guarded([&] {
        TaviU64JsonReader reader(words, count);
        std::vector<TaviInstanceInfo> instances(2);
        reader.readInstanceInfoList(instances);
    });
    guarded([&] {
        TaviU64JsonReader reader(words, count);
        TaviInstantiationResult result;
        // Errors already present, as with the lists above.
        result.errors.resize(2);
        reader.readInstantiationResult(result);
    });
    guarded([&] {
        TaviU64JsonReader reader(words, count);
        TaviResourceReadResult result;
        reader.readResourceReadResult(result);
    });
}

// Needs at least one word, because the type query at the end looks at the first word directly.
void readTyped(uint64_t const* words, size_t count)
{
    TaviU64JsonReader reader(words, count);
    // Each read works on a temporary copy of the reader, so all of them see the first word and
    // none starts where another stopped.
    guarded([&] { (void)TaviU64JsonReader(reader).readU64(); });
    guarded([&] { (void)TaviU64JsonReader(reader).readS64(); });
    guarded([&] { (void)TaviU64JsonReader(reader).readDouble(); });
    guarded([&] { (void)TaviU64JsonReader(reader).readBool(); });
    guarded([&] {
        std::vector<uint8_t> bytes;
        TaviU64JsonReader(reader).readByteArray(bytes);
    });
    guarded([&] {
        std::vector<uint64_t> out;
        TaviU64JsonReader(reader).readU64Array(out);
    });
    guarded([&] { (void)getU64JsonValueType(words[0]); });
}

// Takes the same words as a request, as a response to a call, and as a message to be routed.
void readMessages(uint64_t const* words, size_t count)
{
    static constexpr TaviU64JsonKey kName("name");
    guarded([&] {
        TaviIncomingRequest request(words, count);
        // A missing argument ends only its own lookup, so the response setters below are still
        // reached.
        guarded([&] { (void)request.getArgString(kName); });
        guarded([&] { (void)request.getArgU64(TaviU64JsonKey("instId")); });
        guarded([&] {
            TaviU64JsonArrayReader array = request.getArgArray(kName);
            while (array.hasNext())
                array.reader().skipValue();
        });
        request.setErrorResponse(E_unknown_function_name, std::string(request.getMethodName()), "{name:\"x\"}");
        request.setVoidResponse();
    });
    guarded([&] {
        TaviOutgoingRequest call;
        call.setResponse(words, count);
        call.parseResponse();
        // Only a response without an error code has its result read; with one, the exception is
        // built from the call instead.
        if (call.getErrorCode() != 0) {
            const TaviErrorExceptionRequest e(call, "a", "b");
            (void)e.what();
        } else {
            TaviValue result;
            call.getResultReader().readValue(result);
        }
    });
    // Stands outside any guard: the view has to take any words, even a single one, without
    // throwing.
    const TaviRequestView view(words, words + count);
    (void)view.paramsPosition();
    guarded([&] { (void)getMessageInstId(words, count); });
    guarded([&] {
        TaviU64JsonWriter copy;
        copyRequestForProxy(copy, words, count, 42);
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    // Up to seven trailing bytes are dropped: 20 bytes give 2 words, and fewer than 8 give none
    // and end the run here.
    const size_t count = size / 8;
    if (count == 0)
        return 0;
    // Exactly `count` words on the heap, so that any read past them is caught.
    std::unique_ptr<uint64_t[]> words(new uint64_t[count]);
    // Copied because the input bytes need not be aligned for 64-bit reads.
    std::memcpy(words.get(), data, count * 8);
    walkValues(words.get(), count);
    readObjectMembers(words.get(), count);
    readTyped(words.get(), count);
    readMessages(words.get(), count);
    return 0;
}
