// Starts an application through the hull the way the host does and reports what the hull decided.
// Usage: hull_probe <name> [hold] [early-singleton] [desktop]. "hold" keeps the application running until stdin
// closes; "desktop" asks for the desktop's geometry as the host does when it places its window.
#include <quillon/UiSingleton.h>

#include <thessel/ToolApplicationHull.h>

#include <QApplication>
#include <QDesktopWidget>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {
// A QObject singleton like the host's plug-in manager; created before or after the application.
class ProbeSingleton final : public QObject, public quillui::UiSingleton<ProbeSingleton>
{ };

bool hasArgument(int argc, char **argv, const char *wanted)
{
    for (int i = 2; i < argc; ++i)
        if (std::strcmp(argv[i], wanted) == 0)
            return true;
    return false;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    if (hasArgument(argc, argv, "early-singleton"))
        ProbeSingleton::instance();

    quill::ToolApplicationHull *hull = quill::ToolApplicationHull::instance();
    hull->initialize(argc, argv, QStringLiteral("setup.xml"), QString::fromLocal8Bit(argv[1]), false);
    hull->setAppName(QStringLiteral("probe"));
    if (!hull->startApp()) {
        std::printf("refused\n");
        return 0;
    }
    ProbeSingleton::instance()->setObjectName(QStringLiteral("probe"));
    std::printf("started language=%d versionType=%d text=%s\n", int(hull->language()), hull->versionType(),
                QCoreApplication::translate("Probe", "Hello").toUtf8().constData());
    std::fflush(stdout);

    if (hasArgument(argc, argv, "hold")) {
        std::string line;
        std::getline(std::cin, line);
    }
    QWidget window;
    window.show();
    if (hasArgument(argc, argv, "desktop"))
        std::printf("desktop=%d\n", QApplication::desktop()->availableGeometry(&window).width());
    std::fflush(stdout);
    QTimer::singleShot(0, hull->application(), &QCoreApplication::quit);
    const int result = hull->application()->exec();
    hull->distory();
    return result;
}
