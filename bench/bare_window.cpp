// A bare Qt Widgets window that paints one line of text: prints the time from
// process start to its first painted frame, then quits. The yardstick of the
// console's start-up.
#include "process_clock.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>

class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).drawText(QPointF(24, 40), QStringLiteral("Sign in to continue"));
        if (m_done)
            return;
        m_done = true;
        std::printf("first_frame_ms=%.1f\npeak_kb=%ld\n", msSinceProcessStart(), peakResidentKb());
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QApplication::quit);
    }

private:
    bool m_done = false;
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Window window;
    window.resize(1280, 720);
    window.show();
    return app.exec();
}
