#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviU64JsonReader.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceAddOns.h"
#include "Framework/tavi/instance/TaviInstanceCheckpoint.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"
#include "Framework/tavi/instance/TaviInstanceMemory.h"

#include "support/TaviTestRouter.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace {
namespace addons_test {

/// Read and write delegates that answer with a mark of their own, so that a
/// test sees which delegate a resource got.
struct AccessRecorder
{
    uint64_t mark = 0;
    std::vector<uint64_t> writtenIds;
    std::vector<uint64_t> writtenWords;
    std::vector<std::string> writtenTexts;

    static TaviErrorCode read(void* context, TaviResourceEntry const& entry, TaviResourceReadResult& result)
    {
        auto* self = static_cast<AccessRecorder*>(context);
        if (entry.type == "string")
            result.strings.push_back(std::to_string(self->mark) + ":" + entry.name);
        else
            result.data.push_back(self->mark + entry.rscId);
        return E_ok;
    }
    static TaviErrorCode write(void* context, TaviResourceEntry const& entry, TaviResourceWriteValue const& value)
    {
        auto* self = static_cast<AccessRecorder*>(context);
        self->writtenIds.push_back(entry.rscId);
        if (value.data != nullptr)
            self->writtenWords.push_back(*value.data);
        if (value.text != nullptr)
            self->writtenTexts.push_back(*value.text);
        return E_ok;
    }
    TaviResourceReadDelegate readDelegate() { return {this, &read}; }
    TaviResourceWriteDelegate writeDelegate() { return {this, &write}; }
};

/// An instance whose add-on set is under test, and a client that calls it.
class AddOnsTest : public ::testing::Test
{
protected:
    /// Sends `request` from the client; the response stays in it.
    void send(TaviOutgoingRequest& request) { client.taviCallNoThrow.call(request); }

    /// resource_read of `rscIds` on the target.
    void read(TaviOutgoingRequest& request, std::vector<uint64_t> const& rscIds)
    {
        request.beginRequest("resource_read", target.getInstId());
        request.params().member("rscIds").writeU64Array(rscIds);
        send(request);
    }

