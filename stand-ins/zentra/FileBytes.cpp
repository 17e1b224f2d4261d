#include "stand-ins/zentra/FileBytes.h"

#include <cstdio>
#include <memory>

namespace zentra_standin {

bool readFileBytes(std::string const& name, std::string* bytes)
{
    bytes->clear();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> const file(std::fopen(name.c_str(), "rb"), &std::fclose);
    if (!file)
        return false;
    char chunk[65536];
    std::size_t read = 0;
    while ((read = std::fread(chunk, 1, sizeof chunk, file.get())) != 0)
        bytes->append(chunk, read);
    return std::ferror(file.get()) == 0;
}

}  // namespace zentra_standin
