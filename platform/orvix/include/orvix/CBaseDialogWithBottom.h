// Frameless modal dialog with a title bar, a content area and a bottom row holding a confirm and a cancel button.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace Orvix {

class CCommandButton;
class CFancyTitle;
class CFrame;
class CSecondCommandButton;

// The dialog draws a white panel with 4-pixel corners and a soft shadow in a transparent band of
// ShadowMargin pixels. It opens centred on its parent's window, or on the screen without a parent.
// Keyboard: Return presses the confirm button (the default button), Escape and the title's close button reject.
class CBaseDialogWithBottom : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ShadowMargin = 12;

    explicit CBaseDialogWithBottom(QWidget *parent = nullptr);
    ~CBaseDialogWithBottom() override;

    QPushButton *GetConfirmBtn() const;
    QPushButton *GetCancelBtn() const;
    QPushButton *GetCloseBtn() const;

    void setTitleText(const QString &text);
    QString titleText() const;

    // Size of the white panel; the dialog is larger by the shadow band on every side.
    void setPanelSize(const QSize &size);
    QSize panelSize() const;

protected:
    // Subclasses put their content here; it has no layout of its own.
    QWidget *contentWidget() const;
    void showEvent(QShowEvent *event) override;

private:
    void centre();

    CFrame *m_pPanel = nullptr;
    CFancyTitle *m_pTitle = nullptr;
    QLabel *m_pTitleLabel = nullptr;
    QPushButton *m_pCloseBtn = nullptr;
    QWidget *m_pContent = nullptr;
    CCommandButton *m_pConfirmBtn = nullptr;
    CSecondCommandButton *m_pCancelBtn = nullptr;
};

} // namespace Orvix
