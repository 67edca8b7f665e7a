// The host's entry point: start the application, load the plug-in, show its widget in the main window.
#include "LumasetTool.h"
#include "PluginManager.h"
#include "WindowPlacement.h"

#include <thessel/ToolApplicationHull.h>

#include <QApplication>
#include <QDesktopWidget>
#include <QVBoxLayout>

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);

    quill::ToolApplicationHull* hull = quill::ToolApplicationHull::instance();
    hull->initialize(argc, argv, QStringLiteral("setup.xml"), QStringLiteral("LumasetTool"), false);
    hull->setAppName(QObject::tr("LumasetTool"));
    if (!hull->startApp())
        return 0;

    PluginManager::instance()->loadPlugin();
    QWidget* pluginWidget = PluginManager::instance()->getPluginWidget();
    if (!pluginWidget)
        return 0;

    LumasetTool window(nullptr);
    auto* contentLayout = new QVBoxLayout(window.getSetupUiWidget());
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(pluginWidget, 0, Qt::Alignment());
    window.show();
    WindowPlacement::compute(QApplication::desktop()->availableGeometry(-1).size(), pluginWidget->size())
        .applyTo(&window);

    // Upgrade wiring: the version number, the application record, the UpgradeTool and its connections
    // are set up here, between placing the window and running the event loop.

    const int result = hull->application()->exec();
    hull->distory();
    // Locals die in reverse order: the upgrade objects above first, then the window with the plug-in widget.
    return result;
}
