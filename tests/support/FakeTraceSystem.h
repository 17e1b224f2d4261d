/*
 * Builds a tree in which a system owns components, a component owns sources, and a source owns the
 * event classes it creates. A test adds sources by path, hands the system to a consumer, and the
 * consumer walks down by index, creates event classes and registers callbacks on them. Firing a
 * source then passes the record synchronously through its classes to those callbacks. Objects are
 * held by unique_ptr, so pointers and references given out survive growth of the vectors and last
 * as long as the owner.
 */
#ifndef TESTS_SUPPORT_FAKETRACESYSTEM_H
#define TESTS_SUPPORT_FAKETRACESYSTEM_H

// A simulation's trace sources made from tables, for trace consumers tested
// without components: a system answering "SystemTraceInterface1", components
// answering "ComponentTraceInterface1", and sources whose event classes keep
// their callbacks so that the test fires records by hand.

#include "Framework/trace/sources/RuvoTrace.h"

#include "tests/support/FakeEventClass.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zg_test {

/// An event class that keeps its callbacks so that the test can fire records.
class RecordingEventClass : public zg_test::FakeEventClass
{
public:
    explicit RecordingEventClass(std::vector<FieldRow> rows) : FakeEventClass(std::move(rows)) {}
    vexal::VOKAReturn_t RegisterCallback(RUVO::v1::EventCallback callback, void* userData) override
    {
        // A refused registration stores nothing, so callbacks still lists just the accepted ones.
        if (refuseRegistration)
            return vexal::VOKA_STATUS_GeneralError;
        // Duplicates are kept: the same pair registered twice is called twice per record and needs
        // two calls to UnregisterCallback.
        callbacks.push_back({callback, userData});
        return vexal::VOKA_STATUS_OK;
    }
    vexal::VOKAReturn_t UnregisterCallback(RUVO::v1::EventCallback callback, void* userData) override
    {
        // Both the function and its user data must match, so consumers sharing one function can be
        // removed separately. One entry goes per call, and an unknown pair yields IllegalArgument.
        for (auto it = callbacks.begin(); it != callbacks.end(); ++it)
            if (it->callback == callback && it->userData == userData) {
                callbacks.erase(it);
                return vexal::VOKA_STATUS_OK;
            }
        return vexal::VOKA_STATUS_IllegalArgument;
    }
    // Unlike the base class, which reports success, this fails without calling the callback, so a
    // consumer sees a source that cannot dump its state.
    vexal::VOKAReturn_t DumpState(RUVO::v1::EventCallback, void*) override { return vexal::VOKA_STATUS_GeneralError; }

    void fire(void const* record)
    {
        // Walks by index and rereads the size each round, so a callback that registers another may
        // grow the vector; the new entry then receives this same record. The record pointer is
        // passed on as is, and its bytes must match the offsets in the field rows.
        for (std::size_t i = 0; i < callbacks.size(); ++i)
            callbacks[i].callback(callbacks[i].userData, this, record);
    }

    struct Callback
    {
        RUVO::v1::EventCallback callback;
        void* userData;
    };
    std::vector<Callback> callbacks;
    bool refuseRegistration = false;
};

// Keeps its field table and gives each event class a copy, so classes made from one source share a
// layout but hold separate callback lists.
class TestSource : public RUVO::v1::TraceSource
{
public:
    TestSource(std::string name, std::string description, std::vector<FieldRow> fields)
        : name_(std::move(name)), description_(std::move(description)), fields_(std::move(fields))
    {
    }
    int32_t GetId() override { return 0; }
    char const* GetName() override { return name_.c_str(); }
    char const* GetDescription() override { return description_.c_str(); }
    uint32_t GetNumFields() override { return static_cast<uint32_t>(fields_.size()); }
    // Lookups on the source give null although GetNumFields reports the table's size; field types
    // are reached through a created event class.
    RUVO::v1::EventFieldType* GetField(char const*) override { return nullptr; }
    RUVO::v1::EventFieldType* GetFieldByIndex(uint32_t) override { return nullptr; }
    RUVO::v1::EventClass* CreateEventClass(uint32_t) override
    {
        classes.push_back(std::make_unique<RecordingEventClass>(fields_));
        // The flag is copied at creation, so set it on the source before the consumer asks for a
        // class. Changing it later affects new classes, not existing ones.
        classes.back()->refuseRegistration = refuseRegistration;
        return classes.back().get();
    }
    vexal::VOKAReturn_t AddEnableHolder(uint32_t*) override { return vexal::VOKA_STATUS_OK; }
    vexal::VOKAReturn_t AddSecondaryEnableHolder(uint64_t*) override { return vexal::VOKA_STATUS_OK; }
    vexal::VOKAReturn_t RemoveEnableHolder(uint32_t*) override { return vexal::VOKA_STATUS_OK; }
    vexal::VOKAReturn_t RemoveSecondaryEnableHolder(uint64_t*) override { return vexal::VOKA_STATUS_OK; }

