#pragma once
// A temporary machine for removal tests: home, XDG folders, registry and public desktop all inside one temp folder.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

class EngineSandbox final
{
public:
    EngineSandbox();
    // Puts the environment back as it was.
    ~EngineSandbox();
    EngineSandbox(const EngineSandbox &) = delete;
    EngineSandbox &operator=(const EngineSandbox &) = delete;

    // True only when the folders exist and every location the engine looks up lies inside the sandbox.
    bool isReady() const;
    QString root() const { return m_dir.path(); }
    QString path(const QString &relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

    QString home() const;
    QString desktop() const;
    QString programs() const;
    QString publicDesktop() const;
    QString registry() const;

    // Writes a file (and its folders); false when that failed.
    static bool writeFile(const QString &filePath, const QByteArray &content = QByteArrayLiteral("x"));

private:
    QTemporaryDir m_dir;
    QList<QPair<QByteArray, QByteArray>> m_savedEnvironment;
    bool m_ready = false;
};
