// The host's one point of contact with the Lumaset plug-in: loading, its widget, commands and callbacks.
#pragma once

#include "LumasetPluginInterface.h"

#include <quillon/UiSingleton.h>

#include <QMap>
#include <QObject>
#include <QString>

class PluginManager final : public QObject, public quillui::UiSingleton<PluginManager>
{
    Q_OBJECT
public:
    static constexpr char PluginKey[] = "LumasetPlugin";

    // The plug-in file beside the program: ".../LumasetToolPlugins/LumasetPlugin" plus the platform suffix.
    static QString pluginFilePath();

    // Usually reached through instance(); tests may make their own.
    PluginManager();
    ~PluginManager() override;

    // Loads exactly pluginFilePath() (a link to the plug-in counts), never a file of a similar name beside it.
    bool loadPlugin();
    QWidget *getPluginWidget();
    void fixUpgrade();
    void setUpgradeTime();
    void emitAlarmTip(bool start);

    // Handed to the plug-in; `context` is the PluginManager. They may be called from any thread.
    static void alarmTipCallback(bool start, void *context);
    static void showInquiryCallback(void *context);

signals:
    void signalStartAlarmTip();
    void signalStopAlarmTip();
    void signalShowInquiryIfDialog();

private:
    LumasetPluginInterface *lumasetPlugin() const;

    // Not owned: the plug-in's objects live until the process ends.
    QMap<QString, Interface *> m_pluginMap;
};
