#include "stand-ins/zentra/RecordedEvents.h"

#include "Framework/zg/objects/ComponentBase.h"
#include "stand-ins/zentra/EventScript.h"
#include "stand-ins/zentra/FileBytes.h"
#include "stand-ins/zentra/Messages.h"
#include "stand-ins/zentra/ZentraModel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zentra_standin {

namespace {

struct State
{
    bool enabled = false;
    std::vector<ZentraModel*> models;
    std::unique_ptr<EventScript> script;
};

State& state()
{
    // Never freed: models may go during the process's exit.
    static State* const made = new State;
    return *made;
}

// `name` (the model's local name, maybe followed by more) with the model's
// local name replaced by its path from the root.
std::string fromRoot(std::string const& name, std::string const& local, std::string const& root)
{
    return name.compare(0, local.size(), local) == 0 ? root + name.substr(local.size()) : name;
}

// The cores and traced components of the live models, by their paths from
// the platform's root.
class LiveTargets final : public ScriptTargets
{
public:
    explicit LiveTargets(std::vector<ZentraModel*> const& models)
    {
        for (ZentraModel* model : models) {
            std::string const& local = model->getName();
            std::string const root = zg::pathFromRoot(*model);
            for (std::unique_ptr<ZentraCore> const& core : model->cores()) {
                coreIndex_[fromRoot(core->getInstanceName(), local, root)] = static_cast<int>(cores_.size());
                cores_.push_back(core.get());
            }
            std::map<std::string, ComponentSources const*> components;
            model->listTracedComponents(&components);
            for (auto const& [name, sources] : components)
                components_[fromRoot(name, local, root)] = sources;
        }
    }
    int coreIndex(std::string const& path) override
    {
        auto const found = coreIndex_.find(path);
        return found != coreIndex_.end() ? found->second : -1;
    }
    ComponentSources const* component(std::string const& path) override
    {
        auto const found = components_.find(path);
        return found != components_.end() ? found->second : nullptr;
    }
    std::vector<ZentraCore*> const& cores() const { return cores_; }

private:
    std::map<std::string, int> coreIndex_;
    std::vector<ZentraCore*> cores_;
    std::map<std::string, ComponentSources const*> components_;
};

}  // namespace

bool RecordedEvents::pending_ = false;

void RecordedEvents::enable()
{
    state().enabled = true;
    pending_ = !state().models.empty() && !state().script;
}

void RecordedEvents::modelAdded(ZentraModel* model)
{
    State& now = state();
    now.models.push_back(model);
    pending_ = now.enabled && !now.script;
}

void RecordedEvents::modelRemoved(ZentraModel* model)
{
    State& now = state();
    now.models.erase(std::remove(now.models.begin(), now.models.end(), model), now.models.end());
    if (!now.script)
        return;
    for (ZentraModel* other : now.models) {
        for (std::unique_ptr<ZentraCore> const& core : other->cores())
            core->setScriptedEvents({});
    }
    now.script.reset();
    // Read again only by the next platform.
    pending_ = false;
}

void RecordedEvents::load()
{
    namespace msg = zentra_msg;
    pending_ = false;
    State& now = state();
    now.script = std::make_unique<EventScript>();
    char const* const name = std::getenv(msg::kEventsVariable);
    if (name == nullptr || *name == '\0')
        return;
    std::string text;
    if (!readFileBytes(name, &text)) {
        std::fprintf(stderr, msg::kEventsUnreadable, name);
        return;
    }
    LiveTargets targets(now.models);
    std::string error;
    if (!EventScript::parse(text, targets, now.script.get(), &error)) {
        std::fprintf(stderr, "%s%s\n", msg::kEventsRefused, error.c_str());
        return;
    }
    std::vector<std::vector<ScriptEvent const*>> perCore(targets.cores().size());
    for (ScriptEvent const& event : now.script->events())
        perCore[event.core].push_back(&event);
    for (std::size_t core = 0; core < perCore.size(); ++core)
        targets.cores()[core]->setScriptedEvents(std::move(perCore[core]));
}

}  // namespace zentra_standin
