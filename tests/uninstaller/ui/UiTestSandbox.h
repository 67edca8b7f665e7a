#pragma once
// Points every location the removal worker could touch into a temporary folder before a widget test starts.

#include <QTemporaryDir>

class UiTestSandbox final
{
public:
    UiTestSandbox();
    // True when the folders exist and the environment points into them.
    bool isReady() const { return m_ready; }
    // The worker reads the description beside the program; without one it has nothing to remove.
    static bool noDescriptionBesideProgram();

private:
    QTemporaryDir m_dir;
    bool m_ready = false;
};

// A QtTest main whose worker runs can reach nothing outside the sandbox.
#define UI_SANDBOXED_TEST_MAIN(TestObject)                                                                             \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        UiTestSandbox sandbox;                                                                                         \
        if (!sandbox.isReady())                                                                                        \
            qFatal("the test sandbox could not be set up");                                                            \
        QApplication app(argc, argv);                                                                                  \
        if (!UiTestSandbox::noDescriptionBesideProgram())                                                              \
            qFatal("an AppConfig.xml lies beside the test program");                                                   \
        TestObject test;                                                                                               \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
