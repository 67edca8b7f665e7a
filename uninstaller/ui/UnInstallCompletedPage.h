#pragma once
// The page shown once the removal has ended: a success mark, "Uninstalled" and the button that closes the program.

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

signals:
    void signalClose();

public slots:
    void onCompletedBtnClicked();

private:
    std::unique_ptr<Ui::UnInstallCompletedUI> ui;
};

} // namespace appinstaller
