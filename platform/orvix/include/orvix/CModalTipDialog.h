// Modal tip dialog: an information, success, error or warning notice, or a confirm/cancel question.
#pragma once

#include "orvix/CBaseDialogWithBottom.h"

#include <QList>
#include <QString>

class QLabel;

namespace Orvix {

// What the dialog is for. The model chooses its title, its glyph and its buttons: the question (3) shows the
// confirm and the cancel button, every other model only the confirm button.
enum ModalTipDialogModel {
    ModelInformation = 0,
    ModelSucceed = 1,
    ModelError = 2,
    ModelQuestion = 3,
    ModelWarn = 4,
};

// Size class of the white panel: 0 small (400 x 200), 1 medium (480 x 240), 2 large (560 x 300).
enum ModalTipDialogSize {
    SizeSmall = 0,
    SizeMedium = 1,
    SizeLarge = 2,
};

// Positions in the standard-text list given to setConstStrings.
enum ConstStringIndex {
    TextConfirm = 0,
    TextCancel = 1,
    TextClose = 2,
    TextSucceed = 3,
    TextError = 4,
    TextWarn = 5,
    TextInformation = 6,
    ConstStringCount = 7,
};

class CModalTipDialog final : public CBaseDialogWithBottom
{
    Q_OBJECT
public:
    explicit CModalTipDialog(QWidget *parent = nullptr);
    ~CModalTipDialog() override;

    void setDialogModel(ModalTipDialogModel model);
    ModalTipDialogModel dialogModel() const { return m_model; }

    void setContentText(const QString &text);
    QString contentText() const;

    void setDialogSize(ModalTipDialogSize size);
    ModalTipDialogSize dialogSize() const { return m_size; }

    static QSize panelSizeFor(ModalTipDialogSize size);

    // The standard texts of the dialogs constructed afterwards, in ConstStringIndex order: button texts,
    // the close button's tool tip and the titles. A shorter list leaves the missing entries to the library's own texts.
    static void setConstStrings(const QList<QString> &strings);
    static QString constString(ConstStringIndex index);

    // Modal warning with one button; returns the dialog's result when the user dismisses it.
    static int ShowMessageWarn(const QString &text, ModalTipDialogSize size, QWidget *parent);
    // Modal dialog of any model; returns QDialog::Accepted when confirmed, QDialog::Rejected otherwise.
    static int ShowModalTipDialog(const QString &text, ModalTipDialogModel model, ModalTipDialogSize size,
                                  QWidget *parent);

private:
    static QString builtInString(ConstStringIndex index);

    QLabel *m_pIconLabel = nullptr;
    QLabel *m_pContentLabel = nullptr;
    ModalTipDialogModel m_model = ModelInformation;
    ModalTipDialogSize m_size = SizeSmall;
};

} // namespace Orvix