    // Reaches every class created so far, in creation order. With two classes holding one callback
    // each, one call delivers the record twice; with no classes it does nothing.
    void fire(void const* record)
    {
        for (auto& c : classes)
            c->fire(record);
    }
    // Totals the registrations over all classes, so a test can check that a consumer removed what
    // it registered: the count returns to 0 even though the classes themselves remain.
    std::size_t callbackCount() const
    {
        std::size_t count = 0;
        for (auto const& c : classes)
            count += c->callbacks.size();
        return count;
    }

    std::vector<std::unique_ptr<RecordingEventClass>> classes;
    bool refuseRegistration = false;

private:
    std::string name_;
    std::string description_;
    std::vector<FieldRow> fields_;
};

class TestComponent : public RUVO::v1::ComponentTraceInterface
{
public:
    vexal::Plexon* ObtainInterface(char const* name, uint32_t, uint32_t*) override
    {
        // The name must match exactly; the requested revision plays no part in the answer.
        return std::strcmp(name, "ComponentTraceInterface1") == 0 ? this : nullptr;
    }
    uint32_t GetNumOfTraceSources() override { return static_cast<uint32_t>(sources.size()); }
    RUVO::v1::TraceSource* GetTraceSource(char const*) override { return nullptr; }
    RUVO::v1::TraceSource* GetTraceSourceByIndex(uint32_t index) override { return sources.at(index).get(); }
    RUVO::v1::ComponentTraceInterface* GetParentComponentTrace() override { return nullptr; }
    char const* GetComponentType() override { return "test"; }
    char const* GetComponentVersion() override { return "1"; }

    std::vector<std::unique_ptr<TestSource>> sources;
};

/// A simulation answering "SystemTraceInterface1" with its own components.
class TestSystem : public RUVO::v1::SystemTraceInterface
{
public:
    vexal::Plexon* ObtainInterface(char const* name, uint32_t, uint32_t*) override
    {
        return std::strcmp(name, "SystemTraceInterface1") == 0 ? this : nullptr;
    }
    uint32_t GetNumOfTraceComponents() override { return static_cast<uint32_t>(components.size()); }
    char const* GetComponentTracePath(uint32_t index) override { return paths.at(index).c_str(); }
    RUVO::v1::ComponentTraceInterface* GetComponentTraceByPath(char const*) override { return nullptr; }
    RUVO::v1::ComponentTraceInterface* GetComponentTrace(uint32_t index) override { return components.at(index).get(); }

    // Sources added under the same path share one component. Adding "a", "b" and "a" again gives
    // two components, the first with two sources. The default table has a single unsigned 4-byte
    // field at offset 8, so a record fired with it needs at least 12 readable bytes. The returned
    // reference stays valid while more sources are added.
    TestSource& add(std::string const& path, std::string const& name, std::string const& description,
                    std::vector<FieldRow> fields = {{"KEY", RUVO::v1::kFieldUnsigned, 4, 8, {}}})
    {
        std::size_t index = 0;
        while (index < paths.size() && paths[index] != path)
            ++index;
        // The search ended without a match, so index equals the old size and, after both pushes,
        // addresses the new component.
        if (index == paths.size()) {
            paths.push_back(path);
            components.push_back(std::make_unique<TestComponent>());
        }
        components[index]->sources.push_back(std::make_unique<TestSource>(name, description, std::move(fields)));
        return *components[index]->sources.back();
    }

    // Parallel to components: paths[i] is the path of components[i], so both must grow together,
    // as add does.
    std::vector<std::string> paths;
    std::vector<std::unique_ptr<TestComponent>> components;
};

}  // namespace zg_test

#endif
