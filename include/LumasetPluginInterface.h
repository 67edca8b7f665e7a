// The interface of the Lumaset plug-in as the host uses it: its widget, two commands and two callbacks.
#pragma once

#include "Interface.h"

class QWidget;

// Plain function callbacks; the plug-in may call them from any thread, always with the context it was given.
using AlarmTipCallback = void (*)(bool start, void *context);
using ShowInquiryCallback = void (*)(void *context);

// Qt plug-in metadata IID of Lumaset plug-ins.
#define LumasetPluginInterface_iid "com.corvane.LumasetPluginInterface/1.0"

class LumasetPluginInterface : public Interface
{
public:
    // The plug-in's interface version, for diagnostics; the host never relies on it.
    virtual int interfaceVersion() const { return 1; }

    // The plug-in's main widget; from the moment the host puts it into a layout it belongs to the host's window.
    virtual QWidget *getWidget() = 0;
    // The "Repair Upgrade" title-bar command.
    virtual void fixUpgrade() = 0;
    // The "Set upgrade time" title-bar command.
    virtual void setUpgradeTime() = 0;
    // Calling `callback(context)` asks the host for its automatic upgrade check.
    virtual void setShowInquiryCallback(ShowInquiryCallback callback, void *context) = 0;
    // Calling `callback(true, context)` asks the host to blink "Repair Upgrade", false to stop.
    virtual void setAlarmTipCallback(AlarmTipCallback callback, void *context) = 0;
};
