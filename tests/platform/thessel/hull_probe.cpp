// Starts an application through the hull the way the host does and reports what the hull decided.
// Usage: hull_probe <name> [hold] [early-singleton] [own-pid-lock|dead-pid-lock] [desktop]. "hold" keeps the
// application running until stdin closes; "own-pid-lock" first leaves the lock file an instance with this process's
// id would leave, as a killed instance leaves it where the next process gets the same id (as under wine);
// "dead-pid-lock" the same for an id that no process has; "desktop" asks for the desktop's geometry as the host does
// when it places its window.
#include <quillon/UiSingleton.h>

#include <thessel/ToolApplicationHull.h>

#include <QApplication>
#include <QDesktopWidget>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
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

// The highest process id Linux hands out, and not a multiple of four as Windows' ids are: no process has it.
constexpr char kDeadPid[] = "4194303";

// What QLockFile writes for this process, put where the hull looks for its lock; for another process id, the
// same with that id.
bool leaveLock(const QString &name, const QByteArray &pid)
{
    QTemporaryDir scratch;
    QLockFile own(scratch.filePath(QStringLiteral("own.lock")));
    if (!scratch.isValid() || !own.tryLock(0))
        return false;
    QFile written(scratch.filePath(QStringLiteral("own.lock")));
    if (!written.open(QIODevice::ReadOnly))
        return false;
    QByteArray content = written.readAll();
    written.close();
    own.unlock();
    if (!pid.isEmpty())
        content = pid + content.mid(content.indexOf('\n'));
    QFile lock(quill::ToolApplicationHull::lockFilePath(name));
    return !content.isEmpty() && lock.open(QIODevice::WriteOnly) && lock.write(content) == content.size();
}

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

    const bool ownPid = hasArgument(argc, argv, "own-pid-lock");
    if ((ownPid || hasArgument(argc, argv, "dead-pid-lock"))
        && !leaveLock(QString::fromLocal8Bit(argv[1]), ownPid ? QByteArray() : QByteArray(kDeadPid))) {
        std::printf("no lock left\n");
        return 3;
    }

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
