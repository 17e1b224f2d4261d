/*
 * Stands in for a debugger's callback receiver: each notification becomes a line of text, and the
 * requests that need an answer get a preset result. The overrides pass their arguments to one
 * private logger, which prefixes the receiver's name and can copy the line to a list shared by
 * several receivers. The two hooks run after their event is logged, so whatever they trigger
 * appears later in the list.
 */
#ifndef TESTS_SUPPORT_RECORDINGCALLBACK_H
#define TESTS_SUPPORT_RECORDINGCALLBACK_H

#include "Framework/zg/interfaces/VOKA.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

/// A debugger's callback object that records every call as text
/// ("modeChange 1 0") and answers with the values the test sets.
class RecordingCallback : public vexal::VOKACallbackObj
{
public:
    explicit RecordingCallback(std::string name = "cb") : name_(std::move(name)) {}

    std::vector<std::string> calls;
    /// When set, every call is also appended here (to see the order across receivers).
    std::vector<std::string>* shared = nullptr;
    uint32_t openResult = 0;
    uint32_t closeResult = 0;
    uint32_t bypassResult = 0;
    uint32_t lookupResult = 0;
    /// Runs inside refresh, with the reason.
    std::function<void(uint32_t)> onRefresh;
    std::function<void()> onModeChange;

    // Builds the enable array with one byte per callback kind, 1 for the kinds listed and 0
    // elsewhere. The kinds index the vector unchecked, so each must be below VOKA_CB_Last.
    static std::vector<uint8_t> flags(std::initializer_list<uint32_t> kinds)
    {
        std::vector<uint8_t> enable(vexal::VOKA_CB_Last, 0);
        for (uint32_t kind : kinds)
            enable[kind] = 1;
        return enable;
    }

    // Offers no interface, leaves the last argument untouched and adds nothing to calls.
    vexal::Plexon* ObtainInterface(char const*, uint32_t, uint32_t*) override { return nullptr; }
    uint32_t appliOpen(char const* file, char const* mode) override
    {
        log("appliOpen " + std::string(file) + " " + mode);
        return openResult;
    }
    void appliInput(uint32_t stream, uint32_t count, uint32_t* actual, char*) override
    {
        // Reports zero characters read, so the caller sees no input and the buffer stays as it
        // was.
        log("appliInput " + std::to_string(stream) + " " + std::to_string(count));
        *actual = 0;
    }
    void appliOutput(uint32_t stream, uint32_t count, uint32_t* actual, char const* buffer) override
    {
        // The text is taken by its count, so the buffer needs no terminating null.
        log("appliOutput " + std::to_string(stream) + " " + std::string(buffer, count));
        *actual = count;
    }
    uint32_t appliClose(uint32_t stream) override
    {
        log("appliClose " + std::to_string(stream));
        return closeResult;
    }
    void doString(char const* text) override { log("doString " + std::string(text)); }
    void modeChange(uint32_t mode, uint32_t bpt) override
    {
        log("modeChange " + std::to_string(mode) + " " + std::to_string(bpt));
        if (onModeChange)
            onModeChange();
    }
    void reset(uint32_t level) override { log("reset " + std::to_string(level)); }
    void cycleTick() override { log("cycleTick"); }
    void killInterface() override { log("killInterface"); }
    uint32_t bypass(uint32_t length, char const* command, uint32_t, char*) override
    {
        log("bypass " + std::string(command, length));
        return bypassResult;
    }
    uint32_t lookupSymbol(uint32_t length, char const* symbol, uint32_t, char*) override
    {
        log("lookupSymbol " + std::string(symbol, length));
        return lookupResult;
    }
    void refresh(uint32_t reason) override
    {
        log("refresh " + std::to_string(reason));
        if (onRefresh)
            onRefresh(reason);
    }

private:
    void log(std::string text)
    {
        // With the default name a mode change reads "cb: modeChange 1 0"; expected texts must
        // include the prefix.
        calls.push_back(name_ + ": " + text);
        if (shared != nullptr)
            shared->push_back(calls.back());
    }
    std::string name_;
};

#endif