    TaviTestRouter router;
    TaviInstance target{&router, "target", TaviInstance::THROW_ON_ERROR};
    TaviInstance client{&router, "client", TaviInstance::THROW_ON_ERROR};
    TaviInstanceAddOns* addOns = target.getAddOns();
};

TEST_F(AddOnsTest, EventAddOnExistsFromTheStartAndIsTheInstances)
{
    TaviInstanceEvent* event = target.getEventAddOn();
    ASSERT_NE(nullptr, event);
    EXPECT_EQ(event, addOns->getEventAddOn());

    TaviOutgoingRequest request;
    request.beginRequest("event_getEventSources", target.getInstId());
    send(request);
    EXPECT_EQ(E_ok, request.getErrorCode());
}

TEST_F(AddOnsTest, EachKindIsCreatedOnceOnFirstUse)
{
    TaviInstanceMemory* memory = addOns->getMemoryAddOn();
    TaviInstanceResource* resource = addOns->getResourceAddOn();
    TaviInstanceCheckpoint* checkpoint = addOns->getCheckpointAddOn();
    EXPECT_EQ(memory, addOns->getMemoryAddOn());
    EXPECT_EQ(resource, addOns->getResourceAddOn());
    EXPECT_EQ(checkpoint, addOns->getCheckpointAddOn());
    EXPECT_EQ(&target, resource->getInstance());
    EXPECT_EQ(&target, checkpoint->getInstance());

    // Their functions answer on the instance.
    for (char const* method : {"memory_getMemorySpaces", "resource_getListOfResourceGroups", "checkpoint_save"}) {
        SCOPED_TRACE(method);
        TaviOutgoingRequest request;
        request.beginRequest(method, target.getInstId());
        send(request);
        EXPECT_NE(E_function_not_supported_by_instance, request.getErrorCode());
    }
}

TEST_F(AddOnsTest, SecondCheckpointAddOnFailsOnRegistrationAndTheFirstKeepsWorking)
{
    TaviInstanceCheckpoint* first = addOns->getCheckpointAddOn();
    struct Saves
    {
        std::vector<std::string> directories;
        static TaviErrorCode save(void* context, std::string const& directory, std::string&)
        {
            static_cast<Saves*>(context)->directories.push_back(directory);
            return E_ok;
        }
    } saves;
    first->setSaveDelegate({&saves, &Saves::save});

    std::unique_ptr<TaviInstanceCheckpoint> second;
    try {
        second.reset(addOns->createCheckpointAddOn());
        FAIL() << "no exception";
    } catch (TaviInternalError const& e) {
        EXPECT_EQ("TaviFunctionDecoder::registerFunction(checkpoint_save): function is already registered",
                  e.getMessage());
    }
    EXPECT_EQ(first, addOns->getCheckpointAddOn());

    TaviOutgoingRequest request;
    request.beginRequest("checkpoint_save", target.getInstId());
    request.params().member("checkpointDir").writeString("dir");
    send(request);
    EXPECT_EQ(E_ok, request.getErrorCode());
    EXPECT_EQ(std::vector<std::string>{"dir"}, saves.directories);
}

TEST_F(AddOnsTest, ResourceWithoutGroupIsRefused)
{
    try {
        addOns->addParameter("p", 32, "");
        FAIL() << "no exception";
    } catch (TaviInternalError const& e) {
        EXPECT_EQ("Please call TaviInstanceResource::beginResourceGroup() before calling addResource(). All "
                  "resources must be in (at least one) resource group.",
                  e.getMessage());
    }
}

TEST_F(AddOnsTest, PublishedResourcesCarryTheirKindWidthAndRegisterNumbers)
{
    addOns->beginResourceGroup("Simulation", "Simulation engine", ~0ull, "");
    TaviResourceEntry& parameter = addOns->addParameter("Param", 65, "a parameter");
    TaviResourceEntry& stringParameter = addOns->addStringParameter("Name", "a text parameter");
    TaviResourceHandle reg = addOns->addRegister("R0", 32, "a register", 0x40, 7);
    TaviResourceHandle bare = addOns->addRegister("R1", 16, "no offset, no number", ~0ull, ~0ull);
    TaviResourceHandle text = addOns->addStringRegister("ThreadIdSimulation", "a text register");
    text->rwMode = "r";

    EXPECT_TRUE(parameter.isParameter);
    EXPECT_FALSE(parameter.isRegister);
    EXPECT_EQ(65u, parameter.bitWidth);
    EXPECT_EQ("", parameter.type);

    EXPECT_TRUE(stringParameter.isParameter);
    EXPECT_EQ("string", stringParameter.type);
    // The width stays as the resource add-on gives a new resource.
    EXPECT_EQ(0u, stringParameter.bitWidth);

    EXPECT_TRUE(reg->isRegister);
    EXPECT_FALSE(reg->isParameter);
    EXPECT_EQ(32u, reg->bitWidth);
    EXPECT_TRUE(reg->registerInfo.hasAddressOffset);
    EXPECT_EQ(0x40u, reg->registerInfo.addressOffset);
    EXPECT_TRUE(reg->registerInfo.hasCanonicalRn);
    EXPECT_EQ(7u, reg->registerInfo.canonicalRn);
    EXPECT_EQ(addOns->getResourceAddOn(), reg.resourceAddOn);
    EXPECT_EQ(addOns, reg.addOns);

    EXPECT_FALSE(bare->registerInfo.hasAddressOffset);
    EXPECT_FALSE(bare->registerInfo.hasCanonicalRn);

    EXPECT_TRUE(text->isRegister);
    EXPECT_EQ("string", text->type);
    EXPECT_FALSE(text->registerInfo.hasAddressOffset);
    EXPECT_FALSE(text->registerInfo.hasCanonicalRn);

    // Over the protocol: registers without breakpoint lists have an empty
    // breakpointSupport, and R1 has neither addressOffset nor canonicalRn.
    TaviOutgoingRequest request;
    request.beginRequest("resource_getList", target.getInstId());
    request.params().member("group").writeString("Simulation");
    send(request);
    ASSERT_EQ(E_ok, request.getErrorCode());
    TaviU64JsonReader result = request.getResultReader();
    TaviU64JsonArrayReader list = result.readArray();
    ASSERT_EQ(5u, list.count());
    struct Expected
    {
        char const* name;
        bool hasRegisterInfo;
        bool hasAddressOffset;
        bool hasCanonicalRn;
        char const* rwMode;
    };
    const Expected expected[] = {
        {"Param", false, false, false, nullptr},
        {"Name", false, false, false, nullptr},
        {"R0", true, true, true, nullptr},
        {"R1", true, false, false, nullptr},
        {"ThreadIdSimulation", true, false, false, "r"},
    };
    for (Expected const& e : expected) {
        SCOPED_TRACE(e.name);
        TaviU64JsonObjectReader info = list.reader().readObject();
        EXPECT_EQ(e.name, info.readString("name"));
        std::string rwMode;
        EXPECT_EQ(e.rwMode != nullptr, info.tryReadString("rwMode", rwMode));
        if (e.rwMode != nullptr) {
            EXPECT_EQ(e.rwMode, rwMode);
        }
        EXPECT_EQ(!e.hasRegisterInfo, info.findMember("parameterInfo"));
        ASSERT_EQ(e.hasRegisterInfo, info.findMember("registerInfo"));
        if (!e.hasRegisterInfo)
            continue;
        TaviU64JsonObjectReader registerInfo = info.reader().readObject();
        EXPECT_EQ(e.hasAddressOffset, registerInfo.findMember("addressOffset"));
        EXPECT_EQ(e.hasCanonicalRn, registerInfo.findMember("canonicalRn"));
        EXPECT_EQ("", registerInfo.readString("breakpointSupport"));
    }
}

TEST_F(AddOnsTest, NewResourcesGetTheDefaultDelegatesCurrentWhenTheyAreAdded)
{
    AccessRecorder before;
    before.mark = 0x1000;
    AccessRecorder after;
    after.mark = 0x2000;

    addOns->beginResourceGroup("G", "", ~0ull, "");
    addOns->addParameter("unset", 64, "");  // 0: no default delegates yet
    addOns->defaultRead = before.readDelegate();
    addOns->defaultWrite = before.writeDelegate();
    addOns->addParameter("p", 64, "");               // 1
    addOns->addRegister("r", 64, "", ~0ull, ~0ull);  // 2
    addOns->addStringRegister("s", "");              // 3
    addOns->defaultRead = after.readDelegate();
    addOns->defaultWrite = after.writeDelegate();
    addOns->addStringParameter("t", "");  // 4

    TaviOutgoingRequest request;
    read(request, {0, 1, 2, 3, 4});
    ASSERT_EQ(E_ok, request.getErrorCode());
    TaviU64JsonReader result = request.getResultReader();
    TaviU64JsonObjectReader object = result.readObject();
    std::vector<uint64_t> data;
    object.readU64Array("data", data);
    std::vector<std::string> strings;
    ASSERT_TRUE(object.findMember("strings"));
    object.reader().readStringArray(strings);
    std::vector<uint64_t> error;
    object.readU64Array("error", error);

    // Resource 0 kept the unset delegate: a zero word and E_not_implemented.
    EXPECT_EQ((std::vector<uint64_t>{0, 0x1001, 0x1002}), data);
    EXPECT_EQ((std::vector<std::string>{"4096:s", "8192:t"}), strings);
    EXPECT_EQ((std::vector<uint64_t>{0, static_cast<uint64_t>(E_not_implemented)}), error);

    TaviOutgoingRequest write;
    write.beginRequest("resource_write", target.getInstId());
    write.params().member("rscIds").writeU64Array(std::vector<uint64_t>{1, 3, 4});
    write.params().member("data").writeU64Array(std::vector<uint64_t>{0x55});
    write.params().addStringArrayMember("strings", {"three", "four"});
    send(write);
    ASSERT_EQ(E_ok, write.getErrorCode());
    EXPECT_EQ((std::vector<uint64_t>{1, 3}), before.writtenIds);
    EXPECT_EQ(std::vector<uint64_t>{0x55}, before.writtenWords);
    EXPECT_EQ(std::vector<std::string>{"three"}, before.writtenTexts);
    EXPECT_EQ(std::vector<uint64_t>{4}, after.writtenIds);
    EXPECT_EQ(std::vector<std::string>{"four"}, after.writtenTexts);
}

TEST_F(AddOnsTest, BreakpointSupportFollowsTheListsThatAreSet)
{
    struct Case
    {
        char const* name;
        bool readList;
        bool writeList;
        char const* support;
    };
    const Case cases[] = {
        {"no lists", false, false, ""},
        {"read list", true, false, "r"},
        {"write list", false, true, "w"},
        {"both lists", true, true, "rw"},
    };
    addOns->beginResourceGroup("G", "", ~0ull, "");
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint64_t> readRegisters;
        std::vector<uint64_t> writeRegisters;
        addOns->readBreakpointRegisters = c.readList ? &readRegisters : nullptr;
        addOns->writeBreakpointRegisters = c.writeList ? &writeRegisters : nullptr;

        TaviResourceHandle reg = addOns->addRegister(c.name, 32, "", ~0ull, ~0ull);

        EXPECT_EQ(c.support, reg->registerInfo.breakpointSupport);
        EXPECT_EQ(c.readList ? std::vector<uint64_t>{reg->rscId} : std::vector<uint64_t>{}, readRegisters);
        EXPECT_EQ(c.writeList ? std::vector<uint64_t>{reg->rscId} : std::vector<uint64_t>{}, writeRegisters);
    }
    addOns->readBreakpointRegisters = nullptr;
    addOns->writeBreakpointRegisters = nullptr;
}

}  // namespace addons_test
}  // namespace
}  // namespace q0lyn
}  // namespace tavi
