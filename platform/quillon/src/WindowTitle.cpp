/*
 * Provides a window's title bar with icon, title, custom buttons and four standard buttons.
 * Minimize and maximize act on the enclosing window directly, whereas About and Close merely emit
 * signals that the owner has to connect. Dragging is left to a TitleDragFilter, and a double-click
 * toggles between maximised and normal.
 */
#include "quillon/WindowTitle.h"

#include "TitleDragFilter.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

namespace quillui {

namespace {
constexpr int kStandardButtonSize = 26;
constexpr int kIconSize = 20;
constexpr int kHeight = 34;
constexpr int kLeftMargin = 8;
constexpr int kRightMargin = 4;
constexpr int kSpacing = 4;
// The layout's items before the custom buttons: icon, title, stretch.
constexpr int kFirstCustomIndex = 3;
} // namespace

WindowTitle::WindowTitle(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QLatin1String(ObjectName));
    // Without this a style sheet's background would not be painted on the bar.
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(kHeight);

    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(kLeftMargin, 0, kRightMargin, 0);
    m_layout->setSpacing(kSpacing);

    m_iconLabel = new QLabel(this);
    m_iconLabel->setObjectName(QStringLiteral("titleIcon"));
    // The fixed size reserves the space even while there is no icon, so the title does not shift
    // when one arrives.
    m_iconLabel->setFixedSize(kIconSize, kIconSize);
    m_layout->addWidget(m_iconLabel);

    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QLatin1String(TitleLabelName));
    m_layout->addWidget(m_titleLabel);
    // Takes the spare width, keeping the title at the left and all buttons at the right.
    m_layout->addStretch(1);

    // Glyphs keep the buttons legible without a style sheet; a style sheet may replace them with images.
    m_aboutButton = makeStandardButton(AboutButtonName, QStringLiteral("\u2261"));
    m_minimizeButton = makeStandardButton(MinimizeButtonName, QStringLiteral("\u2013"));
    m_maximizeButton = makeStandardButton(MaximizeButtonName, QStringLiteral("\u25a1"));
    m_closeButton = makeStandardButton(CloseButtonName, QStringLiteral("\u2715"));

    connect(m_aboutButton, &QToolButton::clicked, this, &WindowTitle::signalSystemMenu);
    connect(m_closeButton, &QToolButton::clicked, this, &WindowTitle::signalCloseApp);
    // window() is looked up at the click, so the bar may be moved into another window after
    // construction.
    connect(m_minimizeButton, &QToolButton::clicked, this, [this] { window()->showMinimized(); });
    connect(m_maximizeButton, &QToolButton::clicked, this, &WindowTitle::toggleMaximized);

    new TitleDragFilter(this);
}

// Appends to the layout, so the constructor's calls set the order from left to right: about,
// minimize, maximize, close.
QToolButton *WindowTitle::makeStandardButton(const char *objectName, const QString &glyph)
{
    auto *button = new QToolButton(this);
    button->setObjectName(QLatin1String(objectName));
    button->setFixedSize(kStandardButtonSize, kStandardButtonSize);
    button->setText(glyph);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    m_layout->addWidget(button);
    return button;
}

void WindowTitle::setAppTitle(const QString &title)
{
    m_titleLabel->setText(title);
}

QString WindowTitle::appTitle() const
{
    return m_titleLabel->text();
}

// The first button goes in at index 3 and the second at 4, between the stretch and the standard
// buttons, which move right. The layout makes the button a child of the title bar, which then owns
// it. Null is ignored.
void WindowTitle::addCustomButton(const QAbstractButton *button)
{
    if (!button)
        return;
    // Layouts want a mutable widget; the title bar only positions it.
    auto *widget = const_cast<QAbstractButton *>(button);
    // The custom buttons in call order.
    m_layout->insertWidget(kFirstCustomIndex + m_customCount, widget);
    ++m_customCount;
}

QToolButton *WindowTitle::windowTitleButton(WindowTitleButton id) const
{
    switch (id) {
    case About:
        return m_aboutButton;
    case Minimize:
        return m_minimizeButton;
    case Maximize:
        return m_maximizeButton;
    case Close:
        return m_closeButton;
    }
    // Reached only for a value outside the enum.
    return nullptr;
}

// Reads the window's state at each call, so it stays right when the window was maximised by other
// means.
void WindowTitle::toggleMaximized()
{
    QWidget *w = window();
    if (w->isMaximized())
        w->showNormal();
    else
        w->showMaximized();
}

// The drag filter lets this event through. Qt reports the second press as a double-click rather
// than a press, so it does not start a drag.
void WindowTitle::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        toggleMaximized();
    QWidget::mouseDoubleClickEvent(event);
}

bool WindowTitle::event(QEvent *event)
{
    // The window forwards its icon changes here, so the title bar shows the current window icon.
    if (event->type() == QEvent::WindowIconChange) {
        const QIcon icon = window()->windowIcon();
        // A null icon clears the label, so no outdated picture remains.
        m_iconLabel->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(kIconSize, kIconSize));
    }
    return QWidget::event(event);
}

} // namespace quillui
