#include "Framework/voka_logger/CallLogFile.h"

#include "Framework/zg/support/OSFile.h"

#include <string>

namespace VOKA2Logger {

CallLogFile::~CallLogFile()
{
    close();
}

int CallLogFile::open(std::string const& path, bool* opened)
{
    *opened = false;
    if (fd_ >= 0)
        return 0;
    int const error = os_open_private_file(path, &fd_);
    if (error != 0)
        return error;
    base_ = 0;
    fileEnd_ = 0;
    pending_.clear();
    *opened = true;
    return 0;
}

void CallLogFile::seek(std::uint64_t at)
{
    if (at >= position())
        return;
    if (at >= base_) {
        pending_.resize(static_cast<std::size_t>(at - base_));
        return;
    }
    writePending();
    base_ = at;
}

void CallLogFile::writePending()
{
    if (fd_ < 0) {
        base_ += pending_.size();
        pending_.clear();
        return;
    }
    std::size_t written = 0;
    if (!os_write_file_at(fd_, pending_.data(), pending_.size(), base_, &written)) {
        // The stream's failed state: nothing more reaches the file.
        os_close_file(fd_);
        fd_ = -1;
    }
    base_ += pending_.size();
    if (base_ > fileEnd_)
        fileEnd_ = base_;
    pending_.clear();
}

void CallLogFile::flush()
{
    writePending();
    if (fd_ >= 0 && base_ < fileEnd_) {
        if (os_truncate_file(fd_, base_)) {
            fileEnd_ = base_;
        } else {
            // Blanks parse as white space where stale text would not.
            std::string const blanks(static_cast<std::size_t>(fileEnd_ - base_), ' ');
            std::uint64_t const end = base_;
            pending_ = blanks;
            writePending();
            base_ = end;
        }
    }
}

void CallLogFile::close()
{
    flush();
    os_close_file(fd_);
    fd_ = -1;
}

}  // namespace VOKA2Logger
