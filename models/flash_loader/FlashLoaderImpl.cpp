/*
 * Moves flash contents between up to four connected flashes and one image file through zlib.
 * load() and save() open file_, then call each connected flash in port order with this object as
 * the FlashLoader; the flash calls back into readImage() or writeImage(), which work on that open
 * file. The ports therefore share one continuous stream, each flash starting where the previous
 * one stopped. Loading runs at interconnect and perhaps again at the first reset, saving at
 * terminate.
 */
#include "models/flash_loader/FlashLoaderImpl.h"

#include "Framework/zg/interfaces/SimulationContext.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/support/OSFile.h"
#include "models/flash_loader/FlashLoaderComponentFactory.h"
#include "models/flash_loader/Messages.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace flash_loader_detail {

/// zlib takes lengths below 2^31 per call.
constexpr std::uint64_t kMaxPiece = 0x40000000u;

// Kilobytes and megabytes are rounded up: 4096 gives "4096 bytes", 4097 gives (4097 + 1023) / 1024
// = "5 kB", and 4194305 gives "5 MB". The ull constants widen the sum, which could otherwise wrap
// for totals near 2^32.
std::string sizeText(std::uint32_t total)
{
    namespace msg = flash_loader::msg;
    char text[32];
    if (total <= 4096)
        std::snprintf(text, sizeof text, msg::kSizeBytes, total);
    else if (total <= 0x400000u)
        std::snprintf(text, sizeof text, msg::kSizeKilobytes, static_cast<unsigned>((total + 1023ull) / 1024));
    else
        std::snprintf(text, sizeof text, msg::kSizeMegabytes, static_cast<unsigned>((total + 1048575ull) / 1048576));
    return text;
}

/// A temporary file beside `target`, as mkstemp makes it, with the
/// permissions a new file would get; -1 when it cannot be made.
int makeTemporary(std::string const& target, std::string& path)
{
    std::vector<char> name(target.begin(), target.end());
    static constexpr char kSuffix[] = ".saveXXXXXX";
    // sizeof counts the terminating zero, which mkstemp needs because it takes a C string and
    // rewrites the X characters in place.
    name.insert(name.end(), kSuffix, kSuffix + sizeof kSuffix);
    int const fd = mkstemp(name.data());
    if (fd < 0)
        return -1;
    path.assign(name.data());
    // umask can only be read by setting it, so the second call puts the old value back. mkstemp
    // creates the file with owner-only access; with a mask of 022 the fchmod turns that into 0644.
    mode_t const mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    return fd;
}

}  // namespace flash_loader_detail

FlashLoaderImpl::FlashLoaderImpl(std::string const& instanceName, zg::SimulationContext* context,
                                 zg::Params const& params)
    : zg::Component(instanceName, context), fname_(flash_loader::msg::kNone), fnameWrite_(flash_loader::msg::kNone)
{
    namespace msg = flash_loader::msg;
    zg::Params::ConstEntry(params, msg::kParamFname).getString(fname_);
    zg::Params::ConstEntry(params, msg::kParamFnameWrite).getString(fnameWrite_);
    for (int i = 0; i < kPorts; ++i)
        publishPort(msg::kPortNames[i], &flash_device[i]);

    view_ =
        std::make_unique<tq::VOKAInterface>(getName(), context != nullptr ? context->getExecutionComponent() : nullptr);
    vexal::copyVOKAText(view_->targetFeatures().targetName, msg::kTargetName);
    vexal::copyVOKAText(view_->targetFeatures().targetVersion, msg::kViewVersion);
    std::uint32_t revision = 0;
    // The registered interface belongs to view_, so the destructor unregisters it before it
    // releases view_.
    registerVOKAInterface("", view_->ObtainInterface(vexal::VOKA::IFNAME(), 0, &revision));

    getControlPort().interconnect.bindMember<&FlashLoaderImpl::onInterconnect>(this);
    getControlPort().reset.bindMember<&FlashLoaderImpl::onReset>(this);
    getControlPort().terminate.bindMember<&FlashLoaderImpl::save>(this);
}

FlashLoaderImpl::~FlashLoaderImpl()
{
    // load() and save() both set file_ back to null, so it is open here only if one of them did
    // not run to its end.
    if (file_ != nullptr)
        gzclose(file_);
    unregisterVOKAInterface("");
    for (auto& port : flash_device)
        port.disconnectAll();
    view_.reset();
}

bool FlashLoaderImpl::connected(int port)
{
    return flash_device[port].loadFlashFile.reachesImplementation();
}

