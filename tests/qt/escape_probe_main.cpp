// The window of q418 with the real Escape probe, for the test that holds
// Escape on a real X display: the same main window and probe as the program,
// started from FOLDER (which holds JWC_TEMP.TXT), reporting on stdout how far
// the counting pass walked, then closing.
//
//   q418_escape_probe FOLDER hold|free
//
// "hold": the window is shown only once the probe sees Escape held (so the
// key is down when the pass starts); "free": at once. Exit status 0 after a
// report, 1 when the probe is missing or Escape never came.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include "app/KeyProbe.h"
#include "app/Unit1.h"
#include "util/MyFunc.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: q418_escape_probe FOLDER hold|free\n");
        return 2;
    }
    const bool hold = std::strcmp(argv[2], "hold") == 0;
    QApplication app(argc, argv);
    if (!InstallEscProbe()) {
        std::fprintf(stderr, "no Escape probe on this platform\n");
        return 1;
    }
    if (hold) {
        QElapsedTimer waited;
        waited.start();
        while (!EscPressed()) {
            if (waited.elapsed() > 300000) {
                std::fprintf(stderr, "Escape was never seen held\n");
                return 1;
            }
            QApplication::processEvents();
        }
    }
    int result = 0;
    {
        TForm1 form(QString::fromLocal8Bit(argv[1]) + QStringLiteral("/q418"));
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&form] {
            if (!form.PassRan()) return;
            std::printf("walked %d of %d stopped %d\n", form.Pass().Walked(),
                        form.JG ? form.JG->EntN : -1, form.Pass().Stopped() ? 1 : 0);
            std::fflush(stdout);
            form.close();
        });
        poll.start(20);
        form.show();
        result = QApplication::exec();
    }
    RemoveEscProbe();
    return result;
}
