#include "debug/voka_server/VOKAConnServer.h"

#include "Framework/zg/support/VLMEnvironmentVariables.h"
#include "debug/voka_server/MessageBuffer.h"
#include "debug/voka_server/Messages.h"
#include "debug/voka_server/QEDIRegistry.h"
#include "debug/voka_server/ServerDescription.h"
#include "debug/voka_server/VOKAHostInterface.h"
#include "debug/voka_server/VOKAServerFactories.h"
#include "debug/voka_server/VOKAWire.h"

#include <cstdio>
#include <cstdlib>

namespace vexal {

namespace VOKAConnServer_cpp {

enum Request : uint32_t
{
    kShortTargets = 1,
    kFullTargets = 2,
    kHeartbeat = 3,
    kPort = 4,
    kShutdown = 5,
    kTargetsAtLimit = 6,
    kWideTargets = 8,
    kFeatures = 9,
    kFactories = 11,
};

constexpr uint32_t kNarrowLimit = 64;
constexpr uint32_t kWideLimit = 1024;

char const* requestName(uint32_t id)
{
    switch (id) {
    case kShortTargets:
    case kFullTargets:
    case kPort:
    case kTargetsAtLimit:
        return msg::kGetTargets;
    case kHeartbeat:
        return msg::kHeartbeat;
    case kShutdown:
        return msg::kShutdownRequest;
    case kFeatures:
        return msg::kGetFeatures;
    case kFactories:
        return msg::kGetFactories;
    default:
        return nullptr;
    }
}

void writeDescription(WireWriter& out, ServerDescription const& d)
{
    out.u32(static_cast<uint32_t>(std::strtoul(d.processId().c_str(), nullptr, 10)));
    out.zText(d.hostName().c_str());
    out.zText(d.workingDirectory().c_str());
    out.zText(d.userName().c_str());
    out.zText(d.startTime().c_str());
    out.zText(d.programName().c_str());
    out.u32(static_cast<uint32_t>(d.targets().size()));
}

/// An instance name longer than the limit allows: its first 10 characters,
/// "..." and its last limit - 14 (limit - 1 in all).
std::string shortened(char const* name, uint32_t limit)
{
    std::string text(name);
    if (text.size() <= limit - 1)
        return text;
    return text.substr(0, 10) + "..." + text.substr(text.size() - (limit - 14));
}

void fullEntry(WireWriter& out, uint32_t port, VOKATargetInfo_t const& info, uint32_t limit)
{
    out.u32(port);
    out.limitedText(info.targetName, limit);
    out.limitedText(shortened(info.instanceName, limit).c_str(), limit);
    out.limitedText(info.version, kWideLimit);
    out.limitedText(info.description, kWideLimit);
    out.limitedText(info.componentType, limit);
    out.u32(info.numberOfParameters);
    out.u8(info.executesSoftware);
    out.u32(info.isHardwareModel);
    out.limitedText(info.systemName, limit);
    out.sizedText(info.systemDescription);
}

}  // namespace VOKAConnServer_cpp

VOKAConnServer::VOKAConnServer(ServerDescription* description, QEDIRegistry* registry)
    : description_(description), registry_(registry)
{
    std::string level;
    if (VLMEnvironmentVariables::get_env_if_present("QEDICONNSERVER_DEBUG", level, true)) {
        debugLevel_ = static_cast<int>(std::strtol(level.c_str(), nullptr, 10));
        std::printf(msg::kConnServerDebug, debugLevel_);
    }
}

WireBytes VOKAConnServer::handleConnectionRequest(IChannel* /*channel*/, uint8_t const* message, uint32_t size)
{
    return handleRequest(message, size);
}

WireBytes VOKAConnServer::handleRequest(uint8_t const* message, uint32_t size)
{
    using namespace VOKAConnServer_cpp;
    WireBytes reply;
    if (size < 8)
        return reply;
    uint32_t const id = readLE32(message + 4);
    char const* name = requestName(id);
    if (debugLevel_ != 0) {
        if (name != nullptr)
            std::printf(msg::kConnRequestDebug, name);
        else
            std::printf(msg::kConnInvalidRequest, static_cast<int>(id));
    }
    WireWriter out(reply, 0x20000);
    out.u32(0);
    if (name == nullptr) {
        out.u32(id);
        out.u32(VOKA_STATUS_UnknownCommand);
        return reply;
    }
    VOKAHostInterface* host = registry_ != nullptr ? registry_->getHostInterface() : nullptr;
    auto const targetInfo = [host](TargetEntry const& entry) {
        VOKATargetInfo_t info;
        if (host != nullptr) {
            host->getTargetInfo(entry, &info);
        } else {
            copyVOKAText(info.targetName, entry.targetName.c_str());
            copyVOKAText(info.instanceName, entry.instanceName.c_str());
        }
        return info;
    };
    uint32_t const listening = registry_ != nullptr ? registry_->listeningPort() : 0;
    switch (id) {
    case kShortTargets:
        out.u32(kShortTargets);
        writeDescription(out, *description_);
        for (TargetEntry const& entry : description_->targets()) {
            out.zText(entry.instanceName.c_str());
            out.zText(entry.targetName.c_str());
            out.u32(static_cast<uint32_t>(std::strtoul(entry.port.c_str(), nullptr, 10)));
        }
        out.u32(0);
        break;
    case kFullTargets:
        out.u32(kFullTargets);
        writeDescription(out, *description_);
        for (TargetEntry const& entry : description_->targets())
            fullEntry(out, static_cast<uint32_t>(std::strtoul(entry.port.c_str(), nullptr, 10)), targetInfo(entry),
                      kNarrowLimit);
        out.u32(0);
        break;
    case kHeartbeat:
        out.u32(id);
        out.u32(0);
        break;
    case kPort:
        out.u32(kPort);
        writeDescription(out, *description_);
        out.u32(listening);
        out.u32(0);
        break;
    case kShutdown:
        out.u32(id);
        out.u32(0);
        if (host != nullptr)
            host->shutdown(false);
        break;
    case kTargetsAtLimit: {
        if (size < 12)
            return WireBytes();
        bool const wide = readLE32(message + 8) == 0;
        uint32_t const limit = wide ? kWideLimit : kNarrowLimit;
        out.u32(wide ? kWideTargets : kTargetsAtLimit);
        writeDescription(out, *description_);
        for (TargetEntry const& entry : description_->targets())
            fullEntry(out, listening, targetInfo(entry), limit);
        out.u32(0);
        break;
    }
    case kFeatures:
        out.u32(id);
        out.sizedText(registry_ != nullptr && registry_->getBroker() != nullptr ? msg::kFactoryFeature : "");
        break;
    case kFactories: {
        out.u32(id);
        std::vector<VOKASimulationFactory*> const factories =
            listSimulationFactories(registry_ != nullptr ? registry_->getBroker() : nullptr);
        for (size_t i = 0; i < factories.size(); ++i) {
            out.u64(i + 1);
            out.sizedText(factories[i]->GetName());
            out.sizedText(factories[i]->GetDescription());
        }
        out.u64(0);
        break;
    }
    default:
        break;
    }
    return reply;
}

}  // namespace vexal
