#ifndef TESTS_FRAMEWORK_TAVI_INSTANCE_SUPPORT_TAVIEVENTTESTBENCH_H
#define TESTS_FRAMEWORK_TAVI_INSTANCE_SUPPORT_TAVIEVENTTESTBENCH_H

#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/instance/TaviEventBroadcaster.h"
#include "Framework/tavi/instance/TaviEventStream.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"

#include "support/TaviTestMessages.h"
#include "support/TaviTestRouter.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {

/// One event callback as the receiving instance got it.
struct ReceivedEvent
{
    std::string function;
    uint64_t esId = 0;
    TaviValueMap fields;
    uint64_t time = 0;
    uint64_t sInstId = 0;
    bool syncEc = false;
};

/// The event callbacks of one instance: a delegate per function name that
/// records every call and answers `answer` (`during` runs inside the call).
class EventRecorder
{
public:
    std::vector<ReceivedEvent> events;
    TaviErrorCode answer = E_ok;
    std::function<void(ReceivedEvent const&)> during;

    void listen(TaviInstance& instance, std::string const& function)
    {
        names_.push_back(std::make_unique<Binding>(Binding{this, function}));
        instance.registerEventCallback(TaviEventCallbackDelegate(names_.back().get(), &Binding::onEvent), function,
                                       "Test events.", "EventRecorder");
    }

private:
    struct Binding
    {
        EventRecorder* recorder;
        std::string function;

        static TaviErrorCode onEvent(void* context, uint64_t esId, TaviValueMap const& fields, uint64_t time,
                                     uint64_t sInstId, bool syncEc, std::string&)
        {
            auto* binding = static_cast<Binding*>(context);
            EventRecorder& r = *binding->recorder;
            r.events.push_back(ReceivedEvent{binding->function, esId, fields, time, sInstId, syncEc});
            if (r.during)
                r.during(r.events.back());
            return r.answer;
        }
    };
    std::vector<std::unique_ptr<Binding>> names_;
};

/// A stream of `broadcaster` that counts its destructions in `destroyed`,
/// on whichever thread deletes it.
class CountedStream : public TaviEventStream
{
public:
    CountedStream(TaviEventBroadcaster* broadcaster, std::atomic<int>* destroyed)
        : TaviEventStream(broadcaster), destroyed_(destroyed)
    {
    }
    ~CountedStream() override { ++*destroyed_; }

    /// A stream factory that makes CountedStreams of `broadcaster`.
    struct Factory
    {
        TaviEventBroadcaster* broadcaster;
        std::atomic<int> destroyed{0};

        EventStreamCreateDelegate delegate() { return EventStreamCreateDelegate(this, &make); }
        static TaviErrorCode make(void* context, EventStream*& stream, TaviEventSourceRecord&,
                                  std::vector<std::string> const&)
        {
            auto* factory = static_cast<Factory*>(context);
            stream = new CountedStream(factory->broadcaster, &factory->destroyed);
            return E_ok;
        }
    };

private:
    std::atomic<int>* destroyed_;
};

/// Two instances on the test router: "test.source", whose event add-on
/// publishes the source INST (fields PC uint, FLAG bool, NAME string),
/// emitted through `inst`, and "test.client", which receives callbacks. The
/// test itself calls as the router's caller 0 (`call` on any thread).
class EventBench
{
public:
    TaviTestRouter router;
    std::unique_ptr<TaviInstance> source =
        std::make_unique<TaviInstance>(&router, "test.source", TaviInstance::THROW_ON_ERROR);
    std::unique_ptr<TaviInstance> client =
        std::make_unique<TaviInstance>(&router, "test.client", TaviInstance::THROW_ON_ERROR);
    std::unique_ptr<TaviInstanceEvent> events = std::make_unique<TaviInstanceEvent>(source.get());
    TaviEventBroadcaster inst;
    EventRecorder received;

    EventBench()
    {
        TaviEventSourceRecord& record = events->addEventSource("INST");
        record.description = "Instructions.";
        record.addField("PC", "uint", 8, "Program counter.");
        record.addField("FLAG", "bool", 1, "");
        record.addField("NAME", "string", 0, "");
        record.createDelegate = TaviEventStream::makeCreateDelegate(&inst);
        received.listen(*client, "ec_INST");
    }
    ~EventBench()
    {
        // The add-on before the broadcaster it feeds and the instances it uses.
        events.reset();
    }

    uint64_t sourceId() const { return source->getInstId(); }
    uint64_t clientId() const { return client->getInstId(); }

    /// Calls `method` on `instId` with the members of `params` (JSON object
    /// members without braces) after instId.
    TaviTestReply call(uint64_t instId, std::string const& method, std::string const& params = std::string())
    {
        std::string text = R"({"jsonrpc":"2.0","method":")" + method + R"(","params":{"instId":)" +
                           std::to_string(instId) + (params.empty() ? "" : ",") + params + R"(},"id":)" +
                           std::to_string(++callId_) + "}";
        return router.callJson(text);
    }
    TaviTestReply call(std::string const& method, std::string const& params = std::string())
    {
        return call(sourceId(), method, params);
    }
    /// eventStream_create on the source for the client: the new esId, or
    /// all ones when the call failed.
    uint64_t createStream(std::string const& extra = std::string(), uint64_t evSrcId = 0)
    {
        TaviTestReply reply =
            call("eventStream_create", R"("evSrcId":)" + std::to_string(evSrcId) + R"(,"ecInstId":)" +
                                           std::to_string(clientId()) + (extra.empty() ? "" : ",") + extra);
        return reply.code == 0 ? std::stoull(reply.result) : ~0ull;
    }
    /// One INST event with PC = pc, emitted with the program counter `pc`
    /// when `withPc`.
    void emit(uint64_t pc, uint64_t time = 7, bool withPc = false)
    {
        static constexpr TaviU64JsonKey kPc("PC");
        static constexpr TaviU64JsonKey kFlag("FLAG");
        static constexpr TaviU64JsonKey kName("NAME");
        inst.beginEvent(time, withPc ? pc : ~0ull);
        inst.addFieldU64(kPc, pc);
        inst.addFieldBool(kFlag, (pc & 1) != 0);
        inst.addFieldString(kName, "n" + std::to_string(pc));
        inst.sendEvent();
    }

private:
    std::atomic<uint64_t> callId_{20};
};

}  // namespace q0lyn
}  // namespace tavi

#endif
