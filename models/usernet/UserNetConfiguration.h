#ifndef MODELS_USERNET_USERNETCONFIGURATION_H
#define MODELS_USERNET_USERNETCONFIGURATION_H

#include "models/usernet/UserNetProxy.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class UserNetForwardHost;

/// The configuration texts of user-mode networking and the host's resolver
/// configuration, read without side effects except where a report is named.
namespace UserNetConfiguration {

/// userNetOptions: entries split at commas, trimmed of blanks, line ends and
/// tabs, empty ones skipped, lowercased, then split at the first "=" or ":".
UserNetProxy::option_list parseOptions(std::string const& text);

/// userNetSubnet in the first of the forms a.b.c.d/p, a.b.c/p, a.b/p, a/p
/// that reads all its numbers; missing parts are 0, parts keep their low
/// eight bits, the prefix is taken within 1 to 29 and the network is the
/// address with the host bits cleared. False when no form reads.
bool parseSubnet(std::string const& text, UserNetProxy::ipv4_address* network, int* prefix);

/// A dotted IPv4 address of four decimal parts up to 255.
bool parseAddress(std::string const& text, UserNetProxy::ipv4_address* address);

/// Receives the configuration's messages: severity (as components count them)
/// and text.
using Report = std::function<void(int severity, std::string const& text)>;

/// userNetPorts: opens a listener per entry "[address:]port=[address:]port"
/// through host and returns the text of actual forwards ("2223=22,8080=80").
/// A host side without address listens on 127.0.0.1; a guest side without
/// address goes to defaultGuest. Bad entries are reported and skipped.
std::string applyPortForwards(std::string const& text, UserNetProxy::ipv4_address defaultGuest,
                              UserNetForwardHost& host, Report const& report);

/// A search list split at every blank, tab and comma; each separator ends a
/// name, so two in a row give an empty name.
std::vector<std::string> splitSearchList(std::string const& text);

/// What the host's resolver configuration gives.
struct Resolver
{
    std::vector<UserNetProxy::ipv4_address> nameServers;
    std::vector<std::string> searchList;
};

/// The IPv4 "nameserver" entries in order (at most 3, as the host's resolver
/// takes them) and the last "search" line's names (at most 6), else the last
/// "domain" line's name whole. Reads at most 64 KiB; a file that cannot be
/// read gives nothing.
Resolver readResolvConf(std::string const& path);
/// The same from the file's text.
Resolver parseResolvConf(std::string const& text);

}  // namespace UserNetConfiguration

#endif
