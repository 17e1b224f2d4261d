// meridan-run's command line on arbitrary arguments: the input is split at
// zero bytes into arguments.

#include "Framework/engine/StartupOptions.h"
#include "stand-ins/host/CommandLine.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Parses the arguments, behind a fixed program name, against the two startup option tables; the
// outcome is ignored, so a rejected command line is no failure.
extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::vector<std::string> arguments{"meridan-run"};
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    // Pushed even when empty: "a" and a zero byte give "a" and "", and empty input gives one empty
    // argument.
    arguments.push_back(current);
    std::vector<char const*> argv;
    // These pointers reach into the strings of arguments, which must stay unchanged until parsing
    // ends.
    for (std::string const& argument : arguments)
        argv.push_back(argument.c_str());
    meridan_run::OptionTables const tables = {qor_startup_options_main, qor_startup_options_main_count,
                                              qor_startup_options_second, qor_startup_options_second_count};
    meridan_run::RunRequest request;
    meridan_run::parseCommandLine(static_cast<int>(argv.size()), argv.data(), tables, &request);
    return 0;
}
