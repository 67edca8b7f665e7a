#pragma once
// A machine of a test's own: every folder the programs would touch lies inside one temporary folder, or, on Windows,
// in the throwaway wine prefix of the test pass.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

class TestSandbox final
{
public:
    // Points HOME, the XDG folders, XDG_RUNTIME_DIR, CORVANE_REGISTRY_ROOT and CORVANE_PUBLIC_DESKTOP into the
    // sandbox (elsewhere than Windows) and checks that every folder Qt and the programs work out from them resolves
    // inside it. On Windows nothing can be redirected without a way in that the programs do not have: the sandbox
    // runs only under wine, in a prefix made for the tests, and hands out that prefix's own folders.
    TestSandbox();
    // Puts the environment back as it was; on Windows also removes the files and registry keys it wrote outside
    // its folder.
    ~TestSandbox();
    TestSandbox(const TestSandbox &) = delete;
    TestSandbox &operator=(const TestSandbox &) = delete;

    // False (with a warning saying why) when a folder could not be made or one would lie outside the sandbox.
    bool isReady() const { return m_ready; }
    QString root() const;
    // A path inside root; aborts the test when relative climbs out of it.
    QString path(const QString &relative) const;

    QString home() const;
    QString documents() const;
    QString desktop() const;
    QString publicDesktop() const;
    // The start menu's Programs folder (the XDG applications folder elsewhere).
    QString programs() const;
    QString runtime() const;
    // A registration name of this sandbox's own, so that tests sharing a machine's registry never meet.
    QString guid() const { return m_guid; }
    // This process's environment as the sandbox set it, for the programs a test starts.
    QProcessEnvironment environment() const;

    // Writes a file and its folders inside the sandbox; false (with a warning) when that failed or the path lies
    // outside. On Windows the files written in the machine's folders are removed when the sandbox goes.
    bool writeFile(const QString &filePath, const QByteArray &content = QByteArrayLiteral("x"));
    // Sets values of a registry key (keyPath as RegistryKey takes it); on Windows the key goes when the sandbox goes.
    bool writeKey(const QString &keyPath, const QList<QPair<QString, QVariant>> &values);
    // A key that exists and holds no value.
    bool writeEmptyKey(const QString &keyPath);

    // Whether path resolves (links followed) inside folder; for a path that does not exist yet, its nearest
    // existing folder is resolved.
    static bool resolvesInside(const QString &path, const QString &folder);

private:
    bool setUp();
    bool isInside(const QString &path) const;
    // The folder, once the sandbox is ready; aborts the test when it has left the sandbox since.
    QString checked(const QString &folder) const;
    void cleanUpMachine();

    QTemporaryDir m_dir;
    QString m_root;
    QString m_guid;
    QList<QPair<QByteArray, QByteArray>> m_savedEnvironment;
    QStringList m_machineFiles;
    QStringList m_machineKeys;
    bool m_ready = false;
};
