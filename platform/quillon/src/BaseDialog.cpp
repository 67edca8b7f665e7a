/*
 * Builds a frameless dialog whose title bar, centre area and optional bottom row are stacked in a
 * single frame. The constructor's flags decide which buttons exist, and their clicks end in
 * QDialog's own slots: OK accepts, while Cancel and the title bar's close button both reject, so a
 * caller of exec() cannot tell those two apart. Callers put their content in the centre through
 * setCenterWidget, and resizeEvent keeps the frame covering the dialog.
 */
#include "quillon/BaseDialog.h"

#include "TitleDragFilter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QSizeGrip>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillui {

namespace {
// In pixels: a 24 px button in the 32 px bar leaves 4 px above and below.
constexpr int kTitleHeight = 32;
constexpr int kTitleButtonSize = 24;

// Appends at the right end of the layout, so the order of calls is the order of the buttons from
// left to right.
QToolButton *addTitleButton(QWidget *bar, QHBoxLayout *layout, const char *name, const QString &glyph)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(kTitleButtonSize, kTitleButtonSize);
    button->setText(glyph);
    button->setAutoRaise(true);
    // Keeps a click on the title bar from taking the focus away from the field being edited.
    button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(button);
    return button;
}
} // namespace

BaseDialog::BaseDialog(bool showIcon, bool showMinimize, bool showMaximize, bool resizable, bool showClose,
                       bool showConfirm, bool showCancel, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    // Everything lives in one frame placed by resizeEvent instead of a layout on the dialog, so that a
    // designer form may still set its own layout on the dialog itself.
    m_frame = new QWidget(this);
    m_frame->setObjectName(QStringLiteral("dialogFrame"));
    // A plain QWidget needs this attribute before a style sheet can paint its background.
    m_frame->setAttribute(Qt::WA_StyledBackground);
    auto *frameLayout = new QVBoxLayout(m_frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);

    m_titleBar = new QWidget(m_frame);
    m_titleBar->setObjectName(QLatin1String(TitleBarName));
    m_titleBar->setAttribute(Qt::WA_StyledBackground);
    m_titleBar->setFixedHeight(kTitleHeight);
    auto *titleLayout = new QHBoxLayout(m_titleBar);
    titleLayout->setContentsMargins(10, 0, 4, 0);
    titleLayout->setSpacing(2);
    if (showIcon) {
        auto *icon = new QLabel(m_titleBar);
        icon->setObjectName(QStringLiteral("dialogTitleIcon"));
        // Taken once, during construction: the icon is that of the parent chain or the
        // application, and a later setWindowIcon does not reach this label.
        icon->setPixmap(windowIcon().pixmap(18, 18));
        titleLayout->addWidget(icon);
    }
    m_titleLabel = new QLabel(m_titleBar);
    m_titleLabel->setObjectName(QLatin1String(TitleLabelName));
    // The stretch gives the label all spare width, which pushes the buttons to the right edge.
    titleLayout->addWidget(m_titleLabel, 1);
    if (showMinimize) {
        QToolButton *minimize =
            addTitleButton(m_titleBar, titleLayout, "dialogMinimizeButton", QStringLiteral("\u2013"));
        connect(minimize, &QToolButton::clicked, this, &QDialog::showMinimized);
    }
    if (showMaximize) {
        QToolButton *maximize =
            addTitleButton(m_titleBar, titleLayout, "dialogMaximizeButton", QStringLiteral("\u25a1"));
        connect(maximize, &QToolButton::clicked, this, [this] { isMaximized() ? showNormal() : showMaximized(); });
    }
    if (showClose) {
        m_closeButton = addTitleButton(m_titleBar, titleLayout, "dialogCloseButton", QStringLiteral("\u2715"));
        m_closeButton->setToolTip(tr("Close"));
        connect(m_closeButton, &QToolButton::clicked, this, &QDialog::reject);
    }
    // The filter becomes a child of the title bar and is deleted with it, so no pointer is kept.
    new TitleDragFilter(m_titleBar);
    frameLayout->addWidget(m_titleBar);

    m_centerArea = new QWidget(m_frame);
    m_centerArea->setObjectName(QLatin1String(CenterAreaName));
    m_centerLayout = new QVBoxLayout(m_centerArea);
    m_centerLayout->setContentsMargins(10, 10, 10, 10);
    frameLayout->addWidget(m_centerArea, 1);

    // A resizable dialog gets this row even without buttons, because the size grip needs a place.
    if (showConfirm || showCancel || resizable) {
        auto *bottom = new QWidget(m_frame);
        bottom->setObjectName(QStringLiteral("dialogButtonRow"));
        auto *bottomLayout = new QHBoxLayout(bottom);
        // With a grip the right and bottom margins drop to 0, so that it sits in the dialog's very
        // corner.
        bottomLayout->setContentsMargins(10, 6, resizable ? 0 : 10, resizable ? 0 : 12);
        bottomLayout->addStretch(1);
        if (showConfirm) {
            m_confirmButton = new QPushButton(tr("OK"), bottom);
            m_confirmButton->setObjectName(QLatin1String(ConfirmButtonName));
            m_confirmButton->setDefault(true);
            connect(m_confirmButton, &QPushButton::clicked, this, &QDialog::accept);
            bottomLayout->addWidget(m_confirmButton);
        }
        if (showCancel) {
            m_cancelButton = new QPushButton(tr("Cancel"), bottom);
            m_cancelButton->setObjectName(QLatin1String(CancelButtonName));
            connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
            bottomLayout->addWidget(m_cancelButton);
        }
        if (resizable)
            bottomLayout->addWidget(new QSizeGrip(bottom), 0, Qt::AlignBottom | Qt::AlignRight);
        frameLayout->addWidget(bottom);
    }
    // No layout manages the frame, so it takes the current size by hand; later sizes arrive
    // through resizeEvent.
    m_frame->resize(size());
}

void BaseDialog::setTitle(const QString &title)
{
    m_titleLabel->setText(title);
}

QString BaseDialog::title() const
{
    return m_titleLabel->text();
}

void BaseDialog::SetFixedSize(int width, int height)
{
    setFixedSize(width, height);
}

// Takes ownership: the previous widget is deleted, so callers must not use it afterwards. Passing
// null just empties the centre. Passing the current widget again returns early, since it would
// otherwise be deleted and then added.
void BaseDialog::setCenterWidget(QWidget *widget)
{
    if (widget == m_centerWidget)
        return;
    delete m_centerWidget;
    m_centerWidget = widget;
    if (widget)
        m_centerLayout->addWidget(widget);
}

void BaseDialog::setCenterMargin(int margin)
{
    m_centerLayout->setContentsMargins(margin, margin, margin, margin);
}

// The constructor creates this button only when showConfirm is set; the cancel and close buttons
// depend on their flags in the same way.
QPushButton *BaseDialog::getConfirmButtom() const
{
    return m_confirmButton;
}

QPushButton *BaseDialog::getCancelButtom() const
{
    return m_cancelButton;
}

QToolButton *BaseDialog::getCloseButton() const
{
    return m_closeButton;
}

void BaseDialog::resizeEvent(QResizeEvent *event)
{
    m_frame->setGeometry(rect());
    QDialog::resizeEvent(event);
}

} // namespace quillui
