#include "debug/tavi/adapter/VOKATaviComponentAdapter.h"

// Placeholder bodies until the trace sources land.
void VOKATaviComponentAdapter::publishTraceSources() {}
tavi::q0lyn::TaviErrorCode VOKATaviComponentAdapter::createEventStream(tavi::q0lyn::EventStream*&,
                                                                       tavi::q0lyn::TaviEventSourceRecord&,
                                                                       std::vector<std::string> const&)
{
    return tavi::q0lyn::E_internal_error;
}
