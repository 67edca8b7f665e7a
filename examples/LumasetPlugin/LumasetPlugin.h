// The sample plug-in's root object: meets the host's interface and hands out a small page to try the host with.
#pragma once

#include "LumasetPluginInterface.h"

#include <QMutex>
#include <QObject>
#include <QPointer>

class SamplePage;

class LumasetPlugin final : public QObject, public LumasetPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LumasetPluginInterface_iid FILE "LumasetPlugin.json")
public:
    LumasetPlugin();

    QString pluginName() const override;
    QWidget *getWidget() override;
    void fixUpgrade() override;
    void setUpgradeTime() override;
    void setShowInquiryCallback(ShowInquiryCallback callback, void *context) override;
    void setAlarmTipCallback(AlarmTipCallback callback, void *context) override;

    // Callable from any thread, as the host allows.
    void raiseAlarm(bool start);
    void askForUpgradeCheck();

private:
    QMutex m_mutex; // guards the callbacks: the page may call them from a worker thread
    AlarmTipCallback m_alarmCallback = nullptr;
    void *m_alarmContext = nullptr;
    ShowInquiryCallback m_inquiryCallback = nullptr;
    void *m_inquiryContext = nullptr;
    // The host owns the page once it has it; this only notices when it goes.
    QPointer<SamplePage> m_page;
};
