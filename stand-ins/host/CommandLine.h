#ifndef STAND_INS_HOST_COMMANDLINE_H
#define STAND_INS_HOST_COMMANDLINE_H

#include "Framework/engine/StartupOptions.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace meridan_run {

/// What the command line asks for. Settings and parameters keep their order.
struct RunRequest
{
    bool help = false;
    bool version = false;
    bool listParams = false;
    bool taviServer = false;
    bool taviPrintPortNumber = false;
    bool taviAllowRemote = false;
    bool vokaLog = false;
    /// Start the remote debug-interface server (plug-in parameters with -C
    /// REMOTE_CONNECTION.VOKAServer.<name>=<value>).
    bool vokaServer = false;
    /// "--output FILE": where every listing goes, --list-params too; empty
    /// for the standard output. Also among the settings, for the engine's
    /// listings.
    std::string output;
    /// Start-up settings of the engine: name, value ("" for a flag).
    std::vector<std::pair<std::string, std::string>> settings;
    /// "-C NAME=VALUE": name, value.
    std::vector<std::pair<std::string, std::string>> parameters;
};

/// The option tables the command line knows: main and second.
struct OptionTables
{
    qor_startup_option const* main;
    std::size_t mainCount;
    qor_startup_option const* second;
    std::size_t secondCount;
};

/// Reads argv[1..argc-1]. Options are "--name", "--name=value", "--name
/// value" for options with a value, "-C NAME=VALUE" and "-b BREAKPOINT". Names of
/// the tables that this host does not support are refused by name, and so
/// are "--output" without a listing and "--tavi-allow-remote" without
/// "--tavi-server". "" on success, else the error text (without the program
/// prefix).
std::string parseCommandLine(int argc, char const* const* argv, OptionTables const& tables, RunRequest* request);

/// Whether the host supports the option of that name.
bool isSupportedOption(std::string const& name);

/// The --help text: the supported options of the tables with their help
/// texts, hidden ones ("@") left out. Each line names its option once: a
/// help text that is itself the option's form ("--dump [INST=]...", "-b
/// ...") becomes the line's form, "ARGUMENT: what it does" gives the form's
/// argument.
std::string helpText(OptionTables const& tables);

}  // namespace meridan_run

#endif
