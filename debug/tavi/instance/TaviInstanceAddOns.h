#ifndef DEBUG_TAVI_INSTANCE_TAVIINSTANCEADDONS_H
#define DEBUG_TAVI_INSTANCE_TAVIINSTANCEADDONS_H

namespace tavi {
namespace q0lyn {

class TaviInstance;

/// The add-on set of one instance, owned by it.
class TaviInstanceAddOns
{
public:
    explicit TaviInstanceAddOns(TaviInstance* instance);
    ~TaviInstanceAddOns();

private:
    TaviInstance* instance_;
};

}  // namespace q0lyn
}  // namespace tavi

#endif
