/*
 * Turns the progress calls of a checkpoint into trace events. Construction asks the checkpoint for
 * its component trace and registers five sources there; without a checkpoint or such a trace the
 * object is still made but registers nothing. Each progress call then fires its own source, and
 * only while that source is active.
 */
#include "Framework/trace/sources/CheckpointTraceSources.h"

#include "Framework/trace/sources/ComponentTrace.h"
#include "Framework/trace/sources/EventSource.h"
#include "Framework/zg/interfaces/Messages.h"

namespace CheckpointTraceSources_cpp {

constexpr char const kComponentTraceName[] = "zg.ComponentTrace";
constexpr uint16_t kMessageMaxSize = 1024;

class CheckpointSources final : public cp::CheckpointTrace
{
public:
    explicit CheckpointSources(vexal::Plexon* checkpoint)
    {
        // The field is described before the source is registered, so whoever reaches the source
        // through the component trace finds its event layout in place.
        message_.addField(zg::msg::kCpTraceMessageField, zg::msg::kCpTraceMessageFieldDesc, RUVO::v1::kFieldString, 0,
                          kMessageMaxSize);
        vexal::Plexon* found =
            checkpoint != nullptr ? checkpoint->ObtainInterface(kComponentTraceName, 0, nullptr) : nullptr;
        // The cast relies on the name alone: whatever answers to it must be a zg::ComponentTrace.
        if (auto* trace = static_cast<zg::ComponentTrace*>(found)) {
            // The trace keeps these addresses, so the members must not move while they are
            // registered.
            for (zg::EventSourceBase* source :
                 {static_cast<zg::EventSourceBase*>(&saveStart_), static_cast<zg::EventSourceBase*>(&saveEnd_),
                  static_cast<zg::EventSourceBase*>(&restoreStart_), static_cast<zg::EventSourceBase*>(&restoreEnd_),
                  static_cast<zg::EventSourceBase*>(&message_)})
                trace->addTraceSource(source);
        }
    }

    void saveStart() override { fireIfActive(saveStart_); }
    void saveEnd() override { fireIfActive(saveEnd_); }
    void restoreStart() override { fireIfActive(restoreStart_); }
    void restoreEnd() override { fireIfActive(restoreEnd_); }
    void message(char const* text) override
    {
        if (message_.isActive())
            message_.fire(text);
    }

private:
    static void fireIfActive(zg::EventSource<>& source)
    {
        // An inactive source costs just this test and produces no event.
        if (source.isActive())
            source.fire();
    }

    // Made in table order, destroyed last first.
    zg::EventSource<> saveStart_{zg::msg::kCpTraceSaveStart, zg::msg::kCpTraceSaveStartDesc};
    zg::EventSource<> saveEnd_{zg::msg::kCpTraceSaveEnd, zg::msg::kCpTraceSaveEndDesc};
    zg::EventSource<> restoreStart_{zg::msg::kCpTraceRestoreStart, zg::msg::kCpTraceRestoreStartDesc};
    zg::EventSource<> restoreEnd_{zg::msg::kCpTraceRestoreEnd, zg::msg::kCpTraceRestoreEndDesc};
    zg::EventSource<char const*> message_{zg::msg::kCpTraceMessage, zg::msg::kCpTraceMessageDesc};
};

}  // namespace CheckpointTraceSources_cpp

namespace zg {

std::unique_ptr<cp::CheckpointTrace> makeCheckpointTraceSources(vexal::Plexon* checkpoint)
{
    return std::make_unique<CheckpointTraceSources_cpp::CheckpointSources>(checkpoint);
}

}  // namespace zg
