#pragma once
// The page shown once the removal has ended: how it ended ("Uninstalled", partly, or refused) and the button that
// closes the program.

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

    // Shows how the removal ended: outcome is an InstallProcessMgr::Outcome (anything else counts as partly),
    // location the recorded install location, left the first paths that stayed.
    void showOutcome(int outcome, const QString &location, const QStringList &left);

signals:
    void signalClose();

public slots:
    void onCompletedBtnClicked();

private:
    std::unique_ptr<Ui::UnInstallCompletedUI> ui;
};

} // namespace appinstaller
