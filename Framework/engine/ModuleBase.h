#ifndef FRAMEWORK_ENGINE_MODULEBASE_H
#define FRAMEWORK_ENGINE_MODULEBASE_H

// The base of an exported subsystem's SystemC module: the module derives from
// sc_core::sc_module and from qor_kiv_base, and each of its four phase
// callbacks calls the base operation of the same name, which hands the phase
// to the simulation engine. The bases have no SystemC part of their own. All
// on the SystemC thread.

#include "Framework/zg/support/Export.h"

#include <memory>
#include <string>

namespace zg {
class ComponentFactory;
}

namespace qor {

class Kivhold;

class KELVANE_EXPORT qor_module_base
{
public:
    /// Copies the name.
    explicit qor_module_base(std::string const& name);
    qor_module_base(qor_module_base const&) = delete;
    qor_module_base& operator=(qor_module_base const&) = delete;

    /// The engine's end of elaboration (its init).
    void end_of_elaboration();
    /// The engine's end of the simulation.
    void end_of_simulation();

    char const* moduleName() const { return name_.get(); }

protected:
    ~qor_module_base();

private:
    std::unique_ptr<char[]> name_;
};

class KELVANE_EXPORT qor_kiv_base : public qor_module_base
{
public:
    /// Makes the exported subsystem, which takes over the factory and
    /// registers with the engine; an exception of the subsystem's
    /// construction passes on with nothing left behind.
    qor_kiv_base(std::string const& name, zg::ComponentFactory* factory);
    /// Deletes the exported subsystem.
    virtual ~qor_kiv_base();

    /// The engine connects the subsystem.
    void before_end_of_elaboration();
    /// The engine's initial reset of the subsystem.
    void start_of_simulation();

    Kivhold* kivhold() const { return kiv_.get(); }

private:
    std::unique_ptr<Kivhold> kiv_;
};

}  // namespace qor

#endif
