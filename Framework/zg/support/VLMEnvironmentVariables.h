#ifndef FRAMEWORK_ZG_SUPPORT_VLMENVIRONMENTVARIABLES_H
#define FRAMEWORK_ZG_SUPPORT_VLMENVIRONMENTVARIABLES_H

#include <exception>
#include <string>

namespace zg {

/// Thrown by VLMEnvironmentVariables::get_env for an unset variable.
class EnVarNotPresent : public std::exception
{
public:
    char const* what() const noexcept override;
};

}  // namespace zg

/// Marker class: its type name is the key under which the process-wide
/// environment mutex is kept in the named singleton table.
class EnvMutex
{};

/// Every access to the process environment, serialised across all threads and
/// all framework copies of the process by one mutex (the EnvMutex).
class VLMEnvironmentVariables
{
public:
    /// The variable's value; throws zg::EnVarNotPresent when it is not set.
    static std::string get_env(char const* name);
    /// True with the value copied when the variable is set; false with value
    /// unchanged otherwise. Takes the lock only when lock is true.
    static bool get_env_if_present(char const* name, std::string& value, bool lock);
    /// Whether the variable is set; an empty value counts as set.
    static bool is_env_present(char const* name);
    static bool is_env_present(std::string const& name);
    /// Takes this framework copy's one reference on the process-wide mutex,
    /// finding or making it; does nothing when the copy already holds it. The
    /// start-up code calls it at load and drops the reference at unload.
    static void acquire_env_mutex();
    /// Sets the variable, replacing its value. Callers pass a non-empty value.
    /// False when the system refuses (for example for a name holding "=").
    static bool set_env_nonempty(char const* name, char const* value);
};

#endif
