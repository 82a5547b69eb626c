/*
 * A tiny Qt client for the driver's X display tests: it shows a window, asks for it to be made
 * active and says, as a verification run would end, whether the window manager activated it on
 * the xcb platform within ten seconds.
 */
#include <QGuiApplication>
#include <QRasterWindow>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    QRasterWindow window;
    window.resize(320, 200);
    window.show();
    window.requestActivate();
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] {
        std::printf("SELFTEST FAIL the window was not activated on %s\n",
                    qPrintable(QGuiApplication::platformName()));
        std::fflush(stdout);
        QCoreApplication::exit(1);
    });
    QObject::connect(&application, &QGuiApplication::focusWindowChanged, [&window](QWindow *focused) {
        if (focused != &window || QGuiApplication::platformName() != "xcb")
            return;
        std::printf("SELFTEST PASS\n");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    deadline.start(10000);
    return application.exec();
}
