// Drops the user's input while a blocking step runs, instead of letting it wait and replaying it afterwards.
#pragma once

#include <QObject>

// The update check blocks the GUI thread (its wait keeps painting but leaves user input queued). Clicks and keys
// that come meanwhile are the user's impatience, not requests: replayed after the check, four clicks on "check"
// became four more checks. While an object of this class lives, mouse buttons, the wheel, keys, shortcuts and
// touches are dropped for every window; when it goes, the input that waited meanwhile is taken in and dropped too.
// Pointer movement, painting, timers and everything else go on as usual.
class UserInputDiscard final : public QObject
{
    Q_OBJECT

public:
    UserInputDiscard();
    ~UserInputDiscard() override;

    // How many input events were dropped so far.
    int dropped() const { return m_dropped; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_dropped = 0;
};
