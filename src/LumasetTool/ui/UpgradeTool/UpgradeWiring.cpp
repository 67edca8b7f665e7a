/*
 * Starts a check unless one is running and turns its outcome into a bubble, the dialog or nothing.
 * The outcome comes back through onUpdateCheckOver() while runCheck() is still inside
 * checkForUpdate, so m_busy covers the dialog as well.
 */
#include "UpgradeWiring.h"

#include <QObject>
#include <QScopeGuard>

namespace {
const QString kEmptyVersion = QStringLiteral("V");
constexpr int kBubbleLeft = 155;
constexpr int kBubbleUp = 60;
} // namespace

UpgradeWiring::UpgradeWiring(Hooks hooks)
    : m_hooks(std::move(hooks))
{ }

QPoint UpgradeWiring::bubblePosition(const QRect &geometry)
{
    // A 1000 x 700 window at (100, 50) gives (100 + 500 - 155, 50 + 350 - 60) = (445, 340).
    return QPoint(geometry.x() + geometry.width() / 2 - kBubbleLeft, geometry.y() + geometry.height() / 2 - kBubbleUp);
}

void UpgradeWiring::onUpdateCheckOver(bool isNeedUpdate)
{
    if (!isNeedUpdate) {
        if (m_userRequestedCheck) {
            m_hooks.showBubble(bubblePosition(m_hooks.windowGeometry()), QObject::tr("Currently the latest version."));
            m_userRequestedCheck = false;
        }
        return;
    }
    // A check the user asked for shows its result even with prompting off.
    if (m_hooks.noPrompt() && !m_userRequestedCheck)
        return;
    // The layer found a version but gave no number: nothing worth showing.
    if (m_hooks.newVersion() == kEmptyVersion)
        return;
    if (m_hooks.execDialog() == 1)
        m_hooks.upgrade();
}

void UpgradeWiring::onShowInquiry()
{
    if (m_busy || m_hooks.versionType() != 0 || m_hooks.noPrompt())
        return;
    m_userRequestedCheck = false;
    runCheck();
}

void UpgradeWiring::onCheckRequested()
{
    if (m_busy)
        return;
    m_userRequestedCheck = true;
    runCheck();
}

void UpgradeWiring::runCheck()
{
    m_busy = true;
    // The guard also clears the flag when a hook throws; otherwise no check could start again.
    const auto done = qScopeGuard([this] { m_busy = false; });
    m_hooks.checkForUpdate();
}
