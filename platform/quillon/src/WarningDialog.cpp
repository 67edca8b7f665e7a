/*
 * Shows a short-lived message bubble with a coloured picture beside the text. showWarningDialog
 * creates, places and shows it, and a timer or a click closes it. A line edit passed along is in
 * the Warning state from construction until closeEvent sets it back to Normal.
 */
#include "quillon/WarningDialog.h"

#include "quillon/MultiStateLineEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace quillui {

namespace {
constexpr int kPictureSize = 22;
constexpr int kBubbleWidth = 310;
constexpr int kBubbleRadius = 6;

QColor pictureColor(WarningDialog::PictureType type)
{
    switch (type) {
    case WarningDialog::Success:
        return QColor(0x2e, 0x9d, 0x57);
    case WarningDialog::Warning:
        return QColor(0xe3, 0x9a, 0x16);
    case WarningDialog::Error:
        return QColor(0xd6, 0x3a, 0x3a);
    case WarningDialog::Information:
        // Shares the final return, which also covers values outside the enum.
        break;
    }
    return QColor(0x2f, 0x7b, 0xd6);
}
} // namespace

WarningDialog::WarningDialog(PictureType type, const QString &text, QWidget *parent, MultiStateLineEdit *lineEdit)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint)
    , m_type(type)
    , m_text(text)
    , m_lineEdit(lineEdit)
{
    setObjectName(QStringLiteral("WarningDialog"));
    // The bubble deletes itself once closed, so a pointer from showWarningDialog is valid only
    // until then.
    setAttribute(Qt::WA_DeleteOnClose);
    // The active window keeps the keyboard, so the user can go on typing while the bubble is up.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Lets the corners outside the rounded outline stay transparent.
    setAttribute(Qt::WA_TranslucentBackground);

    auto *layout = new QHBoxLayout(this);
    // The left margin is 22 + 24 = 46 px: the disc spans 12 to 34, which leaves 12 px before the
    // text.
    layout->setContentsMargins(kPictureSize + 24, 12, 14, 12);
    m_textLabel = new QLabel(text, this);
    m_textLabel->setObjectName(QStringLiteral("warningText"));
    m_textLabel->setWordWrap(true);
    m_textLabel->setStyleSheet(QStringLiteral("color: #303030;"));
    layout->addWidget(m_textLabel);
    setFixedWidth(kBubbleWidth);
    // Leaves at least 12 px above and below the disc, even for a single line of text.
    setMinimumHeight(kPictureSize + 24);

    if (m_lineEdit)
        m_lineEdit->setState(MultiStateLineEdit::Warning);
}

WarningDialog *WarningDialog::showWarningDialog(const QPoint &point, PictureType type, const QString &text,
                                                QWidget *parent, MultiStateLineEdit *lineEdit, QLabel *label)
{
    auto *bubble = new WarningDialog(type, text, parent, lineEdit);
    if (label)
        label->setText(text);
    // The width is fixed, so this settles the height that the wrapped text needs before the bubble
    // is shown.
    bubble->adjustSize();
    bubble->move(point);
    bubble->show();
    // With the bubble as context object, the timer does nothing if a click has already closed and
    // deleted it.
    QTimer::singleShot(DisplayMilliseconds, bubble, &QWidget::close);
    return bubble;
}

WarningDialog::PictureType WarningDialog::pictureType() const
{
    return m_type;
}

QString WarningDialog::text() const
{
    return m_text;
}

void WarningDialog::mousePressEvent(QMouseEvent *event)
{
    close();
    event->accept();
}

void WarningDialog::closeEvent(QCloseEvent *event)
{
    if (m_lineEdit)
        m_lineEdit->setState(MultiStateLineEdit::Normal);
    QWidget::closeEvent(event);
}

void WarningDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = pictureColor(m_type);

    QPainterPath bubble;
    // The half-pixel inset puts the centre of the 1 px outline on pixel centres, so the widget's
    // edge does not clip it.
    bubble.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kBubbleRadius, kBubbleRadius);
    painter.fillPath(bubble, QColor(0xff, 0xff, 0xff, 0xf5));
    painter.setPen(QPen(color, 1));
    painter.drawPath(bubble);

    // The picture: a filled disc with a mark that tells the type apart even without colour.
    const QRectF disc(12, (height() - kPictureSize) / 2.0, kPictureSize, kPictureSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(disc);
    QPen mark(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(mark);
    painter.setBrush(Qt::NoBrush);
    const QPointF c = disc.center();
    // Scales the marks with the disc: 1 at the present size of 22, and 2 if it were 44.
    const qreal u = kPictureSize / 22.0;
    switch (m_type) {
    case Success:
        // A tick: from the left of the centre down to its low point, then up to the right.
        painter.drawPolyline(
            QPolygonF({c + QPointF(-5 * u, 0), c + QPointF(-1.5 * u, 4 * u), c + QPointF(5.5 * u, -4 * u)}));
        break;
    case Error:
        painter.drawLine(c + QPointF(-4.5 * u, -4.5 * u), c + QPointF(4.5 * u, 4.5 * u));
        painter.drawLine(c + QPointF(4.5 * u, -4.5 * u), c + QPointF(-4.5 * u, 4.5 * u));
        break;
    case Warning:
        painter.drawLine(c + QPointF(0, -6 * u), c + QPointF(0, 2 * u));
        // The round cap turns this point into a dot as wide as the pen, 2.4 px.
        painter.drawPoint(c + QPointF(0, 5.5 * u));
        break;
    case Information:
        painter.drawPoint(c + QPointF(0, -5.5 * u));
        painter.drawLine(c + QPointF(0, -2 * u), c + QPointF(0, 6 * u));
        break;
    }
}

} // namespace quillui
