#ifndef FRAMEWORK_TRACE_SOURCES_ZGEVENTCLASS_H
#define FRAMEWORK_TRACE_SOURCES_ZGEVENTCLASS_H

#include "Framework/trace/sources/RuvoTrace.h"
#include "Framework/trace/sources/WalkSafeVector.h"

#include <cstdint>

namespace zg {

class EventSourceBase;
class ZGEventFieldType;

/// The records of one field selection of a source, and the callbacks that
/// receive them. Owned by its source; lives until the source dies. The layout
/// is computed once, at creation, from the fields the source has then.
class ZGEventClass final : public RUVO::v1::EventClass
{
public:
    static constexpr uint32_t kMaxFields = 32;

    /// `mask` holds bits of existing fields only (the source masks it).
    ZGEventClass(EventSourceBase* source, uint16_t id, uint32_t mask);
    ZGEventClass(ZGEventClass const&) = delete;
    ZGEventClass& operator=(ZGEventClass const&) = delete;
    /// Returns the id to the process-wide ids.
    ~ZGEventClass() override;

    uint16_t GetId() override { return id_; }
    RUVO::v1::TraceSource* GetSource() override;
    uint32_t GetMask() override { return mask_; }
    uint32_t GetRecordSize() override { return recordSize_; }
    uint32_t GetNumFields() override { return numFields_; }
    RUVO::v1::EventFieldType* GetFieldType(uint32_t index) override;
    int32_t GetValueIndex(char const* name) override;
    int64_t GetValueOffset(uint32_t index) override;
    vexal::VOKAReturn_t RegisterCallback(RUVO::v1::EventCallback callback, void* userData) override;
    vexal::VOKAReturn_t UnregisterCallback(RUVO::v1::EventCallback callback, void* userData) override;
    vexal::VOKAReturn_t DumpState(RUVO::v1::EventCallback callback, void* userData) override;

    uint16_t id() const { return id_; }
    uint32_t mask() const { return mask_; }
    /// Whether bit `field` of the mask is set (fields from 32 on never are).
    bool selects(uint32_t field) const { return field < kMaxFields && ((mask_ >> field) & 1U) != 0; }
    /// The offset in the record of the value of source field `field` (after
    /// the 2-byte length of a variable-size field); -1 when the class does
    /// not select the field.
    int64_t recordOffsetOf(uint32_t field) const
    {
        if (!selects(field))
            return -1;
        return offsets_[__builtin_popcount(mask_ & ((1U << field) - 1U))];
    }
    /// Callbacks registered and not removed.
    bool hasCallbacks() const { return callbacks_.liveCount() != 0; }

    /// Calls every callback with `record`, in registration order; callbacks
    /// may (un)register on this or other classes meanwhile.
    void dispatch(void const* record)
    {
        callbacks_.walk([this, record](Callback const& entry) { entry.function(entry.userData, this, record); });
    }
    /// Drops every callback without re-evaluating the source's enabled state.
    void unregisterAll() { callbacks_.clear(); }

    /// The class's only callback, when it has exactly one and no removed
    /// entry waits to be dropped; false otherwise.
    bool soleCallback(RUVO::v1::EventCallback* function, void** userData) const
    {
        if (callbacks_.size() != 1 || callbacks_.liveCount() != 1)
            return false;
        *function = callbacks_[0].function;
        *userData = callbacks_[0].userData;
        return true;
    }

    // dispatch() in pieces, for a source that calls the first callback
    // itself: holdCallbacks(), the call, then either releaseCallbacks() when
    // the callbacks are still that one alone, or finishDispatch().

    void holdCallbacks() { callbacks_.hold(); }
    void releaseCallbacks() { callbacks_.releaseNothingRemoved(); }
    /// Calls the callbacks from the second on (those registered during the
    /// first call), as dispatch does, and ends the hold.
    void finishDispatch(void const* record)
    {
        callbacks_.visitFrom(1,
                             [this, record](Callback const& entry) { entry.function(entry.userData, this, record); });
        callbacks_.release();
    }

private:
    struct Callback
    {
        RUVO::v1::EventCallback function;
        void* userData;
        bool operator==(Callback const& other) const
        {
            return function == other.function && userData == other.userData;
        }
    };

    EventSourceBase* source_;
    uint32_t mask_;
    uint16_t id_;
    uint32_t numFields_ = 0;
    uint32_t recordSize_ = 2;
    ZGEventFieldType* fieldTypes_[kMaxFields] = {};
    int64_t offsets_[kMaxFields] = {};
    WalkSafeVector<Callback> callbacks_;
};

}  // namespace zg

#endif
