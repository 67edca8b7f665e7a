#include "UnInstallCompletedPage.h"

#include "ui_UnInstallCompletedPage.h"

#include "UiLogging.h"

namespace appinstaller {

UnInstallCompletedPage::UnInstallCompletedPage(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::UnInstallCompletedUI>())
{
    ui->setupUi(this);
    UNINSTALLER_CHECK_CONNECT(connect(ui->m_pUpperWidget, SIGNAL(signalClose()), this, SIGNAL(signalClose())));
    UNINSTALLER_CHECK_CONNECT(
        connect(ui->m_pCompletedBtn, SIGNAL(clicked()), this, SLOT(onCompletedBtnClicked())));
}

UnInstallCompletedPage::~UnInstallCompletedPage() = default;

void UnInstallCompletedPage::onCompletedBtnClicked()
{
    emit signalClose();
}

} // namespace appinstaller
