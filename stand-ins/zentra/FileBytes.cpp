#include "stand-ins/zentra/FileBytes.h"

#include "Framework/zg/support/OSFile.h"

namespace zentra_standin {

bool readFileBytes(std::string const& name, std::string* bytes)
{
    return os_read_input_file(name, bytes) == 0;
}

}  // namespace zentra_standin
