#pragma once
// A QtTest main for widget tests whose removal worker may run: the sandbox is in place before the application
// object works out any path, and no installation description lies beside the test program.

#include "TestSandbox.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#define CORVANE_SANDBOXED_TEST_MAIN(TestObject)                                                                        \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        TestSandbox sandbox;                                                                                           \
        if (!sandbox.isReady())                                                                                        \
            qFatal("the test sandbox could not be set up");                                                            \
        QApplication app(argc, argv);                                                                                  \
        if (QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/AppConfig.xml")))                  \
            qFatal("an AppConfig.xml lies beside the test program: the worker would have something to remove");        \
        TestObject test;                                                                                               \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