// Repeats gzread until n bytes have arrived: 0x60000000 bytes take one piece of 0x40000000 and one
// of 0x20000000. The end of the image (0) and a read error (-1) both stop the loop, and the caller
// sees just a short count. With no file open the result is 0.
std::int64_t FlashLoaderImpl::readImage(std::uint8_t* buffer, std::uint64_t n)
{
    std::uint64_t done = 0;
    while (file_ != nullptr && done < n) {
        auto const piece = static_cast<unsigned>(std::min(n - done, flash_loader_detail::kMaxPiece));
        int const got = gzread(file_, buffer + done, piece);
        if (got <= 0)
            break;
        done += static_cast<std::uint64_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t FlashLoaderImpl::writeImage(std::uint8_t const* buffer, std::uint64_t n)
{
    std::uint64_t done = 0;
    while (file_ != nullptr && done < n) {
        auto const piece = static_cast<unsigned>(std::min(n - done, flash_loader_detail::kMaxPiece));
        int const put = gzwrite(file_, buffer + done, piece);
        if (put <= 0)
            break;
        done += static_cast<std::uint64_t>(put);
    }
    // The flag stays set for the rest of the save, so save() discards the file even when the flash
    // ignores the short count or later writes succeed.
    if (done < n)
        writeFailed_ = true;
    return static_cast<std::int64_t>(done);
}

bool FlashLoaderImpl::load()
{
    namespace msg = flash_loader::msg;
    if (fname_.empty()) {
        printMessage(kSeverityWarning, msg::kFnameEmpty, getName().c_str());
        return false;
    }
    if (fname_ == msg::kNone)
        return true;
    int fd = -1;
    // On success gzdopen takes over the descriptor and gzclose closes it too. gzread passes data
    // without a gzip header through unchanged, which is how plain images load.
    file_ = os_open_input_file(fname_, &fd) == 0 ? gzdopen(fd, "rb") : nullptr;
    if (file_ == nullptr) {
        os_close_file(fd);
        std::printf(msg::kCouldNotOpen, fname_.c_str());
        std::fflush(stdout);
        printMessage(kSeverityWarning, msg::kReadError, getName().c_str(), fname_.c_str());
        return false;
    }
    std::uint32_t total = 0;
    for (int i = 0; i < kPorts; ++i)
        if (connected(i))
            total += flash_device[i].loadFlashFile(this);
    gzclose(file_);
    file_ = nullptr;
    // No flash took a byte, so the load counts as not done, and onReset() can try once more.
    if (total == 0)
        return false;
    printMessage(kSeverityInfo, msg::kLoaded, getName().c_str(), flash_loader_detail::sizeText(total).c_str(),
                 fname_.c_str());
    return true;
}

void FlashLoaderImpl::onInterconnect()
{
    loaded_ = load();
}

void FlashLoaderImpl::onReset(int /*level*/)
{
    // An empty fname also leaves loaded_ false, so its warning appears at interconnect and again
    // at the first reset. Later resets never load, whatever the outcome here.
    if (firstResetPending_ && !loaded_)
        loaded_ = load();
    firstResetPending_ = false;
}

void FlashLoaderImpl::save()
{
    namespace msg = flash_loader::msg;
    if (fnameWrite_ == msg::kNone)
        return;
    if (fnameWrite_.empty()) {
        printMessage(kSeverityWarning, msg::kFnameWriteEmpty, getName().c_str());
        return;
    }
    std::string temporary;
    // The temporary file lies in the target's directory because rename() cannot move a file across
    // file systems.
    int const fd = flash_loader_detail::makeTemporary(fnameWrite_, temporary);
    file_ = fd >= 0 ? gzdopen(fd, "wb") : nullptr;
    if (file_ == nullptr) {
        // When gzdopen fails, the descriptor still belongs to this function and the temporary file
        // already exists, so both must go.
        if (fd >= 0) {
            close(fd);
            unlink(temporary.c_str());
        }
        std::printf(msg::kCouldNotOpen, fnameWrite_.c_str());
        std::fflush(stdout);
        printMessage(kSeverityWarning, msg::kWriteError, getName().c_str(), fnameWrite_.c_str());
        return;
    }
    writeFailed_ = false;
    std::uint32_t total = 0;
    for (int i = 0; i < kPorts; ++i)
        if (connected(i))
            total += flash_device[i].saveFlashFile(this);
    // gzclose writes out the data zlib still buffers, so a full disk may show up only here.
    bool const closed = gzclose(file_) == Z_OK;
    file_ = nullptr;
    // The order matters: rename() is reached only after good writes and a good close, so a failure
    // leaves the old image in place.
    if (writeFailed_ || !closed || std::rename(temporary.c_str(), fnameWrite_.c_str()) != 0) {
        unlink(temporary.c_str());
        printMessage(kSeverityWarning, msg::kWriteError, getName().c_str(), fnameWrite_.c_str());
        return;
    }
    // Whole megabytes, rounded down: 5767168 bytes print as 5MB, and less than 1048576 bytes as
    // 0MB.
    printMessage(kSeverityInfo, msg::kSaved, getName().c_str(), static_cast<int>(total / 1048576u),
                 fnameWrite_.c_str());
}
