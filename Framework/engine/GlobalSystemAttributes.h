#ifndef FRAMEWORK_ENGINE_GLOBALSYSTEMATTRIBUTES_H
#define FRAMEWORK_ENGINE_GLOBALSYSTEMATTRIBUTES_H

#include <string>
#include <utility>
#include <vector>

/// Which parameters of the simulation are offered to hosts and debuggers: an
/// ordered list of glob patterns over whole parameter names, each marked shown
/// or hidden; the last pattern that matches a name decides, and a name no
/// pattern matches is shown. One object per process, a platform's subclass;
/// the newest one constructed is the process-wide instance until it goes.
///
/// Entries change only while the simulation is set up, on one thread;
/// isParameterShown takes no lock.
class GlobalSystemAttributes
{
public:
    GlobalSystemAttributes();
    virtual ~GlobalSystemAttributes();
    GlobalSystemAttributes(GlobalSystemAttributes const&) = delete;
    GlobalSystemAttributes& operator=(GlobalSystemAttributes const&) = delete;

    /// The platform adds its patterns here; called by CreateVOKABroker before
    /// the broker exists.
    virtual void configure() = 0;
    /// An empty pattern is ignored.
    virtual void hideParameters(std::string const& pattern);
    virtual void showParameters(std::string const& pattern);
    /// False for an empty name. A malformed pattern reached by the name
    /// throws the glob matcher's std::runtime_error.
    virtual bool isParameterShown(std::string const& name);

    /// The process-wide instance, or null.
    static GlobalSystemAttributes* getInstance();

private:
    std::vector<std::pair<std::string, bool>> entries_;
};

/// The platform's attributes: it adds no pattern, so every parameter is shown.
class Meridan_GlobalSystemAttributes : public GlobalSystemAttributes
{
public:
    void configure() override;
};

#endif
