// Sets (or, given no value, takes out) an environment variable for the life of the object, then puts back
// what was there.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

class ScopedEnv
{
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
        {
            previous_ = old;
        }
        if (value)
        {
            setenv(name, value->c_str(), 1);
        }
        else
        {
            unsetenv(name);
        }
    }
    ~ScopedEnv()
    {
        if (previous_)
        {
            setenv(name_, previous_->c_str(), 1);
        }
        else
        {
            unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> previous_;
};
