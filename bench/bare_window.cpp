// The reference for the host's start-up: a bare Qt Widgets program that shows one window.
// With CORVANE_SAMPLE_QUIT_AFTER_SHOW=1 it quits right after the first show, as the sample plug-in makes the host do;
// with 2 right after its first paint.
#include "FirstPaintQuit.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Bare window"));
    // The size the host's main window takes with the sample plug-in on a 1920 x 1080 screen.
    window.resize(1280, 800);
    window.show();
    const int quit = qEnvironmentVariableIntValue("CORVANE_SAMPLE_QUIT_AFTER_SHOW");
    if (quit == 1)
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    else if (quit == 2)
        new FirstPaintQuit(&window);
    return app.exec();
}
