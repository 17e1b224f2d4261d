/*
 * Changes one environment variable for the lifetime of an object and puts the earlier state back
 * in the destructor. Objects for the same variable must end in reverse order of creation, or an
 * outer value is restored too early.
 */
#ifndef TESTS_SUPPORT_SCOPEDENV_H
#define TESTS_SUPPORT_SCOPEDENV_H

#include <cstdlib>
#include <string>

namespace zg_test {

/// Sets (value non-null) or unsets the variable, restoring what it was.
class ScopedEnv
{
public:
    ScopedEnv(char const* name, char const* value) : name_(name)
    {
        if (char const* old = std::getenv(name)) {
            hadValue_ = true;
            // Copied, because the setenv or unsetenv below may invalidate the pointer from getenv.
            // A variable set to an empty string still counts as set.
            old_ = old;
        }
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (hadValue_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(ScopedEnv const&) = delete;
    ScopedEnv& operator=(ScopedEnv const&) = delete;

private:
    // Not copied: the name must stay valid until the destructor has used it.
    char const* name_;
    bool hadValue_ = false;
    std::string old_;
};

}  // namespace zg_test

#endif
