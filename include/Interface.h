// Common base of every plug-in the host loads; the host finds it in a plug-in's root object by dynamic_cast.
#pragma once

#include <QString>

class Interface
{
public:
    virtual ~Interface() = default;

    // A short, stable name of the plug-in, for diagnostics. The host never relies on it.
    virtual QString pluginName() const = 0;
};
