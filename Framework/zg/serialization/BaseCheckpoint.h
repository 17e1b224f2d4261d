#ifndef FRAMEWORK_ZG_SERIALIZATION_BASECHECKPOINT_H
#define FRAMEWORK_ZG_SERIALIZATION_BASECHECKPOINT_H

#include "Framework/zg/interfaces/CheckpointInterface.h"
#include "Framework/zg/interfaces/CheckpointTrace.h"
#include "Framework/zg/interfaces/SerializationInterface.h"
#include "Framework/zg/serialization/JSONValue.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace cp {

class StreamInterface;

/// What a component's serializeComponent throws about one of its own raw
/// streams (the stream's name travels with the text); a serialization error
/// like any other.
class StreamError : public zg::JSONValue::SerializationException
{
public:
    StreamError(std::string stream, std::string message);
    ~StreamError() override;
    std::string const& stream() const { return m_stream; }

private:
    std::string m_stream;
};

/// Base of every component's checkpoint class.
///
/// A derived class implements `serializeComponent`: it opens its JSON streams
/// by name with `openStream` (the system's components use "root") and moves
/// each field through the returned serializer with the same calls in both
/// directions. Each JSON stream is one object with the header members
/// component (`getDebugInterface`), version [11, 23, 25] and preconditions
/// (`onCheckpointDone`); a restore first checks the header against the
/// component and fails with "Checkpointing preconditions do not hold true".
///
/// An exception out of serializeComponent, of whatever type, ends the save or
/// restore with false and a message "Error: ..." (lastFailure() keeps it with
/// the stream it concerns); streams opened before the error are still
/// written when saving. Nothing leaves saveState or restoreState, so that
/// whoever walks the components goes on to the next.
///
/// Lives as long as its component; used by the simulation thread only.
class BaseCheckpoint : public CheckpointInterface, public SerializationInterface::Callback
{
public:
    /// The version triple written into and expected in every JSON stream.
    static constexpr uint32_t kVersion[3] = {11, 23, 25};

    /// `owner` answers interface queries for the component (not owned).
    explicit BaseCheckpoint(vexal::Plexon* owner);
    ~BaseCheckpoint() override;
    BaseCheckpoint(BaseCheckpoint const&) = delete;
    BaseCheckpoint& operator=(BaseCheckpoint const&) = delete;

    /// Forwarded to the owner.
    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override;
    bool saveState(StreamInterface* streams) override;
    bool restoreState(StreamInterface* streams) override;
    /// Moves the component's state; `restoring` tells the direction.
    virtual void serializeComponent(StreamInterface* streams, bool restoring) = 0;
    /// Called while the preconditions object of stream `name` is open: a
    /// derived class may write the values a restore requires to be unchanged.
    virtual void onCheckpointDone(char const* name, SerializationInterface* serializer);
    /// The component type written as the member component: the target name
    /// of the owner's "vexal.VOKA2" interface, or empty without one.
    virtual std::string getDebugInterface();

    /// Why the last save or restore failed: the stream it concerns (the one
    /// being opened, the one a StreamError names, or the only JSON stream
    /// open; else empty) and the exception's text. Empty text when it did
    /// not fail, or failed only in writing a stream (the stream interface
    /// knows why).
    struct Failure
    {
        std::string stream;
        std::string message;
    };
    Failure const& lastFailure() const { return m_failure; }

    /// Emits the text as a CHECKPOINT_MESSAGE event.
    void reportMessage(char const* text) override;

    /// Opens the JSON stream `name`; only inside `serializeComponent`. The
    /// serializer stays owned by this object until the save or restore ends.
    SerializationInterface* openStream(char const* name);

protected:
    /// Nonzero while restoring.
    uint32_t m_restoring = 0;
    /// The stream interface of the save or restore in progress, else null.
    StreamInterface* m_streams = nullptr;

private:
    bool run(StreamInterface* streams, bool restoring);
    void noteFailure(std::exception const& error);
    void writeHeader(SerializationInterface& serializer, char const* name, std::string& component);
    void dropStreams();

    vexal::Plexon* m_owner;
    std::map<std::string, std::unique_ptr<SerializationInterface>> m_openStreams;
    /// The stream openStream is opening, else empty.
    std::string m_opening;
    Failure m_failure;
    std::unique_ptr<CheckpointTrace> m_trace;
};

}  // namespace cp

#endif
