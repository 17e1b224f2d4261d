#ifndef STAND_INS_ZENTRA_FILEBYTES_H
#define STAND_INS_ZENTRA_FILEBYTES_H

#include <string>

namespace zentra_standin {

/// Every byte of the file `name` into `bytes` (replacing what it held); false
/// when the file cannot be opened or a read fails part way, as a directory's
/// first read does. Any thread.
bool readFileBytes(std::string const& name, std::string* bytes);

}  // namespace zentra_standin

#endif
