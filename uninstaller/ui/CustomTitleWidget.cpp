#include "CustomTitleWidget.h"

#include "UiLog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace appinstaller {

namespace {
const QSize kIconSize(32, 32);
const QSize kCloseSize(24, 24);
constexpr char kIconPath[] = ":/Uninstall/Images/icon.ico";
constexpr char kTitleStyle[] = "font-size: 16px; color: #FFFFFF; letter-spacing: -0.39px; font-weight: bold ";
constexpr char kCloseStyle[] =
    "background:transparent; border:none; border-image:url(:/Uninstall/Images/common_close.svg);";
} // namespace

CustomTitleWidget::CustomTitleWidget(QWidget *parent)
    : Orvix::CFancyTitle(parent)
{
    m_pIconLabel = new QLabel(this);
    m_pIconLabel->setObjectName(QStringLiteral("m_pIconLabel"));
    m_pIconLabel->setFixedSize(kIconSize);
    m_pIconLabel->setPixmap(
        QPixmap(QLatin1String(kIconPath)).scaled(kIconSize, Qt::KeepAspectRatio, Qt::FastTransformation));

    m_pTitleLabel = new QLabel(this);
    m_pTitleLabel->setObjectName(QStringLiteral("m_pTitleLabel"));
    m_pTitleLabel->setText(tr("Corvane"));
    m_pTitleLabel->setStyleSheet(QLatin1String(kTitleStyle));

    m_pCloseBtn = new QPushButton(this);
    m_pCloseBtn->setObjectName(QStringLiteral("m_pCloseBtn"));
    m_pCloseBtn->setFixedSize(kCloseSize);
    m_pCloseBtn->setStyleSheet(QLatin1String(kCloseStyle));

    m_pLayout = new QHBoxLayout(this);
    m_pLayout->addWidget(m_pIconLabel);
    m_pLayout->addWidget(m_pTitleLabel);
    m_pLayout->addWidget(m_pCloseBtn);
    m_pLayout->setContentsMargins(20, 16, 16, 0);

    m_pIconLabel->hide();

    UNINSTALLER_CHECK_CONNECT(connect(m_pCloseBtn, SIGNAL(clicked()), this, SIGNAL(signalClose())));
}

CustomTitleWidget::~CustomTitleWidget() = default;

} // namespace appinstaller
