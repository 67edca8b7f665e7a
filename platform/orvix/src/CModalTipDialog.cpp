/*
 * Shows a short message with an icon in the content area of the base dialog. The model decides the
 * title, the icon and whether cancel is offered, while the size decides the panel. Texts come from
 * a process-wide list when it has an entry for the index, otherwise from the translated built-in
 * ones. They are read when a dialog is built or its model is set, so setConstStrings() has to run
 * before that.
 */
#include "orvix/CModalTipDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSvgRenderer>

namespace Orvix {

namespace {
constexpr int kGlyphSize = 24;

// Guards g_constStrings, which setConstStrings() replaces and constString() reads.
QMutex g_stringsMutex;
QList<QString> g_constStrings;

QString glyphPath(ModalTipDialogModel model)
{
    switch (model) {
    case ModelSucceed:
        return QStringLiteral(":/Orvix/Images/tip_success.svg");
    case ModelError:
        return QStringLiteral(":/Orvix/Images/tip_error.svg");
    case ModelWarn:
        return QStringLiteral(":/Orvix/Images/tip_warning.svg");
    case ModelQuestion:
    case ModelInformation:
        break;
    }
    return QStringLiteral(":/Orvix/Images/tip_info.svg");
}

// The glyphs live in the run-time resource file; without it the dialog shows the text alone.
QPixmap renderGlyph(const QString &path, qreal ratio)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return QPixmap();
    // Drawn in device pixels and then marked with the ratio: at 1.5 the pixmap has 36 x 36 pixels
    // but still takes 24 x 24 in the layout, so it stays sharp.
    QPixmap pixmap(QSize(kGlyphSize, kGlyphSize) * ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}
} // namespace

CModalTipDialog::CModalTipDialog(QWidget *parent)
    : CBaseDialogWithBottom(parent)
{
    auto *layout = new QHBoxLayout(contentWidget());
    layout->setContentsMargins(24, 8, 24, 8);
    layout->setSpacing(12);
    m_pIconLabel = new QLabel(contentWidget());
    m_pIconLabel->setObjectName(QStringLiteral("OrvixDialogIconLabel"));
    m_pIconLabel->setFixedSize(kGlyphSize, kGlyphSize);
    m_pContentLabel = new QLabel(contentWidget());
    m_pContentLabel->setObjectName(QStringLiteral("OrvixDialogContentLabel"));
    m_pContentLabel->setWordWrap(true);
    // Markup in a message is shown as typed instead of being formatted.
    m_pContentLabel->setTextFormat(Qt::PlainText);
    m_pContentLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pContentLabel->setStyleSheet(QStringLiteral("font-size: 14px; color: rgba(0,0,0,0.70);"));
    layout->addWidget(m_pIconLabel, 0, Qt::AlignTop);
    layout->addWidget(m_pContentLabel, 1);

    // Read once per dialog; a later setConstStrings() does not change the button texts of an
    // existing one.
    GetConfirmBtn()->setText(constString(TextConfirm));
    GetCancelBtn()->setText(constString(TextCancel));
    GetCloseBtn()->setToolTip(constString(TextClose));

    // Has to follow the creation of the icon label, which setDialogModel() fills.
    setDialogModel(ModelInformation);
    setDialogSize(SizeSmall);
}

CModalTipDialog::~CModalTipDialog() = default;

// Replaces the title each time, so a caller's own title must be set after the model.
void CModalTipDialog::setDialogModel(ModalTipDialogModel model)
{
    m_model = model;
    ConstStringIndex title = TextInformation;
    switch (model) {
    case ModelSucceed:
        title = TextSucceed;
        break;
    case ModelError:
        title = TextError;
        break;
    case ModelWarn:
        title = TextWarn;
        break;
    case ModelQuestion:
    case ModelInformation:
        break;
    }
    setTitleText(constString(title));
    // The other models leave confirm as the sole bottom button, though the close button can still
    // reject the dialog.
    GetCancelBtn()->setVisible(model == ModelQuestion);

    const QPixmap glyph = renderGlyph(glyphPath(model), devicePixelRatioF());
    m_pIconLabel->setPixmap(glyph);
    // A hidden label takes no space in the layout, so the text moves to the left edge when there
    // is no glyph.
    m_pIconLabel->setVisible(!glyph.isNull());
}

void CModalTipDialog::setContentText(const QString &text)
{
    m_pContentLabel->setText(text);
}

QString CModalTipDialog::contentText() const
{
    return m_pContentLabel->text();
}

QSize CModalTipDialog::panelSizeFor(ModalTipDialogSize size)
{
    switch (size) {
    case SizeMedium:
        return QSize(480, 240);
    case SizeLarge:
        return QSize(560, 300);
    case SizeSmall:
        break;
    }
    return QSize(400, 200);
}

void CModalTipDialog::setDialogSize(ModalTipDialogSize size)
{
    m_size = size;
    setPanelSize(panelSizeFor(size));
}

void CModalTipDialog::setConstStrings(const QList<QString> &strings)
{
    QMutexLocker lock(&g_stringsMutex);
    g_constStrings = strings;
}

// A short list covers just its first indexes: with two strings, 0 and 1 come from the list and the
// rest are built in. An empty entry counts as set and is returned as it is.
QString CModalTipDialog::constString(ConstStringIndex index)
{
    {
        // The string is copied under the lock, and the block releases it before builtInString()
        // does its translation lookup.
        QMutexLocker lock(&g_stringsMutex);
        if (index >= 0 && index < g_constStrings.size())
            return g_constStrings.at(index);
    }
    return builtInString(index);
}

QString CModalTipDialog::builtInString(ConstStringIndex index)
{
    switch (index) {
    case TextConfirm:
        return tr("OK");
    case TextCancel:
        return tr("Cancel");
    case TextClose:
        return tr("Close");
    case TextSucceed:
        return tr("Success");
    case TextError:
        return tr("Error");
    case TextWarn:
        return tr("Warning");
    case TextInformation:
    case ConstStringCount:
        break;
    }
    return tr("Information");
}

int CModalTipDialog::ShowMessageWarn(const QString &text, ModalTipDialogSize size, QWidget *parent)
{
    return ShowModalTipDialog(text, ModelWarn, size, parent);
}

// Blocks in a local event loop until the dialog is closed, so it belongs on the GUI thread. Gives
// 1 for confirm and 0 for cancel or close. The dialog lives on the stack and is gone on return.
int CModalTipDialog::ShowModalTipDialog(const QString &text, ModalTipDialogModel model, ModalTipDialogSize size,
                                        QWidget *parent)
{
    CModalTipDialog dialog(parent);
    dialog.setDialogModel(model);
    dialog.setContentText(text);
    dialog.setDialogSize(size);
    return dialog.exec();
}

} // namespace Orvix
