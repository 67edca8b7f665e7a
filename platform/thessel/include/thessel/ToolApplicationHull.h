// Starts and ends a toolkit application: the application object, its settings, translations and single instance.
#pragma once

#include <QString>

#include <memory>

class QApplication;
class QLockFile;
class QTranslator;

namespace quill {

// One hull per process. Typical use:
//   hull->initialize(argc, argv, "setup.xml", "MyTool", false);
//   if (!hull->startApp()) return 0;
//   ... hull->application()->exec(); hull->distory();
//
// initialize() only records its arguments. startApp():
//  - creates the QApplication (or adopts one that already exists, which the hull then never deletes);
//  - reads the set-up file from the program's folder: any root element with the children <Language>
//    (0 English, 1 Chinese) and <VersionType> (an integer); a missing file, element or unknown value
//    gives English and version type 0, and so does a file that is a link, not a regular file or over 1 MiB
//    (it is never read);
//  - installs translations/<name>_en.qm or translations/<name>_zh.qm from the program's folder, <name>
//    being initialize()'s second argument; a missing file leaves the texts untranslated;
//  - refuses (returns false) while another process of this user runs the same application: it holds a
//    lock file "<name>.lock" in the user's runtime folder (QStandardPaths::RuntimeLocation, i.e.
//    $XDG_RUNTIME_DIR on Linux, the profile folder on Windows). A lock left by a crashed process is taken
//    over, also when this process got the crashed one's id.
// The hull deletes the application object it created when the process exits: first thing at exit when
// distory() was called (main()'s windows are gone by then), otherwise after the statics created later.
class ToolApplicationHull final
{
public:
    enum Language { English = 0, Chinese = 1 };

    static ToolApplicationHull *instance();

    // argc and argv must outlive the application, as QApplication requires. allowMultipleInstances
    // switches the single-instance refusal off.
    void initialize(int argc, char **argv, const QString &setupFile, const QString &name, bool allowMultipleInstances);
    void setAppName(const QString &appName);
    QString appName() const;

    bool startApp();
    QApplication *application() const;
    Language language() const;
    int versionType() const;

    // Ends the run: removes the translator and gives the single-instance lock back. The application
    // object stays until exit, because windows may still exist when this is called.
    void distory();

    // The lock file startApp() holds for the application called `name`.
    static QString lockFilePath(const QString &name);

    ~ToolApplicationHull();

private:
    ToolApplicationHull();
    ToolApplicationHull(const ToolApplicationHull &) = delete;
    ToolApplicationHull &operator=(const ToolApplicationHull &) = delete;

    void readSetup();
    void installTranslations();
    static void deleteOwnedApplication();

    int m_argc = 0;
    char **m_argv = nullptr;
    QString m_setupFile;
    QString m_name;
    QString m_appName;
    bool m_allowMultiple = false;
    Language m_language = English;
    int m_versionType = 0;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QTranslator> m_translator;
    bool m_started = false;
};

} // namespace quill
