// An environment variable as one test sets it, put back when the test ends. For the stand-in's
// host-side tests only: it takes the host's own setenv.
#pragma once

#include <cstdlib>
#include <string>

class VariableOverride
{
public:
    // Only keeps what is there, for a test that sets the variable itself.
    explicit VariableOverride(const char *name)
        : m_name(name)
    {
        const char *previous = std::getenv(name);
        m_hadPrevious = previous != nullptr;
        if (previous)
            m_previous = previous;
    }

    // A null value removes the variable.
    VariableOverride(const char *name, const char *value)
        : VariableOverride(name)
    {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

    ~VariableOverride()
    {
        if (m_hadPrevious)
            setenv(m_name.c_str(), m_previous.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

    VariableOverride(const VariableOverride &) = delete;
    VariableOverride &operator=(const VariableOverride &) = delete;

private:
    std::string m_name;
    bool m_hadPrevious = false;
    std::string m_previous;
};
