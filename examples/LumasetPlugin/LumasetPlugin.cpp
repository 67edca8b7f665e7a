/*
 * Hands the host one page, built on first request, and relays calls both ways. Host commands end
 * up in the page's log, while raiseAlarm and askForUpgradeCheck call back into the host. Each
 * callback and its context are stored and read as a pair under one mutex.
 */
#include "LumasetPlugin.h"

#include "SamplePage.h"

#include <QMutexLocker>

LumasetPlugin::LumasetPlugin() = default;

QString LumasetPlugin::pluginName() const
{
    return QStringLiteral("LumasetPlugin");
}

QWidget *LumasetPlugin::getWidget()
{
    // The QPointer turns null when the page is deleted, so the next call builds a new one.
    if (!m_page)
        m_page = new SamplePage(this);
    return m_page;
}

void LumasetPlugin::fixUpgrade()
{
    if (m_page)
        m_page->logHostCall(QStringLiteral("fixUpgrade()"));
}

void LumasetPlugin::setUpgradeTime()
{
    if (m_page)
        m_page->logHostCall(QStringLiteral("setUpgradeTime()"));
}

void LumasetPlugin::setShowInquiryCallback(ShowInquiryCallback callback, void *context)
{
    QMutexLocker locker(&m_mutex);
    m_inquiryCallback = callback;
    m_inquiryContext = context;
}

void LumasetPlugin::setAlarmTipCallback(AlarmTipCallback callback, void *context)
{
    QMutexLocker locker(&m_mutex);
    m_alarmCallback = callback;
    m_alarmContext = context;
}

void LumasetPlugin::raiseAlarm(bool start)
{
    AlarmTipCallback callback;
    void *context;
    {
        // Copied under the lock but called after it is released: the mutex is not recursive, so a
        // callback that registers another one would otherwise deadlock.
        QMutexLocker locker(&m_mutex);
        callback = m_alarmCallback;
        context = m_alarmContext;
    }
    if (callback)
        callback(start, context);
}

void LumasetPlugin::askForUpgradeCheck()
{
    ShowInquiryCallback callback;
    void *context;
    {
        QMutexLocker locker(&m_mutex);
        callback = m_inquiryCallback;
        context = m_inquiryContext;
    }
    if (callback)
        callback(context);
}
