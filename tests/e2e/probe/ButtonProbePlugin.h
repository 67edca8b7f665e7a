#pragma once
// The test-only Qt plug-in that starts a ButtonProbe in the program under test. Qt loads it when the environment
// names it: QT_PLUGIN_PATH=<folder holding generic/> and QT_QPA_GENERIC_PLUGINS=corvanebuttonprobe:<list file>.

#include <QGenericPlugin>

class ButtonProbePlugin final : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "ButtonProbePlugin.json")
public:
    QObject *create(const QString &key, const QString &parameters) override;
};
