// The reference for the host's start-up: a bare Qt Widgets program that shows one window.
// With CORVANE_SAMPLE_QUIT_AFTER_SHOW=1 it quits right after the first show, as the sample plug-in makes the host do.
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
    if (qEnvironmentVariableIntValue("CORVANE_SAMPLE_QUIT_AFTER_SHOW") == 1)
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
