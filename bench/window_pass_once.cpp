// q418's window runs its pass once over the "JWC_TEMP.TXT" of a folder, on
// Qt's offscreen platform: a program to count the pass's instructions with
// callgrind, which measures only the function RunPass: Timer1's handler.
//
//   mkdir -p /tmp/pass && build/bench/gen_exchange 1000000 /tmp/pass/JWC_TEMP.TXT 1
//   valgrind --tool=callgrind --toggle-collect='*RunPass*' build/bench/window_pass_once /tmp/pass
//
// How often the status line is painted follows the clock (once a frame), so
// under callgrind's slowness the count of pictures, and the instructions
// spent on them (QWidget::repaint), change from run to run; the rest of the
// pass does not.
//
// Exit status 0 when the pass walked every entry, 1 otherwise, 2 on a wrong
// command line.
#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

#include "app/Unit1.h"

namespace {

// Timer1's handler: the whole pass, from the start text to the end text.
[[gnu::noinline]] void RunPass(TForm1& f) { f.Timer1Timer(); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_pass_once FOLDER\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TForm1 f(QString::fromLocal8Bit(argv[1]) + QStringLiteral("/q418"));
    f.OKflag = false;  // no placement file is left in the folder
    f.show();
    // The window shows and paints before its timer would start the pass.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    f.OKflag = false;
    RunPass(f);
    const bool whole = f.PassRan() && f.JG && f.Pass().Walked() == f.JG->EntN;
    std::printf("walked %d of %d\n", f.Pass().Walked(), f.JG ? f.JG->EntN : -1);
    f.close();
    return whole ? 0 : 1;
}
