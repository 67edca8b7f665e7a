// The title bar of toolkit windows: title, custom buttons, and the About, Minimize, Maximize and Close buttons.
#pragma once

#include <QWidget>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QToolButton;

namespace quillui {

// Identifiers of the standard title-bar buttons.
enum WindowTitleButton { About = 1, Minimize = 2, Maximize = 3, Close = 4 };

class WindowTitle : public QWidget
{
    Q_OBJECT
public:
    // Object names style sheets select by.
    static constexpr char ObjectName[] = "WindowTitle";
    static constexpr char TitleLabelName[] = "titleLabel";
    static constexpr char AboutButtonName[] = "titleAboutButton";
    static constexpr char MinimizeButtonName[] = "titleMinimizeButton";
    static constexpr char MaximizeButtonName[] = "titleMaximizeButton";
    static constexpr char CloseButtonName[] = "titleCloseButton";

    explicit WindowTitle(QWidget *parent = nullptr);

    // The text shown in the title bar; the window's own title (what task bars show) is left to the window.
    void setAppTitle(const QString &title);
    QString appTitle() const;

    // Places the button after the custom buttons added before it and ahead of the standard buttons.
    // The title bar does not take ownership; the button is expected to be its child.
    void addCustomButton(const QAbstractButton *button);

    // The standard button with that identifier, or null for an unknown one.
    QToolButton *windowTitleButton(WindowTitleButton id) const;

signals:
    // The About button was clicked.
    void signalSystemMenu();
    // The Close button was clicked; closing the window is left to the receiver.
    void signalCloseApp();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    QToolButton *makeStandardButton(const char *objectName, const QString &glyph);
    void toggleMaximized();

    QHBoxLayout *m_layout = nullptr;
    QLabel *m_iconLabel = nullptr;
    QLabel *m_titleLabel = nullptr;
    QToolButton *m_aboutButton = nullptr;
    QToolButton *m_minimizeButton = nullptr;
    QToolButton *m_maximizeButton = nullptr;
    QToolButton *m_closeButton = nullptr;
    int m_customCount = 0;
};

} // namespace quillui
