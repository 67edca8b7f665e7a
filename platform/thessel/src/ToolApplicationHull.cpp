#include "thessel/ToolApplicationHull.h"
#include "ThesselLog.h"

#include <xmlguard/GuardedFile.h>
#include <xmlguard/XmlGuard.h>

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QLockFile>
#include <QtGui/qtguiglobal.h>
#if QT_CONFIG(opengl)
#include <QOpenGLContext>
#endif
#include <QStandardPaths>
#include <QTranslator>

#include <cstdlib>

namespace quill {

namespace {
// Created by startApp() and deleted at exit; null when the hull adopted someone else's application.
QApplication *ownedApplication = nullptr;

// A lock that names this very process was left by an ended one whose id the system handed on to us (wine does so
// at once): no live process can hold it, yet QLockFile counts it alive. Removing it still fails while any process
// really holds it (Windows does not delete a file open without delete sharing; elsewhere the holder's file lock
// stops it), so a live instance keeps refusing the next.
bool takeOverLockOfThisProcessId(QLockFile *lock)
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (lock->error() != QLockFile::LockFailedError || !lock->getLockInfo(&pid, &host, &application)
        || pid != QCoreApplication::applicationPid())
        return false;
    qCDebug(lcHull) << "the lock names this process's id; taking it over";
    return lock->removeStaleLockFile() && lock->tryLock(0);
}
} // namespace

ToolApplicationHull::ToolApplicationHull() = default;

ToolApplicationHull::~ToolApplicationHull() = default;

ToolApplicationHull *ToolApplicationHull::instance()
{
    static ToolApplicationHull hull;
    return &hull;
}

void ToolApplicationHull::initialize(int argc, char **argv, const QString &setupFile, const QString &name,
                                     bool allowMultipleInstances)
{
    m_argc = argc;
    m_argv = argv;
    m_setupFile = setupFile;
    m_name = name;
    m_allowMultiple = allowMultipleInstances;
}

void ToolApplicationHull::setAppName(const QString &appName)
{
    m_appName = appName;
    if (QCoreApplication::instance())
        QCoreApplication::setApplicationName(appName);
}

QString ToolApplicationHull::appName() const
{
    return m_appName;
}

QString ToolApplicationHull::lockFilePath(const QString &name)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QLatin1Char('/') + name + QLatin1String(".lock");
}

bool ToolApplicationHull::startApp()
{
    if (m_started)
        return true;
    if (!QCoreApplication::instance()) {
        ownedApplication = new QApplication(m_argc, m_argv);
        // For a run that ends without distory() (refused, or nothing to show): few Qt statics exist by then.
        std::atexit(&ToolApplicationHull::deleteOwnedApplication);
    }
    if (!m_appName.isEmpty())
        QCoreApplication::setApplicationName(m_appName);

    if (!m_allowMultiple) {
        const QString path = lockFilePath(m_name.isEmpty() ? QStringLiteral("quill") : m_name);
        auto lock = std::make_unique<QLockFile>(path);
        // 0: a lock counts as stale only when the process that holds it is gone.
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0) && !takeOverLockOfThisProcessId(lock.get())) {
            qCDebug(lcHull) << "another instance holds" << QDir::toNativeSeparators(path) << lock->error();
            return false;
        }
        m_lock = std::move(lock);
    }

    readSetup();
    installTranslations();
    m_started = true;
    return true;
}

void ToolApplicationHull::readSetup()
{
    m_language = English;
    m_versionType = 0;
    if (m_setupFile.isEmpty())
        return;
    const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + m_setupFile;
    // The program's own file: a link is not followed, and a FIFO, a device or a huge file is never read.
    const GuardedFile::Content file = GuardedFile::read(path);
    if (!file.isRead()) {
        qCDebug(lcHull) << "no set-up file" << QDir::toNativeSeparators(path) << file.why;
        return;
    }
    const QByteArray &content = file.bytes;
    QString why;
    if (!XmlGuard::isSafeToParse(content, &why)) {
        qCDebug(lcHull) << "set-up file not read:" << QDir::toNativeSeparators(path) << why;
        return;
    }
    QDomDocument document;
    if (!document.setContent(content)) {
        qCDebug(lcHull) << "set-up file is not XML" << QDir::toNativeSeparators(path);
        return;
    }
    const QDomElement root = document.documentElement();
    bool ok = false;
    const int language = root.firstChildElement(QStringLiteral("Language")).text().trimmed().toInt(&ok);
    if (ok && language == Chinese)
        m_language = Chinese;
    const int versionType = root.firstChildElement(QStringLiteral("VersionType")).text().trimmed().toInt(&ok);
    if (ok)
        m_versionType = versionType;
}

void ToolApplicationHull::installTranslations()
{
    const QString suffix = m_language == Chinese ? QStringLiteral("_zh") : QStringLiteral("_en");
    const QString folder = QCoreApplication::applicationDirPath() + QLatin1String("/translations");
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(m_name + suffix, folder)) {
        qCDebug(lcHull) << "no translations" << QDir::toNativeSeparators(folder + QLatin1Char('/') + m_name + suffix);
        return;
    }
    QCoreApplication::installTranslator(translator.get());
    m_translator = std::move(translator);
}

void ToolApplicationHull::distory()
{
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    m_lock.reset();
    m_started = false;
    // Exit handlers run in reverse order of registration. Registered now, after the event loop, this one runs
    // first at exit: after main()'s windows are gone, before the Qt statics the run created are torn down.
    // A static Qt creates only after this point is gone by then, so create the one that destroying windows needs
    // now: every window asks for the current GL context as it goes, and a run that ended before its first paint
    // has never done so (the application's desktop window then crashed the exit).
#if QT_CONFIG(opengl)
    QOpenGLContext::currentContext();
#endif
    if (ownedApplication)
        std::atexit(&ToolApplicationHull::deleteOwnedApplication);
}

QApplication *ToolApplicationHull::application() const
{
    return qobject_cast<QApplication *>(QCoreApplication::instance());
}

ToolApplicationHull::Language ToolApplicationHull::language() const
{
    return m_language;
}

int ToolApplicationHull::versionType() const
{
    return m_versionType;
}

void ToolApplicationHull::deleteOwnedApplication()
{
    // A hull that was never ended still has its translator installed; it goes before the application.
    ToolApplicationHull *hull = instance();
    if (hull->m_translator) {
        QCoreApplication::removeTranslator(hull->m_translator.get());
        hull->m_translator.reset();
    }
    delete ownedApplication;
    ownedApplication = nullptr;
}

} // namespace quill
