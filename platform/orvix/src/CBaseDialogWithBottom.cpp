/*
 * Builds a frameless modal dialog as a transparent window around a panel with a drop shadow: a
 * title bar, a content area that takes the spare height and a bottom row with the confirm and
 * cancel buttons. The constructor makes the widgets and wires the buttons to accept and reject, so
 * the outcome reaches the caller through QDialog. Subclasses fill contentWidget() and adapt the
 * buttons through the getters. Sizes are given for the panel; the shadow margin around it is added
 * and removed here.
 */
#include "orvix/CBaseDialogWithBottom.h"

#include "orvix/CCommandButton.h"
#include "orvix/CFancyTitle.h"
#include "orvix/CSecondCommandButton.h"

#include <QApplication>
#include <QCursor>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace Orvix {

namespace {
constexpr int kTitleHeight = 44;
constexpr int kBottomHeight = 64;
constexpr QSize kButtonSize(88, 32);
constexpr QSize kDefaultPanelSize(400, 200);

// The panel's own look, so that a dialog is readable even when no application style sheet is loaded.
constexpr char kDialogStyle[] =
    "QFrame#OrvixDialogPanel { background: #FFFFFF; border: none; border-radius: 4px; }"
    "QLabel#OrvixDialogTitleLabel { font-size: 14px; font-weight: bold; color: rgba(0,0,0,0.85); }"
    "QPushButton#OrvixDialogCloseBtn { background: transparent; border: none; font-size: 20px;"
    " color: rgba(0,0,0,0.45); }"
    "QPushButton#OrvixDialogCloseBtn:hover { color: rgba(0,0,0,0.85); }";
} // namespace

// Each widget and layout gets a parent within the dialog, so Qt deletes them with it and the
// destructor has nothing to do.
CBaseDialogWithBottom::CBaseDialogWithBottom(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Dialog);
    // The window stays transparent around the panel; otherwise the shadow margin would show as an
    // opaque border.
    setAttribute(Qt::WA_TranslucentBackground, true);
    setModal(true);
    setStyleSheet(QString::fromLatin1(kDialogStyle));

    auto *outer = new QVBoxLayout(this);
    // Room for the shadow, whose blur radius is the same ShadowMargin; with less, the window edge
    // would cut it off.
    outer->setContentsMargins(ShadowMargin, ShadowMargin, ShadowMargin, ShadowMargin);
    outer->setSpacing(0);

    m_pPanel = new CFrame(this);
    m_pPanel->setObjectName(QStringLiteral("OrvixDialogPanel"));
    outer->addWidget(m_pPanel);

    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 114));
    shadow->setBlurRadius(ShadowMargin);
    m_pPanel->setGraphicsEffect(shadow);

    auto *panelLayout = new QVBoxLayout(m_pPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);

    m_pTitle = new CFancyTitle(m_pPanel);
    m_pTitle->setObjectName(QStringLiteral("OrvixDialogTitle"));
    m_pTitle->setFixedHeight(kTitleHeight);
    auto *titleLayout = new QHBoxLayout(m_pTitle);
    titleLayout->setContentsMargins(24, 12, 12, 0);
    m_pTitleLabel = new QLabel(m_pTitle);
    m_pTitleLabel->setObjectName(QStringLiteral("OrvixDialogTitleLabel"));
    m_pCloseBtn = new QPushButton(QString(QChar(0x00D7)), m_pTitle);
    m_pCloseBtn->setObjectName(QStringLiteral("OrvixDialogCloseBtn"));
    m_pCloseBtn->setFixedSize(24, 24);
    m_pCloseBtn->setFocusPolicy(Qt::NoFocus);
    // Push buttons in a QDialog are auto-default unless told otherwise; this keeps Return away
    // from the close button.
    m_pCloseBtn->setAutoDefault(false);
    m_pCloseBtn->setCursor(Qt::PointingHandCursor);
    titleLayout->addWidget(m_pTitleLabel, 1);
    titleLayout->addWidget(m_pCloseBtn, 0, Qt::AlignTop);
    panelLayout->addWidget(m_pTitle);

    m_pContent = new QWidget(m_pPanel);
    m_pContent->setObjectName(QStringLiteral("OrvixDialogContent"));
    // The stretch of 1 hands the content what the fixed rows leave: 200 - 44 - 64 = 92 pixels of
    // height in the default panel.
    panelLayout->addWidget(m_pContent, 1);

    auto *bottom = new QWidget(m_pPanel);
    bottom->setObjectName(QStringLiteral("OrvixDialogBottom"));
    bottom->setFixedHeight(kBottomHeight);
    auto *bottomLayout = new QHBoxLayout(bottom);
    // The vertical margins leave 64 - 8 - 24 = 32 pixels, exactly the minimum button height.
    bottomLayout->setContentsMargins(24, 8, 24, 24);
    bottomLayout->setSpacing(12);
    bottomLayout->addStretch(1);
    m_pConfirmBtn = new CCommandButton(bottom);
    m_pConfirmBtn->setObjectName(QStringLiteral("OrvixDialogConfirmBtn"));
    m_pConfirmBtn->setMinimumSize(kButtonSize);
    m_pCancelBtn = new CSecondCommandButton(bottom);
    m_pCancelBtn->setObjectName(QStringLiteral("OrvixDialogCancelBtn"));
    m_pCancelBtn->setMinimumSize(kButtonSize);
    bottomLayout->addWidget(m_pConfirmBtn);
    bottomLayout->addWidget(m_pCancelBtn);
    panelLayout->addWidget(bottom);

    // Return goes to the confirm button however the focus moved; a focused cancel button is pressed with Space.
    m_pConfirmBtn->setDefault(true);
    m_pCancelBtn->setAutoDefault(false);
    m_pConfirmBtn->setFocus();

    // exec() gives 1 for confirm and 0 for both cancel and close, so a caller cannot tell the last
    // two apart by the result.
    connect(m_pConfirmBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pCancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pCloseBtn, &QPushButton::clicked, this, &QDialog::reject);

    setPanelSize(kDefaultPanelSize);
}

