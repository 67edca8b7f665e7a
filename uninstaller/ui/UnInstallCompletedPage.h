#pragma once
// The page shown once the removal has ended: how it ended ("Uninstalled", partly, nothing removed and why, the folder
// not found) and the button that closes the program.

#include "InstallProcessMgr.h"

#include <QStringList>
#include <QWidget>

#include <memory>

namespace Ui {
class UnInstallCompletedUI;
}

namespace appinstaller {

class UnInstallCompletedPage final : public QWidget
{
    Q_OBJECT

public:
    explicit UnInstallCompletedPage(QWidget *parent);
    ~UnInstallCompletedPage() override;

    // Shows how the removal ended and what the user can do next: reason says why nothing was removed, location is
    // the recorded install location, left the first of what stayed.
    void showOutcome(InstallProcessMgr::Outcome outcome, InstallProcessMgr::Reason reason, const QString &location,
                     const QStringList &left);

signals:
    void signalClose();

public slots:
    void onCompletedBtnClicked();

private:
    std::unique_ptr<Ui::UnInstallCompletedUI> ui;
};

} // namespace appinstaller
