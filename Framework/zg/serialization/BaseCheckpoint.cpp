#include "Framework/zg/serialization/BaseCheckpoint.h"

#include "Framework/zg/interfaces/StreamInterface.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/serialization/JSONReader.h"
#include "Framework/zg/serialization/JSONSerialization.h"
#include "Framework/zg/serialization/JSONStreamWriter.h"
#include "Framework/zg/serialization/Messages.h"
#include "Framework/zg/support/TqPrintfHelper.h"

#include <exception>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace cp {

using zg::JSONValue;
namespace msg = zg::msg;

StreamError::StreamError(std::string stream, std::string message)
    : zg::JSONValue::SerializationException(std::move(message)), m_stream(std::move(stream))
{
}

StreamError::~StreamError() = default;

BaseCheckpoint::BaseCheckpoint(vexal::Plexon* owner) : m_owner(owner)
{
    if (CheckpointTraceFactory factory = checkpointTraceFactory())
        m_trace = factory(this);
}

BaseCheckpoint::~BaseCheckpoint() = default;

vexal::Plexon* BaseCheckpoint::ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision)
{
    return m_owner != nullptr ? m_owner->ObtainInterface(name, minRevision, actualRevision) : nullptr;
}

bool BaseCheckpoint::saveState(StreamInterface* streams)
{
    if (m_trace)
        m_trace->saveStart();
    bool result = run(streams, false);
    if (m_trace)
        m_trace->saveEnd();
    return result;
}

bool BaseCheckpoint::restoreState(StreamInterface* streams)
{
    if (m_trace)
        m_trace->restoreStart();
    bool result = run(streams, true);
    if (m_trace)
        m_trace->restoreEnd();
    return result;
}

void BaseCheckpoint::dropStreams()
{
    m_opening.clear();
    m_openStreams.clear();
    m_streams = nullptr;
    m_restoring = 0;
}

bool BaseCheckpoint::run(StreamInterface* streams, bool restoring)
{
    // Whatever leaves this function, the next save or restore finds no stream
    // of this one still open.
    struct Reset
    {
        BaseCheckpoint* self;
        ~Reset() { self->dropStreams(); }
    } reset{this};
    dropStreams();
    m_failure = Failure();
    m_restoring = restoring ? 1 : 0;
    m_streams = streams;

    bool result = true;
    try {
        serializeComponent(streams, restoring);
    } catch (std::exception const& e) {
        // A component's runtime error about its raw streams too: the walk
        // over the components goes on after it.
        noteFailure(e);
        result = false;
    } catch (...) {
        noteFailure(std::runtime_error(msg::kCpUnknownError));
        result = false;
    }
    if (!restoring) {
        for (auto& open : m_openStreams) {
            auto* writer = dynamic_cast<JSONSerialization<0>*>(open.second.get());
            if (writer == nullptr)
                continue;
            std::stringstream text;
            zg::JSONCheckpointWriter(false, true).write(text, writer->root());
            if (streams == nullptr || !streams->writeStream(open.first.c_str(), text))
                result = false;
        }
    }
    return result;
}

void BaseCheckpoint::noteFailure(std::exception const& error)
{
    reportMessage(tq::formatString(msg::kCpErrorPrefix, error.what()).c_str());
    m_failure.message = error.what();
    if (!m_opening.empty())
        m_failure.stream = m_opening;
    else if (auto const* stream = dynamic_cast<StreamError const*>(&error))
        m_failure.stream = stream->stream();
    else if (m_openStreams.size() == 1)
        m_failure.stream = m_openStreams.begin()->first;
}

void BaseCheckpoint::writeHeader(SerializationInterface& serializer, char const* name, std::string& component)
{
    uint32_t version[3] = {kVersion[0], kVersion[1], kVersion[2]};
    serializer.field("component", &component);
    serializer.start_array("version", nullptr);
    for (uint32_t& part : version)
        serializer.field(nullptr, &part);
    serializer.end_array("version");
    serializer.start_object("preconditions");
    onCheckpointDone(name, &serializer);
    serializer.end_object("preconditions");
}

SerializationInterface* BaseCheckpoint::openStream(char const* name)
{
    const std::string key = name != nullptr ? name : "";
    if (m_openStreams.count(key) != 0)
        throw JSONValue::SerializationException(tq::formatString(msg::kCpStreamAlreadyOpen, key.c_str()));
    std::string component = getDebugInterface();
    std::unique_ptr<SerializationInterface> serializer;
    m_opening = key;
    if (m_restoring != 0) {
        std::stringstream text;
        if (m_streams == nullptr || !m_streams->readStream(key.c_str(), text))
            throw JSONValue::SerializationException(msg::kCpFailedToReadStream);
        zg::JSONStreamReader reader(text);
        JSONValue document;
        if (!reader.parse(document, false))
            throw JSONValue::SerializationException(msg::kCpErrorParsingJson);
        JSONSerialization<2> comparer(std::move(document), this);
        writeHeader(comparer, key.c_str(), component);
        if (!comparer.isConsistent())
            throw JSONValue::SerializationException(msg::kCpPreconditionsFailed);
        serializer = std::make_unique<JSONSerialization<1>>(std::move(comparer.root()), this);
    } else {
        serializer = std::make_unique<JSONSerialization<0>>(this);
        writeHeader(*serializer, key.c_str(), component);
    }
    SerializationInterface* result = serializer.get();
    m_openStreams.emplace(key, std::move(serializer));
    m_opening.clear();
    return result;
}

void BaseCheckpoint::onCheckpointDone(char const*, SerializationInterface*) {}

std::string BaseCheckpoint::getDebugInterface()
{
    vexal::Plexon* plexon = ObtainInterface(vexal::VOKA::IFNAME(), 0, nullptr);
    if (plexon == nullptr)
        return std::string();
    vexal::VOKATargetInfo_t info;
    if (static_cast<vexal::VOKA*>(plexon)->VOKAGetTargetInfo(&info) != vexal::VOKA_STATUS_OK)
        return std::string();
    info.targetName[sizeof info.targetName - 1] = '\0';
    return info.targetName;
}

void BaseCheckpoint::reportMessage(char const* text)
{
    if (m_trace)
        m_trace->message(text);
}

}  // namespace cp