CBaseDialogWithBottom::~CBaseDialogWithBottom() = default;

// The dialog keeps ownership. The button must not be deleted, because showEvent() uses it again on
// each show.
QPushButton *CBaseDialogWithBottom::GetConfirmBtn() const
{
    return m_pConfirmBtn;
}

QPushButton *CBaseDialogWithBottom::GetCancelBtn() const
{
    return m_pCancelBtn;
}

QPushButton *CBaseDialogWithBottom::GetCloseBtn() const
{
    return m_pCloseBtn;
}

// Sets the visible label and the window title together, as a frameless window has no system title
// bar to show the latter.
void CBaseDialogWithBottom::setTitleText(const QString &text)
{
    m_pTitleLabel->setText(text);
    setWindowTitle(text);
}

QString CBaseDialogWithBottom::titleText() const
{
    return m_pTitleLabel->text();
}

// Fixes the window at the panel size plus the margin on both sides: a 400 x 200 panel gives a
// width of 400 + 2 * ShadowMargin. The equal minimum and maximum also keep a double click on the
// title bar from maximizing the dialog.
void CBaseDialogWithBottom::setPanelSize(const QSize &size)
{
    setFixedSize(size + QSize(2 * ShadowMargin, 2 * ShadowMargin));
}

QSize CBaseDialogWithBottom::panelSize() const
{
    return size() - QSize(2 * ShadowMargin, 2 * ShadowMargin);
}

QWidget *CBaseDialogWithBottom::contentWidget() const
{
    return m_pContent;
}

void CBaseDialogWithBottom::showEvent(QShowEvent *event)
{
    // Spontaneous shows come from the window system, such as a restore after minimizing; centring
    // then would lose the place the user dragged the dialog to.
    if (!event->spontaneous())
        centre();
    QDialog::showEvent(event);
    // A dialog shown again may still have its focus on another widget from the last time.
    m_pConfirmBtn->setFocus();
}

void CBaseDialogWithBottom::centre()
{
    QRect area;
    if (QWidget *p = parentWidget(); p && p->window()->isVisible()) {
        area = p->window()->frameGeometry();
    } else {
        QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen)
            area = screen->availableGeometry();
    }
    // Without a screen the area stays invalid and the dialog is not moved. Otherwise the two
    // middles are laid over each other: a 1920 x 1080 area at 0,0 has its centre at (959, 539), a
    // 440 x 240 window at (219, 119), so the window goes to (740, 420).
    if (area.isValid())
        move(area.center() - rect().center());
}

} // namespace Orvix
