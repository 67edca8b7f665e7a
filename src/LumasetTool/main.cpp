// The host's entry point: start the application, load the plug-in, show its widget in the main window.
#include "LumasetTool.h"
#include "PluginManager.h"
#include "UpgradeTool.h"
#include "UpgradeVersion.h"
#include "UpgradeWiring.h"
#include "WindowPlacement.h"

#include <quillon/WarningDialog.h>

#include <thessel/ToolApplicationHull.h>

#include <QApplication>
#include <QScreen>
#include <QVBoxLayout>

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);

    quill::ToolApplicationHull *hull = quill::ToolApplicationHull::instance();
    hull->initialize(argc, argv, QStringLiteral("setup.xml"), QStringLiteral("LumasetTool"), false);
    hull->setAppName(QObject::tr("LumasetTool"));
    if (!hull->startApp())
        return 0;

    PluginManager::instance()->loadPlugin();
    QWidget *pluginWidget = PluginManager::instance()->getPluginWidget();
    if (!pluginWidget)
        return 0;

    LumasetTool window(nullptr);
    auto *contentLayout = new QVBoxLayout(window.getSetupUiWidget());
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(pluginWidget, 0, Qt::Alignment());
    // The keyboard starts in the page, not on the first title-bar button (which would show its focus frame at once);
    // Tab reaches the title bar after the page.
    pluginWidget->setFocus(Qt::OtherFocusReason);
    window.show();
    // The primary screen's available area (what QDesktopWidget::availableGeometry(-1) gave before Qt deprecated it).
    const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
    WindowPlacement::apply(&window, pluginWidget, available);

    // Upgrade wiring: the version number, the application record, the UpgradeTool and its connections
    // are set up here, between placing the window and running the event loop.
    upgrade::tagAppProperty appProperty;
    appProperty.language = hull->language();
    appProperty.versionType = hull->versionType();
    appProperty.appName = "lumaset";
    appProperty.version = UpgradeVersion::fromVersionText(window.version());
    UpgradeTool upgradeTool(appProperty, nullptr);
    // A download's window stays above the main window, and closing the main window still ends the program.
    upgradeTool.setDownloadOwner(&window);
    // The wiring keeps the userRequestedCheck flag and decides what each check leads to.
    UpgradeWiring::Hooks hooks;
    hooks.noPrompt = [&upgradeTool] { return upgradeTool.noPrompt(); };
    hooks.newVersion = [&upgradeTool] { return upgradeTool.newVersion(); };
    hooks.versionType = [hull] { return hull->versionType(); };
    hooks.checkForUpdate = [&upgradeTool] { upgradeTool.checkForUpdate(); };
    hooks.execDialog = [&upgradeTool] { return upgradeTool.exec(); };
    hooks.upgrade = [&upgradeTool] { upgradeTool.onUpgrade(); };
    hooks.windowGeometry = [&window] { return QRect(window.pos(), window.size()); };
    hooks.showBubble = [&window](const QPoint &point, const QString &text) {
        quillui::WarningDialog::showWarningDialog(point, quillui::WarningDialog::PictureType(1), text, &window, nullptr,
                                                  nullptr);
    };
    UpgradeWiring upgradeWiring(hooks);
    QObject::connect(&upgradeTool, &UpgradeTool::signalUpdateCheckOver,
                     [&upgradeWiring](bool isNeedUpdate) { upgradeWiring.onUpdateCheckOver(isNeedUpdate); });
    QObject::connect(&window, &LumasetTool::signalShowInquiryIfDialog,
                     [&upgradeWiring] { upgradeWiring.onShowInquiry(); });
    QObject::connect(&window, &LumasetTool::signalCheckUpdate, [&upgradeWiring] { upgradeWiring.onCheckRequested(); });

    const int result = hull->application()->exec();
    hull->distory();
    // Locals die in reverse order: the upgrade objects above first, then the window with the plug-in widget.
    return result;
}
