#include "Framework/components/runtime/ComponentFactory.h"
#include "Framework/components/runtime/TargetInfoEntry.h"
#include "Framework/engine/EngineTrace.h"
#include "Framework/engine/Kivhold.h"
#include "Framework/engine/MemorySpaceText.h"
#include "Framework/engine/Messages.h"
#include "Framework/engine/SimulationEngine.h"
#include "Framework/scheduler/systemc/ReportHandler.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/parameters/ParameterValue.h"
#include "Framework/zg/support/GlobStyleMatch.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace qor {

namespace text = engine_msg;

namespace kivhold_loads_detail {

constexpr std::size_t kDataBlock = 512;
constexpr std::uint32_t kBypassResponse = 1024;

/// Closes the file when the load ends, however it ends.
struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace kivhold_loads_detail

namespace kld = kivhold_loads_detail;

vexal::VOKA* Kivhold::findVoka(std::string const& instance)
{
    auto const found = m_vokaMap.find(instance.empty() ? getName() : instancePrefix() + instance);
    if (found == m_vokaMap.end() || found->second == nullptr)
        return nullptr;
    return static_cast<vexal::VOKA*>(found->second->ObtainInterface(vexal::VOKA::IFNAME(), 0, nullptr));
}

std::vector<std::string> Kivhold::expandInstanceNames(std::string const& given)
{
    std::vector<std::string> names;
    std::string const prefix = instancePrefix();
    // Instances may also be named as the engine lists them, with this
    // subsystem's name in front.
    bool const listed = given.compare(0, prefix.size(), prefix) == 0;
    if (given.find('*') == std::string::npos) {
        if (m_vokaMap.count(prefix + given) != 0)
            names.push_back(given);
        else if (listed && m_vokaMap.count(given) != 0)
            names.push_back(given.substr(prefix.size()));
        return names;
    }
    std::string const pattern = listed ? given.substr(prefix.size()) : given;
    std::uint32_t const count = m_factory->getNumberOfTargetInfos();
    for (std::uint32_t index = 0; index < count; ++index) {
        zg::TargetInfoEntry const* entry = m_factory->getTargetInfo(index);
        if (entry == nullptr || entry->targetInfo == nullptr || entry->targetInfo->executesSoftware == 0)
            continue;
        bool matches = false;
        try {
            matches = GlobStyleMatch(pattern, entry->instancePath);
        } catch (std::runtime_error const&) {
            // A malformed class or escape matches nothing.
        }
        if (matches && m_vokaMap.count(prefix + entry->instancePath) != 0)
            names.push_back(entry->instancePath);
    }
    return names;
}

void Kivhold::loadApplication(std::string const& pattern, std::string const& file)
{
    if (!m_ready) {
        m_pendingApplications.emplace_back(pattern, file);
        return;
    }
    runApplicationLoad(pattern, file);
}

bool Kivhold::runApplicationLoad(std::string const& pattern, std::string const& file)
{
    qor_report_handler_if* reports = get_report_handler();
    char const* const name = getName().c_str();
    kCallTrace.report(text::kClassKivhold, text::kSourceKivhold, __LINE__, text::kTraceLoadApplication, name,
                      pattern.c_str(), file.c_str());
    std::vector<std::string> const instances = expandInstanceNames(pattern);
    if (instances.empty()) {
        if (pattern != "*")
            reports->warning(text::kTargetInstanceNotFound, text::kSourceKivhold, __LINE__, text::kApplicationTarget,
                             name, pattern.c_str(), file.c_str());
        return pattern == "*";
    }
    vexal::VOKAReg_t pc{};
    for (std::size_t position = 0; position < instances.size(); ++position) {
        if (m_engine->stopRequested())
            return true;
        char const* const instance = instances[position].c_str();
        vexal::VOKA* voka = findVoka(instances[position]);
        if (voka == nullptr) {
            reports->warning(text::kTargetInstanceNotFound, text::kSourceKivhold, __LINE__, text::kApplicationTarget,
                             name, pattern.c_str(), file.c_str());
            return false;
        }
        if (position == 0) {
            std::string const command = text::kLoadAppCommand + file;
            std::vector<char> response(kld::kBypassResponse, '\0');
            if (voka->VOKAXfaceBypass(static_cast<std::uint32_t>(command.size() + 1), command.c_str(),
                                      kld::kBypassResponse, response.data()) != vexal::VOKA_STATUS_OK) {
                std::string error;
                if (zg::getTargetErrorText(voka, error) != vexal::VOKA_STATUS_OK)
                    error = text::kUnknownError;
                reports->warning(text::kLoadApplicationFailed, text::kSourceKivhold, __LINE__,
                                 text::kApplicationBypassFailed, file.c_str(), name, instance, error.c_str());
                return false;
            }
            kCallTrace.report(text::kClassKivhold, text::kSourceKivhold, __LINE__, text::kTraceLoadApplicationDone,
                              command.c_str(), name, instance);
            if (instances.size() == 1)
                return true;
            vexal::VOKATargetFeatures_t features;
            if (voka->VOKAXfaceGetFeatures(&features) != vexal::VOKA_STATUS_OK) {
                reports->warning(text::kLoadApplicationFailed, text::kSourceKivhold, __LINE__, text::kNoPCRegister,
                                 file.c_str(), name, instance);
                return false;
            }
            pc.regNumber = features.nPCRegNum;
            std::uint32_t read = 0;
            if (voka->VOKARegRead(1, &pc, &read, false) != vexal::VOKA_STATUS_OK || read != 1) {
                reports->warning(text::kLoadApplicationFailed, text::kSourceKivhold, __LINE__, text::kCannotReadPC,
                                 file.c_str(), name, instance);
                return false;
            }
            m_engine->notify_idle();
            continue;
        }
        std::uint32_t written = 0;
        if (voka->VOKARegWrite(1, &pc, &written, false) != vexal::VOKA_STATUS_OK || written != 1) {
            reports->warning(text::kLoadApplicationFailed, text::kSourceKivhold, __LINE__, text::kCannotWritePC,
                             file.c_str(), name, instance);
            return false;
        }
        unsigned long long value = 0;
        for (unsigned byte = 0; byte < 8; ++byte)
            value |= static_cast<unsigned long long>(pc.bytes[byte]) << (8 * byte);
        kCallTrace.report(text::kClassKivhold, text::kSourceKivhold, __LINE__, text::kTracePCSet, value, name,
                          instance);
        m_engine->notify_idle();
    }
    return true;
}

void Kivhold::loadData(std::string const& pattern, std::string const& file, std::string const& address)
{
    if (!m_ready) {
        m_pendingData.push_back(PendingData{pattern, file, address});
        return;
    }
    runDataLoad(pattern, file, address);
}

bool Kivhold::runDataLoad(std::string const& pattern, std::string const& file, std::string const& address)
{
    qor_report_handler_if* reports = get_report_handler();
    char const* const name = getName().c_str();
    kCallTrace.report(text::kClassKivhold, text::kSourceKivhold, __LINE__, text::kTraceLoadData, name, pattern.c_str(),
                      file.c_str(), address.c_str());
    std::vector<std::string> const instances = expandInstanceNames(pattern);
    if (instances.empty()) {
        if (pattern != "*")
            reports->warning(text::kTargetInstanceNotFound, text::kSourceKivhold, __LINE__, text::kDataTarget, name,
                             pattern.c_str(), file.c_str());
        return pattern == "*";
    }
    char const* const instance = instances.front().c_str();
    vexal::VOKA* voka = findVoka(instances.front());
    if (voka == nullptr) {
        reports->warning(text::kTargetInstanceNotFound, text::kSourceKivhold, __LINE__, text::kDataTarget, name,
                         pattern.c_str(), file.c_str());
        return false;
    }
    vexal::VOKATargetFeatures_t features;
    if (voka->VOKAXfaceGetFeatures(&features) != vexal::VOKA_STATUS_OK) {
        reports->warning(text::kLoadDataFailed, text::kSourceKivhold, __LINE__, text::kDataInstanceNotFound,
                         file.c_str(), name, instance);
        return false;
    }
    if (features.nrMemSpaces == 0) {
        reports->warning(text::kLoadDataFailed, text::kSourceKivhold, __LINE__, text::kDataNoMemory, file.c_str(), name,
                         instance);
        return false;
    }
    MemoryAddressText const destination = parseMemoryAddressText(address);
    std::uint32_t space = 0;
    if (destination.hasSpace) {
        std::unique_ptr<vexal::VOKAMemSpaceInfo_t[]> spaces(
            vexal::VOKAMemSpaceInfo_t::allocateArray(features.nrMemSpaces));
        std::uint32_t delivered = 0;
        if (!spaces ||
            voka->VOKAMemGetSpaces(0, features.nrMemSpaces, &delivered, spaces.get()) != vexal::VOKA_STATUS_OK) {
            reports->warning(text::kLoadDataFailed, text::kSourceKivhold, __LINE__, text::kDataNoMemorySpaces,
                             file.c_str(), name, instance);
            return false;
        }
        if (delivered != features.nrMemSpaces) {
            reports->warning(text::kLoadDataFailed, text::kSourceKivhold, __LINE__, text::kDataSpaceCount, file.c_str(),
                             name, instance, delivered, features.nrMemSpaces);
            return false;
        }
        int const index = findMemorySpaceIndex(spaces.get(), delivered, destination.space, true);
        if (index < 0) {
            reports->warning(text::kLoadDataFailed, text::kSourceKivhold, __LINE__, text::kDataSpaceNotFound,
                             file.c_str(), name, instance, destination.space.c_str());
            return false;
        }
        space = spaces[static_cast<std::size_t>(index)].memSpaceId;
    }
    std::unique_ptr<std::FILE, kld::FileCloser> input(std::fopen(file.c_str(), "rb"));
    if (!input) {
        reports->warning(text::kLoadDataFailed, text::kSourceKivhold, __LINE__, text::kDataCannotOpen, file.c_str());
        return false;
    }
    bool written = true;
    std::uint8_t block[kld::kDataBlock];
    std::uint64_t at = destination.address;
    while (!m_engine->stopRequested()) {
        std::size_t const got = std::fread(block, 1, sizeof block, input.get());
        if (got == 0)
            break;
        std::uint32_t units = 0;
        vexal::VOKAAddrComplete_t const where{0, {space, at}};
        if (voka->VOKAMemWrite(where, static_cast<std::uint32_t>(got), 1, block, &units, false) !=
                vexal::VOKA_STATUS_OK ||
            units < got) {
            reports->warning(text::kLoadDataFailed, text::kSourceKivhold, __LINE__, text::kDataWriteFailed,
                             file.c_str(), name, instance, static_cast<unsigned long long>(at));
            written = false;
            break;
        }
        m_engine->notify_idle();
        at += kld::kDataBlock;
        if (got < sizeof block)
            break;
    }
    // A folder opens, but its first read fails: refused as a file that does
    // not open.
    bool const unreadable = std::ferror(input.get()) != 0;
    input.reset();
    if (unreadable) {
        reports->warning(text::kLoadDataFailed, text::kSourceKivhold, __LINE__, text::kDataCannotOpen, file.c_str());
        return false;
    }
    kCallTrace.report(text::kClassKivhold, text::kSourceKivhold, __LINE__, text::kTraceLoadDataDone, name,
                      pattern.c_str());
    return written;
}

bool Kivhold::loadPendingApplicationsAndData()
{
    if (!m_ready || m_terminated)
        return true;
    trace(__LINE__, text::kTraceKivholdLoadPending);
    bool loaded = true;
    std::vector<std::pair<std::string, std::string>> applications;
    applications.swap(m_pendingApplications);
    for (auto const& [pattern, file] : applications) {
        if (m_engine->stopRequested())
            break;
        loaded = runApplicationLoad(pattern, file) && loaded;
    }
    std::vector<PendingData> data;
    data.swap(m_pendingData);
    for (PendingData const& load : data) {
        if (m_engine->stopRequested())
            break;
        loaded = runDataLoad(load.pattern, load.file, load.address) && loaded;
    }
    return loaded;
}

}  // namespace qor
