#include "Framework/pv/memory/BusSlaveUnaligned.h"

#include "Framework/pv/memory/Messages.h"
#include "Framework/zg/support/TextScanners.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"

#include <cstdlib>
#include <ostream>

namespace pv {

namespace {

// A whole piece "key=value" with a number that the token parser takes whole.
bool parsePiece(std::string const& piece, std::string& key, std::uint32_t& value)
{
    std::size_t const equals = piece.find('=');
    if (equals == std::string::npos || equals + 1 == piece.size())
        return false;
    key = piece.substr(0, equals);
    if (key != msg::memory::kUnalignedHostPageKey && key != msg::memory::kUnalignedOneKiBKey)
        return false;
    zg::NumberScan const number = zg::parseNumberToken(piece, equals + 1, piece.size(), false);
    // White space inside the value would let the scanner skip to a word.
    if (!number.valid || number.begin != equals + 1 || number.begin + number.length != piece.size())
        return false;
    value = static_cast<std::uint32_t>(number.value);
    return true;
}

}  // namespace

UnalignedSetting parseUnalignedSetting(std::string const& value)
{
    UnalignedSetting setting;
    bool hostGiven = false;
    std::uint32_t host = 0;
    std::uint32_t oneKiB = 0;
    if (!value.empty()) {
        std::size_t start = 0;
        while (true) {
            std::size_t const comma = value.find(',', start);
            std::string const piece =
                value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            std::string key;
            std::uint32_t number = 0;
            if (!parsePiece(piece, key, number)) {
                setting.parsed = false;
                return setting;
            }
            if (key == msg::memory::kUnalignedHostPageKey) {
                host = number;
                hostGiven = true;
            } else {
                oneKiB = number;
            }
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    // Sums are taken in 64 bits: two 32-bit percentages never wrap below 100.
    std::uint64_t const hostPage = hostGiven ? host : (oneKiB <= 100 ? 100 - oneKiB : 0);
    std::uint64_t const total = hostPage + oneKiB;
    setting.hostPage = static_cast<std::uint32_t>(hostPage);
    setting.oneKiB = oneKiB;
    setting.overHundred = total > 100;
    setting.unaligned = setting.overHundred ? 0 : static_cast<std::uint32_t>(100 - total);
    return setting;
}

void applyUnalignedSetting(std::ostream& out, std::ostream& err)
{
    namespace m = msg::memory;
    std::string value;
    if (!VLMEnvironmentVariables::get_env_if_present(m::kUnalignedVariable, value, true))
        return;
    UnalignedSetting const setting = parseUnalignedSetting(value);
    if (!setting.parsed) {
        err << m::kUnalignedParseFailed << m::kUnalignedValueIndent << value << "\n" << std::flush;
        std::abort();
    }
    if (setting.overHundred) {
        err << m::kUnalignedParseFailed << m::kUnalignedValueIndent << value << "\n"
            << m::kUnalignedOverHundred << m::kUnalignedHostPageLine << setting.hostPage << "\n"
            << m::kUnalignedOneKiBLine << setting.oneKiB << "\n"
            << std::flush;
    }
    out << m::kUnalignedHeader << m::kUnalignedHostPageLine << setting.hostPage << "\n"
        << m::kUnalignedOneKiBLine << setting.oneKiB << "\n"
        << m::kUnalignedRemainderLine << setting.unaligned << "\n"
        << std::flush;
}

}  // namespace pv
