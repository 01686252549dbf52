/*
 * Starts the Qt application with one empty 1280×720 main window and returns the event loop's exit
 * code.
 */
#include "main.h"

#include <QApplication>
#include <QMainWindow>

int ovenlarkMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Restaurant Admin"));
    window.resize(1280, 720);
    window.show();
    return app.exec();
}
