#ifndef FRAMEWORK_COMPONENTS_TRACESOURCE_H
#define FRAMEWORK_COMPONENTS_TRACESOURCE_H

#include "Framework/components/TraceSourceDetails.h"
#include "Framework/trace/sources/EventSource.h"
#include "Framework/trace/sources/EventValue.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace trace_source_details {

/// Where trace-source objects made with new live: the global heap.
struct default_allocator
{
    static void* allocate(std::size_t size) { return ::operator new(size); }
    static void deallocate(void* object, std::size_t) noexcept { ::operator delete(object); }
};

/// A text value of at most N characters: longer texts are cut to their
/// first N, in records and in bypass output alike. Holds only the pointer,
/// so that passing it costs nothing while the source is silent; the cut is
/// made when the event is emitted. The text must live during the emit.
template <std::size_t N>
struct fixed_text
{
    // Implicit, so that sources are fired with plain texts.
    fixed_text(char const* value) : text(value) {}

    /// `text`, or its first N characters copied into `buffer`.
    char const* cut(char (&buffer)[N + 1]) const
    {
        if (text == nullptr)
            return "";
        std::size_t const length = strnlen(text, N + 1);
        if (length <= N)
            return text;
        std::memcpy(buffer, text, N);
        buffer[N] = '\0';
        return buffer;
    }

    char const* text;
};

}  // namespace trace_source_details

namespace zg {

template <std::size_t N>
struct EventValue<trace_source_details::fixed_text<N>>
{
    static void write(EventSourceBase& source, trace_source_details::fixed_text<N> value)
    {
        char buffer[N + 1];
        source.addStringField(value.cut(buffer));
    }
    static void bypass(BypassTraceConsumer& consumer, void* record, uint32_t field,
                       trace_source_details::fixed_text<N> value)
    {
        char buffer[N + 1];
        consumer.writeString(record, field, value.cut(buffer));
    }
};

}  // namespace zg

template <class F, class A = trace_source_details::default_allocator>
class trace_source_t;

/// The typed trace source of a hand-written component over the event
/// signature void(T...): fire(T...) emits one event with one value per
/// field, in field order. Each concrete source class implements
/// declareSource, which sets the name and description while they are still
/// empty and declares the fields with addField (the kit's form, with a
/// zg::TraceFieldInfo, or the source's own); the owner calls it, then adds
/// the source to its component trace.
///
/// Built with an empty name and description. The trace-source part is
/// destroyed before the kit part, which owns the value names the source
/// points at. Objects made with new live in memory of A.
template <class... T, class A>
class trace_source_t<void(T...), A> : public trace_source_details::base, public zg::EventSource<T...>
{
public:
    trace_source_t() : trace_source_details::base(), zg::EventSource<T...>("", "") {}
    ~trace_source_t() override = default;

    using trace_source_details::base::addField;
    using zg::EventSourceBase::addField;

    static void* operator new(std::size_t size) { return A::allocate(size); }
    static void operator delete(void* object, std::size_t size) noexcept { A::deallocate(object, size); }
};

#endif
