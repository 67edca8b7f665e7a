#pragma once
// Links to files and folders as the system makes them, for tests that show what a removal does with them: symbolic
// links, and under wine (whose CreateSymbolicLinkW makes nothing) Unix links, which wine shows as a symbolic link
// when it leads to a folder and as the file itself when it leads to a file.

#include <QString>
#include <QStringList>

class TestLinks final
{
public:
    TestLinks() = default;
    // Removes the links made, never their targets. Declare it after the folder that holds them, so that it goes
    // first: wine's Qt takes a Unix link to a folder for the folder and would empty its target.
    ~TestLinks();
    TestLinks(const TestLinks &) = delete;
    TestLinks &operator=(const TestLinks &) = delete;

    // A link at link to target (a file or a folder that exists); false when none can be made here.
    bool make(const QString &target, const QString &link);

private:
    QStringList m_links;
};
