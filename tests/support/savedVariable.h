// An environment variable that a test may change, put back as it was by cleanup().
#pragma once

#include <QByteArray>
#include <QtGlobal>

class SavedVariable
{
public:
    explicit SavedVariable(const char *name) : m_name(name) { }

    void save()
    {
        m_wasSet = qEnvironmentVariableIsSet(m_name);
        m_value = qgetenv(m_name);
    }

    void restore() const
    {
        if (m_wasSet)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_wasSet = false;
    QByteArray m_value;
};
