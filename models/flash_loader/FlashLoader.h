#ifndef MODELS_FLASH_LOADER_FLASHLOADER_H
#define MODELS_FLASH_LOADER_FLASHLOADER_H

#include <cstdint>

/// The loader's side of the flash-loader protocol, handed to a flash in
/// loadFlashFile and saveFlashFile so that it pulls or pushes its bytes in
/// address order. Valid only during that call; simulation thread.
class FlashLoader
{
public:
    virtual ~FlashLoader() = default;
    /// Copies up to `n` bytes of the open image into `buffer`; fewer means the
    /// image ended or could not be read further.
    virtual std::int64_t readImage(std::uint8_t* buffer, std::uint64_t n) = 0;
    /// Appends `n` bytes from `buffer` to the image being saved; fewer means
    /// the write failed and the flash should stop.
    virtual std::int64_t writeImage(std::uint8_t const* buffer, std::uint64_t n) = 0;
};

#endif
