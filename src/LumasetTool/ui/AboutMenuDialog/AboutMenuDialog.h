// The about popup of the host's title bar: logo, name, version, licences; it also opens the user manual.
#pragma once

#include <quillon/Widget.h>

namespace Ui {
class AboutMenuDialog;
}

class AboutMenuDialog final : public quillui::Widget
{
    Q_OBJECT

public:
    explicit AboutMenuDialog(QWidget *parent = nullptr);
    ~AboutMenuDialog() override;

    void setName(const QString &name);
    void setVersion(const QString &version);
    QString version() const;

    // The manual's path below the program's folder for the hull's language and version type.
    static QString userManualRelativePath(int language, int versionType);

    // Opens the manual of that language and version type; see onUserManual().
    bool openUserManual(int language, int versionType);

signals:
    void signalCheckUpdate();

public slots:
    // Opens the manual for the hull's language and version type. True when the desktop took its URL;
    // false after telling the user that it is missing or could not be opened.
    bool onUserManual();

private slots:
    bool onOpenSourceSoftwareLicenses();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void init();
    QString programFolder() const;

    Ui::AboutMenuDialog *ui;
};
