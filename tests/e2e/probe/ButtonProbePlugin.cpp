#include "ButtonProbePlugin.h"

#include "ButtonProbe.h"

QObject *ButtonProbePlugin::create(const QString &key, const QString &parameters)
{
    if (key.compare(QLatin1String("corvanebuttonprobe"), Qt::CaseInsensitive) != 0 || parameters.isEmpty())
        return nullptr;
    // Qt keeps the object, and deletes it, with the application object.
    return new ButtonProbe(parameters);
}
