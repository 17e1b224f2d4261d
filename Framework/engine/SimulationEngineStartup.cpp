#include "Framework/engine/Kivhold.h"
#include "Framework/engine/MemorySpaceText.h"
#include "Framework/engine/Messages.h"
#include "Framework/engine/SimulationEngine.h"
#include "Framework/engine/StartupOptions.h"
#include "Framework/engine/VOKAUtils.h"
#include "Framework/scheduler/systemc/ReportHandler.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/support/OSFile.h"
#include "Framework/zg/support/TextUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace qor {

namespace text = engine_msg;

namespace engine_startup_detail {

constexpr std::uint32_t kDumpChunk = 4096;

/// Creates or truncates the dump file `name`: its descriptor, or -1 with
/// errno set. Opened without blocking, so that a FIFO nobody reads refuses
/// at once (ENXIO) instead of holding the end of the run; its writes block
/// as usual.
int createDumpFile(char const* name)
{
    int const fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    int const flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

/// Closes a descriptor from createDumpFile once.
class DumpFile
{
public:
    explicit DumpFile(int fd) : fd_(fd) {}
    DumpFile(DumpFile const&) = delete;
    DumpFile& operator=(DumpFile const&) = delete;
    ~DumpFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int fd() const { return fd_; }
    /// False with errno set when the system reports a failed write at the
    /// close.
    bool close()
    {
        int const fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

std::string quoted(std::string const& name)
{
    return zg::quoteCString(name, false);
}

}  // namespace engine_startup_detail

namespace esd = engine_startup_detail;

std::int64_t SimulationEngine::findMemorySpaceId(vexal::VOKA* voka, std::string const& instance,
                                                 std::string const& space)
{
    qor_report_handler_if* reports = get_report_handler();
    char const* const name = instance.c_str();
    vexal::VOKATargetFeatures_t features;
    if (voka->VOKAXfaceGetFeatures(&features) != vexal::VOKA_STATUS_OK) {
        reports->warning(text::kParameterError, text::kSourceEngine, __LINE__, text::kNoTargetFeatures, name);
        return -1;
    }
    if (features.nrMemSpaces == 0) {
        reports->warning(text::kParameterError, text::kSourceEngine, __LINE__, text::kInstanceHasNoMemory, name);
        return -1;
    }
    std::unique_ptr<vexal::VOKAMemSpaceInfo_t[]> spaces(vexal::VOKAMemSpaceInfo_t::allocateArray(features.nrMemSpaces));
    std::uint32_t delivered = 0;
    if (!spaces || voka->VOKAMemGetSpaces(0, features.nrMemSpaces, &delivered, spaces.get()) != vexal::VOKA_STATUS_OK) {
        reports->warning(text::kParameterError, text::kSourceEngine, __LINE__, text::kNoMemorySpaceFor, name);
        return -1;
    }
    if (delivered != features.nrMemSpaces) {
        reports->warning(text::kParameterError, text::kSourceEngine, __LINE__, text::kMemorySpaceCount, name, delivered,
                         features.nrMemSpaces);
        return -1;
    }
    int const index = findMemorySpaceIndex(spaces.get(), delivered, space, false);
    if (index < 0) {
        reports->warning(text::kParameterError, text::kSourceEngine, __LINE__, text::kMemorySpaceNotFound, name,
                         space.c_str());
        return -1;
    }
    return spaces[static_cast<std::size_t>(index)].memSpaceId;
}

vexal::VOKATargetInfo_t const* SimulationEngine::firstSoftwareTarget() const
{
    auto const found = std::find_if(m_targets.begin(), m_targets.end(),
                                    [](auto const* record) { return record->executesSoftware != 0; });
    return found == m_targets.end() ? nullptr : *found;
}

std::string SimulationEngine::targetNameOf(std::string const& given) const
{
    if (m_vokaByName.count(given) != 0)
        return given;
    for (auto const& entry : m_kivs) {
        std::string full = entry.second->instancePrefix() + given;
        if (m_vokaByName.count(full) != 0)
            return full;
    }
    return given;
}

bool SimulationEngine::chooseInstance(std::string const& given, char const* type, char const* none,
                                      char const* multiple, std::string& instance)
{
    if (!given.empty()) {
        instance = targetNameOf(given);
        return true;
    }
    std::uint32_t const count = countSoftwareTargets();
    if (count != 1) {
        get_report_handler()->warning(type, text::kSourceEngine, __LINE__, "%s", count == 0 ? none : multiple);
        return false;
    }
    instance = firstSoftwareTarget()->instanceName;
    return true;
}

void SimulationEngine::setStartBreakpoints()
{
    qor_report_handler_if* reports = get_report_handler();
    for (BreakpointRequest const& request : m_breakpointRequests) {
        std::string instance;
        if (!chooseInstance(request.instance, text::kBreakpointError, text::kBreakpointNoCore,
                            text::kBreakpointMultipleCores, instance))
            continue;
        auto const target = m_vokaByName.find(instance);
        if (target == m_vokaByName.end()) {
            vexal::VOKATargetInfo_t const* first = firstSoftwareTarget();
            reports->warning(text::kBreakpointError, text::kSourceEngine, __LINE__, text::kBreakpointInstanceNotFound,
                             esd::quoted(instance).c_str(), first != nullptr ? first->instanceName : "");
            continue;
        }
        std::int64_t space = -1;
        if (!request.memorySpace.empty()) {
            space = findMemorySpaceId(target->second, instance, request.memorySpace);
            if (space < 0)
                continue;
        }
        VOKAUtils utilities(target->second);
        if (!utilities.bptSet(request.address, request.threadCondition, request.threadId,
                              static_cast<std::uint32_t>(space))) {
            reports->warning(text::kBreakpointError, text::kSourceEngine, __LINE__, text::kBreakpointFailed,
                             static_cast<unsigned long long>(request.address), esd::quoted(instance).c_str(),
                             utilities.getError().c_str());
        }
    }
}

void SimulationEngine::setStartPC()
{
    qor_report_handler_if* reports = get_report_handler();
    for (StartPCRequest const& request : m_startPCRequests) {
        std::string instance;
        if (!chooseInstance(request.instance, text::kStartPCError, text::kStartPCNoCore, text::kStartPCMultipleCores,
                            instance))
            continue;
        auto const target = m_vokaByName.find(instance);
        if (target == m_vokaByName.end()) {
            reports->warning(text::kStartPCError, text::kSourceEngine, __LINE__, text::kStartPCInstanceNotFound,
                             esd::quoted(instance).c_str());
            continue;
        }
        VOKAUtils utilities(target->second);
        if (!utilities.setPC(request.address)) {
            reports->warning(text::kStartPCError, text::kSourceEngine, __LINE__, text::kStartPCFailed,
                             static_cast<unsigned long long>(request.address), esd::quoted(instance).c_str(),
                             utilities.getError().c_str());
        }
    }
}

void SimulationEngine::dumpMemory()
{
    bool failed = false;
    for (MemoryDumpRequest const& request : m_dumpRequests)
        failed = !dumpMemoryRange(request) || failed;
    if (failed)
        endRunAsFailed();
}

bool SimulationEngine::checkMemoryDumpRequests()
{
    std::vector<MemoryDumpRequest> found;
    for (MemoryDumpRequest const& request : m_dumpRequests) {
        DumpSource source;
        if (findDumpSource(request, source))
            found.push_back(request);
    }
    if (found.size() == m_dumpRequests.size())
        return true;
    // Those refused are reported once, here; the others still run at the end.
    m_dumpRequests.swap(found);
    get_report_handler()->error(text::kStoppingReason, text::kSourceEngine, __LINE__, "%s", text::kStartupDumpRefused);
    return false;
}

bool SimulationEngine::findDumpSource(MemoryDumpRequest const& request, DumpSource& source)
{
    qor_report_handler_if* reports = get_report_handler();
    auto const refused = [&] {
        reports->warning(text::kDumpError, text::kSourceEngine, __LINE__, text::kDumpFileKept, request.file.c_str());
        return false;
    };
    if (!chooseInstance(request.instance, text::kDumpError, text::kDumpNoCore, text::kDumpMultipleCores,
                        source.instance))
        return refused();
    auto const target = m_vokaByName.find(source.instance);
    source.voka = target == m_vokaByName.end()
                      ? nullptr
                      : static_cast<vexal::VOKA*>(target->second->ObtainInterface(vexal::VOKA::IFNAME(), 0, nullptr));
    if (source.voka == nullptr) {
        reports->warning(text::kDumpError, text::kSourceEngine, __LINE__, text::kDumpInstanceNotFound,
                         source.instance.c_str());
        return refused();
    }
    source.space = 0;
    if (!request.memorySpace.empty()) {
        source.space = findMemorySpaceId(source.voka, source.instance, request.memorySpace);
        if (source.space < 0)
            return refused();
    }
    return true;
}

bool SimulationEngine::dumpMemoryRange(MemoryDumpRequest const& request)
{
    qor_report_handler_if* reports = get_report_handler();
    char const* const file = request.file.c_str();
    // The instance and the memory space are settled before the file is made.
    DumpSource source;
    if (!findDumpSource(request, source))
        return false;
    std::string const& instance = source.instance;
    vexal::VOKA* const voka = source.voka;
    std::int64_t const space = source.space;
    // Made and opened at once: a FIFO's reader, met by a first open and
    // close, would take the close for the end of the dump.
    esd::DumpFile output(esd::createDumpFile(file));
    if (output.fd() < 0) {
        reports->error(text::kDumpError, text::kSourceEngine, __LINE__, text::kDumpCannotCreate, file);
        reports->warning(text::kDumpError, text::kSourceEngine, __LINE__, text::kDumpCannotOpen, file,
                         instance.c_str());
        return false;
    }
    std::vector<std::uint8_t> chunk(esd::kDumpChunk);
    // Each read starts where the bytes delivered so far end, so a short
    // read leaves no gap; a read of nothing would never end the dump.
    for (std::uint64_t done = 0; done < request.size;) {
        if (interruptRequested()) {
            reports->warning(text::kDumpError, text::kSourceEngine, __LINE__, text::kDumpInterrupted, file,
                             static_cast<unsigned long long>(done));
            return false;
        }
        auto const units = static_cast<std::uint32_t>(std::min<std::uint64_t>(esd::kDumpChunk, request.size - done));
        std::uint32_t read = 0;
        vexal::VOKAAddrComplete_t const where{0, {static_cast<std::uint32_t>(space), request.address + done}};
        if (voka->VOKAMemRead(where, units, 1, chunk.data(), &read, false) != vexal::VOKA_STATUS_OK || read == 0 ||
            read > units) {
            reports->warning(text::kDumpError, text::kSourceEngine, __LINE__, text::kDumpReadFailed, instance.c_str(),
                             file, static_cast<unsigned long long>(done),
                             static_cast<unsigned long long>(request.size));
            return false;
        }
        if (!os_write_file(output.fd(), chunk.data(), read)) {
            reports->warning(text::kDumpError, text::kSourceEngine, __LINE__, text::kDumpWriteFailed, file,
                             std::strerror(errno));
            return false;
        }
        done += read;
    }
    // Some file systems report a failed write only at the close.
    if (!output.close()) {
        reports->warning(text::kDumpError, text::kSourceEngine, __LINE__, text::kDumpWriteFailed, file,
                         std::strerror(errno));
        return false;
    }
    return true;
}

void SimulationEngine::addApplicationLoad(std::string const& pattern, std::string const& file)
{
    m_startupLoads.push_back({pattern, file, std::string(), false});
    for (auto const& entry : m_kivs)
        handLoad(*entry.second, m_startupLoads.back());
}

void SimulationEngine::addDataLoad(std::string const& pattern, std::string const& file, std::string const& address)
{
    m_startupLoads.push_back({pattern, file, address, true});
    for (auto const& entry : m_kivs)
        handLoad(*entry.second, m_startupLoads.back());
}

void SimulationEngine::handLoad(Kivhold& kiv, StartupLoad const& load)
{
    // Instance names as the listings give them ("Meridan.cluster.cpu0") or
    // relative to the top component ("cluster.cpu0"), which the subsystem
    // takes.
    std::string const prefix = kiv.instancePrefix();
    std::string const pattern =
        load.pattern.compare(0, prefix.size(), prefix) == 0 ? load.pattern.substr(prefix.size()) : load.pattern;
    if (load.data)
        kiv.loadData(pattern, load.file, load.address);
    else
        kiv.loadApplication(pattern, load.file);
}

}  // namespace qor
