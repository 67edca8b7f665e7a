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
// The glyph on no background; with the keyboard's focus a white ring round it (a background, as the border is
// the glyph's image) shows where Tab has got to.
constexpr char kCloseStyle[] =
    "QPushButton { background:transparent; border:none; border-image:url(:/Uninstall/Images/common_close.svg); }"
    "QPushButton:focus { outline: none; border-radius: 12px; background: qradialgradient(cx:0.5, cy:0.5, radius:0.5, "
    "fx:0.5,"
    " fy:0.5, stop:0 transparent, stop:0.8 transparent, stop:0.84 #FFFFFF, stop:1 #FFFFFF); }";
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
    // Only a glyph: the tool tip is also what a screen reader names and describes it by.
    const QString closeText = tr("Close");
    m_pCloseBtn->setToolTip(closeText);
    m_pCloseBtn->setAccessibleName(closeText);
    m_pCloseBtn->setAccessibleDescription(closeText);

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
