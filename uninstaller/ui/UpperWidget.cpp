/*
 * Builds the form and relays its title bar's close signal as its own.
 */
#include "UpperWidget.h"

#include "ui_UpperWidget.h"

#include "UiLog.h"

namespace appinstaller {

UpperWidget::UpperWidget(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::UpperWidgeUI>())
{
    ui->setupUi(this);
    UNINSTALLER_CHECK_CONNECT(connect(ui->m_pTopTitleWidget, SIGNAL(signalClose()), this, SIGNAL(signalClose())));
}

// Defaulted here because unique_ptr's deleter needs the complete form type.
UpperWidget::~UpperWidget() = default;

} // namespace appinstaller
