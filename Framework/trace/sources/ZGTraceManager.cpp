#include "Framework/trace/sources/ZGTraceManager.h"

#include "Framework/trace/sources/Messages.h"
#include "Framework/zg/interfaces/PlexonRegistry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace ZGTraceManager_cpp {

constexpr char const kSystemTraceName[] = "SystemTraceInterface1";
constexpr uint32_t kSystemTraceRevision = 0;
constexpr char const kComponentTraceName[] = "ComponentTraceInterface1";
constexpr uint32_t kComponentTraceRevision = 2;
constexpr char const kModelTraceName[] = "ModelModelTraceInterface";

}  // namespace ZGTraceManager_cpp

namespace tmsg = zg::msg::trace;

ZGTraceManager::ZGTraceManager(std::map<std::string, vexal::Plexon*> const& components)
{
    vexal::Plexon* modelTrace = nullptr;
    for (auto const& component : components) {
        vexal::Plexon* plexon = component.second;
        if (plexon == nullptr)
            continue;
        auto* nested = static_cast<RUVO::v1::SystemTraceInterface*>(plexon->ObtainInterface(
            ZGTraceManager_cpp::kSystemTraceName, ZGTraceManager_cpp::kSystemTraceRevision, nullptr));
        if (nested == nullptr) {
            if (auto* trace = static_cast<RUVO::v1::ComponentTraceInterface*>(plexon->ObtainInterface(
                    ZGTraceManager_cpp::kComponentTraceName, ZGTraceManager_cpp::kComponentTraceRevision, nullptr)))
                add(component.first, trace);
            else if (modelTrace == nullptr)
                modelTrace = plexon->ObtainInterface(ZGTraceManager_cpp::kModelTraceName, 0, nullptr);
            continue;
        }
        uint32_t const count = nested->GetNumOfTraceComponents();
        for (uint32_t i = 0; i < count; ++i) {
            char const* inner = nested->GetComponentTracePath(i);
            std::string path = component.first;
            if (inner != nullptr && *inner != '\0')
                path.append(".").append(inner);
            add(path, nested->GetComponentTrace(i));
        }
    }
    std::sort(list_.begin(), list_.end(), [](auto const& left, auto const& right) { return left.first < right.first; });

    for (auto const& component : components) {
        if (component.second == nullptr || component.first.find('.') != std::string::npos)
            continue;
        auto* registry = static_cast<vexal::PlexonRegistryIF*>(
            component.second->ObtainInterface(vexal::PlexonRegistryIF::IFNAME(), 0, nullptr));
        if (registry == nullptr)
            continue;
        if (auto* hinted = dynamic_cast<vexal::PlexonRegistry*>(registry))
            hinted->SetRevisionErrorHint(tmsg::kSystemTraceRegistryHint);
        registry->RegisterInterface(ZGTraceManager_cpp::kSystemTraceName, ZGTraceManager_cpp::kSystemTraceRevision,
                                    this);
        if (modelTrace != nullptr)
            registry->RegisterInterface(ZGTraceManager_cpp::kModelTraceName, 0, modelTrace);
        registries_.push_back(registry);
    }
    if (!registries_.empty())
        forwardingRegistry_ = registries_.front();
}

ZGTraceManager::~ZGTraceManager()
{
    for (auto const& entry : list_) {
        auto* trace = entry.second;
        if (trace == nullptr || trace->ObtainInterface(ZGTraceManager_cpp::kComponentTraceName,
                                                       ZGTraceManager_cpp::kComponentTraceRevision, nullptr) == nullptr)
            continue;
        uint32_t const count = trace->GetNumOfTraceSources();
        for (uint32_t i = 0; i < count; ++i)
            if (RUVO::v1::TraceSource* source = trace->GetTraceSourceByIndex(i))
                source->UnregisterAll();
    }
    // A registry that still lists the manager would hand out a dead object;
    // an entry someone else has replaced it with stays.
    for (vexal::PlexonRegistryIF* registry : registries_)
        if (registry->ObtainInterface(ZGTraceManager_cpp::kSystemTraceName, 0, nullptr) == this)
            registry->UnregisterInterface(ZGTraceManager_cpp::kSystemTraceName);
}

void ZGTraceManager::add(std::string const& path, RUVO::v1::ComponentTraceInterface* trace)
{
    byPath_[path] = trace;
    list_.emplace_back(path, trace);
}

vexal::Plexon* ZGTraceManager::ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision)
{
    if (forwardingRegistry_ != nullptr)
        return forwardingRegistry_->ObtainInterface(name, minRevision, actualRevision);
    if (name == nullptr)
        return nullptr;
    bool const isSystemTrace = std::strcmp(name, ZGTraceManager_cpp::kSystemTraceName) == 0;
    if (isSystemTrace && minRevision > ZGTraceManager_cpp::kSystemTraceRevision) {
        std::fprintf(stderr, tmsg::kSystemTraceRevisionTooNew, minRevision, name,
                     ZGTraceManager_cpp::kSystemTraceRevision);
        return nullptr;
    }
    if (isSystemTrace || (std::strcmp(name, vexal::Plexon::IFNAME()) == 0 && minRevision == 0)) {
        if (actualRevision != nullptr)
            *actualRevision = 0;
        return this;
    }
    return nullptr;
}

uint32_t ZGTraceManager::GetNumOfTraceComponents()
{
    return static_cast<uint32_t>(list_.size());
}

char const* ZGTraceManager::GetComponentTracePath(uint32_t index)
{
    return index < list_.size() ? list_[index].first.c_str() : nullptr;
}

RUVO::v1::ComponentTraceInterface* ZGTraceManager::GetComponentTraceByPath(char const* path)
{
    if (path == nullptr)
        return nullptr;
    auto found = byPath_.find(path);
    return found != byPath_.end() ? found->second : nullptr;
}

RUVO::v1::ComponentTraceInterface* ZGTraceManager::GetComponentTrace(uint32_t index)
{
    return index < list_.size() ? list_[index].second : nullptr;
}
