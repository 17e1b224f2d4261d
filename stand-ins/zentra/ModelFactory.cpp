#include "stand-ins/zentra/ModelFactory.h"

#include "stand-ins/zentra/Messages.h"
#include "stand-ins/zentra/ZentraModel.h"

#include <cstdio>
#include <exception>

namespace zentra_standin {

namespace {

enum class Announcement
{
    Off,
    Due,
    Made
};

Announcement announcement = Announcement::Off;

}  // namespace

void announceStandIn()
{
    if (announcement == Announcement::Off)
        announcement = Announcement::Due;
}

std::uint32_t ModelFactory::getNumberOfTargetInfos()
{
    return static_cast<std::uint32_t>(ModelTargetInfo::of(model_).entries().size());
}

zg::TargetInfoEntry const* ModelFactory::getTargetInfo(std::uint32_t index)
{
    std::vector<zg::TargetInfoEntry> const& entries = ModelTargetInfo::of(model_).entries();
    return index < entries.size() ? &entries[index] : nullptr;
}

int ModelFactory::instantiate(zg::ComponentBase** result, std::string const& instanceName,
                              zg::SimulationContext* context, zg::Params const& params, std::string* error)
{
    // No exception crosses into the platform: it gets the text instead.
    try {
        *result = new ZentraModel(instanceName, context, params, model_);
        if (model_.cores != 0 && announcement == Announcement::Due) {
            announcement = Announcement::Made;
            std::fputs(zentra_msg::kStandIn, stderr);
        }
        return 0;
    } catch (std::exception const& e) {
        *error = e.what();
        return 1;
    }
}

int makeModelFactory(char const* modelName, zentra::CpuFactory** factory, std::string* error)
{
    ModelDescription const* const model = findModel(modelName);
    if (model == nullptr) {
        char text[256];
        std::snprintf(text, sizeof text, zentra_msg::kUnknownModel, modelName != nullptr ? modelName : "");
        *error = text;
        return 1;
    }
    *factory = new ModelFactory(*model);
    return 0;
}

}  // namespace zentra_standin
