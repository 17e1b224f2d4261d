#ifndef TESTS_FRAMEWORK_VOKA_LOGGER_SUPPORT_GENERATORDOCUMENT_H
#define TESTS_FRAMEWORK_VOKA_LOGGER_SUPPORT_GENERATORDOCUMENT_H

// A call-log generator writing into a scratch directory, driven through the
// steps a logged call takes.

#include "Framework/voka_logger/VOKA2LoggerXmlGenRun.h"

#include "tests/Framework/voka_logger/support/LogText.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace voka_logger_test {

/// A generator writing "log-<pid>.xml" in a directory of its own.
struct GeneratorDocument
{
    zg_test::TempDir dir{"voka_logger"};
    std::string base = dir.file("log");
    VOKA2Logger::VOKA2LoggerXmlGenRun gen{base};

    std::string text() const { return readFile(logPath(base)); }
    /// Begins a call as the logger does, up to the forwarded call.
    uint32_t begin(std::string const& name)
    {
        uint32_t const number = gen.beginCall(name);
        gen.flushStep(false, name);
        return number;
    }
    /// Finishes a call as the logger does after the forwarded call, its
    /// records written by `records`.
    void finish(uint32_t number, std::string const& name,
                std::function<void(VOKA2Logger::VOKA2LoggerXmlGenRun&)> const& records = {})
    {
        gen.resumeCall(number, name);
        if (records)
            records(gen);
        gen.writeTag(name, false, true);
        gen.flushStep(true, "");
    }
    /// The lines that `records` writes as the records of one call (indented by
    /// eight spaces), in a freshly opened document.
    std::vector<std::string> recordLines(std::function<void(VOKA2Logger::VOKA2LoggerXmlGenRun&)> const& records)
    {
        gen.openDocument();
        finish(begin("C"), "C", records);
        std::vector<std::string> body = bodyLines(text());
        if (body.size() < 5)
            return {"(no call element)"};
        return std::vector<std::string>(body.begin() + 4, body.end() - 1);
    }
};

}  // namespace voka_logger_test

#endif
