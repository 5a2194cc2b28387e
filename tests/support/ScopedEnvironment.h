// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// One environment variable changed for a scope, with Qt's own calls only, so
// that the tests built for Windows can use it too.

#include <QByteArray>
#include <QtGlobal>

// The environment variable Name set to Value (unset for a null Value; set to
// nothing for an empty one) for the object's life, and put back after as it
// was: set to what it held, or unset.
class TScopedEnvironment
{
public:
    TScopedEnvironment(const char* Name, const QByteArray& Value)
        : FName(Name), FHad(qEnvironmentVariableIsSet(Name)), FOld(qgetenv(Name))
    {
        if (Value.isNull())
            qunsetenv(Name);
        else
            qputenv(Name, Value);
    }
    ~TScopedEnvironment()
    {
        if (FHad)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }
    TScopedEnvironment(const TScopedEnvironment&) = delete;
    TScopedEnvironment& operator=(const TScopedEnvironment&) = delete;

private:
    const char* FName;
    bool FHad;
    QByteArray FOld;
};
