#include "app/Unit1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

#include "count/FrameGate.h"
#include "util/KeyState.h"
#include "util/MyFunc.h"

std::u16string ProgramFolder;
TForm1* Form1 = nullptr;

namespace {

const QColor kMoneyGreen(192, 220, 192);

QString Q(std::u16string_view s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

// A panel: a raised bevel around money green.
void StylePanel(QFrame* f) {
    f->setFrameStyle(QFrame::Panel | QFrame::Raised);
    f->setLineWidth(1);
}

}  // namespace

// ---- TForm1 --------------------------------------------------------------------

TForm1::TForm1(const QString& exePath, QWidget* parent) : QWidget(parent), exePath_(exePath) {
    BuildControls();
}

TForm1::~TForm1() {
    // The views go before the pass whose counts their models show.
    delete Panel1;
    Panel1 = nullptr;
    for (auto*& m : models_) {
        delete m;
        m = nullptr;
    }
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::BuildControls() {
    setWindowTitle(QStringLiteral(u"q418－要素数表示"));

    // The platform's UI font at 13 pixels, with a Japanese face behind it for
    // every character it lacks.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setFamilies(
        {font.family(), QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans CJK")});
    font.setPixelSize(13);
    setFont(font);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, kMoneyGreen);
    pal.setColor(QPalette::Button, kMoneyGreen);
    setPalette(pal);
    setAutoFillBackground(true);

    auto* outer = new QVBoxLayout(this);
    // The window takes any size from the smallest that the placement applied
    // at the start allows (the close button shows and a part of the tables
    // stays usable) upwards. Until the frame is known, the inside alone is
    // held to it; PlaceInside takes the frame off.
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    setMinimumSize(kMinOuterWidth, kMinOuterHeight);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    StylePanel(Panel1);
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    StylePanel(Panel2);
    Panel2->setFixedHeight(41);
    outer->addWidget(Panel1, 1);
    outer->addWidget(Panel2, 0);

    // Panel2: the close button, and the cancel button that is never shown.
    Button1 = new QPushButton(QStringLiteral(u"閉じる (&X)"), Panel2);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(4, 4, 85, 35);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral(u"キャンセル (&N)"), Panel2);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(100, 4, 130, 35);
    Button2->setVisible(false);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    // Enter presses the default button wherever the focus is.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto* sc = new QShortcut(QKeySequence(key), this);
        sc->setContext(Qt::WindowShortcut);
        connect(sc, &QShortcut::activated, Button1, [this] {
            if (Button1->isVisible() && Button1->isEnabled()) Button1->click();
        });
    }

    // Panel1: the pages above the status line.
    auto* p1 = new QVBoxLayout(Panel1);
    p1->setContentsMargins(1, 1, 1, 1);
    p1->setSpacing(0);
    PageControl1 = new QTabWidget(Panel1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    LabelM = new QLabel(QStringLiteral("LabelM"), Panel1);
    LabelM->setObjectName(QStringLiteral("LabelM"));
    LabelM->setAlignment(Qt::AlignCenter);
    LabelM->setFixedHeight(std::max(16, LabelM->fontMetrics().height()));
    p1->addWidget(PageControl1, 1);
    p1->addWidget(LabelM, 0);

    std::array<QWidget**, 6> sheets{&TabSheet1, &TabSheet2, &TabSheet3,
                                    &TabSheet4, &TabSheet5, &TabSheet6};
    for (int i = 0; i < 6; ++i) {
        auto* sheet = new QWidget(PageControl1);
        sheet->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        sheet->setAutoFillBackground(true);
        *sheets[static_cast<std::size_t>(i)] = sheet;
        PageControl1->addTab(sheet, QStringLiteral("Page(&%1)").arg(i + 1));
    }

    // TabSheet1: the labels, one every 24 pixels. Where the page is lower
    // than the labels need, it scrolls rather than hide the last ones.
    auto* scroll = new QScrollArea(TabSheet1);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* labelsBox = new QWidget(scroll);
    labelsBox->setAutoFillBackground(false);
    std::array<QLabel**, kLabelCount> labels{&Label1,  &Label2,  &Label3, &Label4, &Label5,
                                             &Label6,  &Label7,  &Label8, &Label9, &Label10,
                                             &Label11, &Label12, &Label13};
    int right = 0;
    int bottom = 0;
    for (int i = 0; i < kLabelCount; ++i) {
        auto* l = new QLabel(Q(LabelCaptions()[static_cast<std::size_t>(i)]), labelsBox);
        l->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        l->move(8, 8 + 24 * i);
        l->adjustSize();
        l->setMinimumHeight(16);
        right = std::max(right, l->geometry().right());
        bottom = std::max(bottom, l->geometry().bottom());
        *labels[static_cast<std::size_t>(i)] = l;
    }
    labelsBox->setMinimumSize(right + 9, bottom + 9);
    scroll->setWidget(labelsBox);
    scroll->viewport()->setAutoFillBackground(false);
    auto* s1 = new QVBoxLayout(TabSheet1);
    s1->setContentsMargins(0, 0, 0, 0);
    s1->addWidget(scroll);

    // TabSheet2 .. TabSheet6: a caption panel above each grid.
    std::array<QWidget*, kGridCount> gridSheets{TabSheet2, TabSheet3, TabSheet4, TabSheet5,
                                                TabSheet6};
    std::array<QLabel**, kGridCount> captions{&Panel3, &Panel4, &Panel5, &Panel6, &Panel7};
    std::array<TCountGridView**, kGridCount> grids{&SG1, &SG2, &SG3, &SG4, &SG5};
    for (int i = 0; i < kGridCount; ++i) {
        QWidget* sheet = gridSheets[static_cast<std::size_t>(i)];
        auto* lay = new QVBoxLayout(sheet);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        auto* cap = new QLabel(Q(pass_.Grid(i).Caption()), sheet);
        cap->setObjectName(QStringLiteral("Panel%1").arg(i + 3));
        cap->setAlignment(Qt::AlignCenter);
        StylePanel(cap);
        cap->setFixedHeight(25);
        auto* view = new TCountGridView(sheet);
        view->setObjectName(QString::fromStdU16String(std::u16string(pass_.Grid(i).Name())));
        auto* model = new TCountGridModel(pass_.Grid(i), this);
        view->setModel(model);
        lay->addWidget(cap);
        lay->addWidget(view, 1);
        *captions[static_cast<std::size_t>(i)] = cap;
        *grids[static_cast<std::size_t>(i)] = view;
        models_[static_cast<std::size_t>(i)] = model;
    }
    PageControl1->setCurrentWidget(TabSheet1);

    setTabOrder(Button1, PageControl1);
    Button1->setFocus();

    Timer1 = new QTimer(this);
    Timer1->setTimerType(Qt::PreciseTimer);  // a coarse timer may fire up to 5% early
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

    resize(385, 407);  // the design size, until the placement is applied
}

std::array<QLabel*, kLabelCount> TForm1::Labels() const {
    return {Label1, Label2, Label3,  Label4,  Label5,  Label6, Label7,
            Label8, Label9, Label10, Label11, Label12, Label13};
}

std::array<TCountGridView*, kGridCount> TForm1::Grids() const { return {SG1, SG2, SG3, SG4, SG5}; }

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_ && !event->spontaneous()) {
        shown_ = true;
        FormShow();
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TForm1::FormShow() {
    const std::u16string exe =
        (exePath_.isEmpty() ? QCoreApplication::applicationFilePath() : exePath_).toStdU16String();
    ProgramFolder = FolderOf(exe);
    DatFile = DatFileOf(exe);
    OpenDatFile();
    ApplyPlacement();
    labelMText_.clear();
    LabelM->setText(QString());
    OKflag = true;
    JG = std::make_unique<TJGdata>();
    JG->OpenTempFile(ProgramFolder + u"JWC_TEMP.TXT");
    JG->S_Init();
    Timer1->setInterval(500);
    Timer1->start();
}

void TForm1::ApplyPlacement() {
    std::vector<TScreenRect> areas;
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect a = s->availableGeometry();
        areas.push_back({a.x(), a.y(), a.width(), a.height()});
    }
    const TScreenRect r = UsablePlacement(Fmx, Fmy, Fmw, Fmh, areas);
    wanted_ = QRect(r.left, r.top, r.width, r.height);
    QMargins m;
    if (QWindow* w = windowHandle()) {
        m = w->frameMargins();
        w->installEventFilter(this);
    }
    // Until the window is on the screen its frame may be unknown; when it
    // turns up, the inside is placed again so that the frame's outer bounds
    // are the ones read.
    PlaceInside(m);
    fitFrame_ = m.isNull();
}

void TForm1::PlaceInside(const QMargins& m) {
    // The smallest outer size, frame included, as the Win32 window has it.
    setMinimumSize(std::max(1, kMinOuterWidth - m.left() - m.right()),
                   std::max(1, kMinOuterHeight - m.top() - m.bottom()));
    // The inside's bounds, so that with the frame around it the window
    // covers exactly the wanted outer bounds.
    setGeometry(wanted_.x() + m.left(), wanted_.y() + m.top(),
                std::max(1, wanted_.width() - m.left() - m.right()),
                std::max(1, wanted_.height() - m.top() - m.bottom()));
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (fitFrame_ && watched == windowHandle() && event->type() == QEvent::Expose) {
        const QMargins m = windowHandle()->frameMargins();
        if (!m.isNull()) {
            fitFrame_ = false;
            PlaceInside(m);
        }
    }
    return QWidget::eventFilter(watched, event);
}

QRect TForm1::OuterBounds() const {
    if (isMinimized()) {
        const QRect n = normalGeometry();
        if (n.isValid()) {
            const QMargins m = windowHandle() ? windowHandle()->frameMargins() : QMargins();
            return n.marginsAdded(m);
        }
    }
    return frameGeometry();
}

void TForm1::FormClose() {
    Timer1->stop();
    fitFrame_ = false;
    if (OKflag) {
        const QRect r = OuterBounds();
        Fmx = r.x();
        Fmy = r.y();
        Fmw = r.width();
        Fmh = r.height();
        SaveDatFile();
    }
    JG.reset();
}

void TForm1::OpenDatFile() {
    const TPlacement p = ReadPlacement(DatFile);
    Fmx = p.left;
    Fmy = p.top;
    Fmw = p.width;
    Fmh = p.height;
}

void TForm1::SaveDatFile() { WritePlacement(DatFile, {Fmx, Fmy, Fmw, Fmh}); }

void TForm1::Button1Click() {
    OKflag = true;
    close();
}

void TForm1::Button2Click() {
    OKflag = false;
    close();
}

void TForm1::Timer1Timer() {
    Timer1->stop();
    RunGaibuProc();
}

void TForm1::RunGaibuProc() {
    if (!JG) return;
    fitFrame_ = false;
    PageControl1->setCurrentWidget(TabSheet1);
    const auto labels = Labels();
    // While the pass holds the thread, the display is asked at most once a
    // frame: for the status line's picture and for the Escape key. The
    // window keeps every progress text; the label gets one only for a
    // frame's picture (a label given a text works out its size and marks
    // itself for repainting, which costs more than counting the hundred
    // entities). The start and end texts are always shown.
    TFrameGate paint;
    const TEscProbe probe = SetEscProbe({});
    SetEscProbe(FrameCachedProbe(probe));
    const struct TRestore {
        const TEscProbe& probe;
        ~TRestore() { SetEscProbe(probe); }
    } restore{probe};
    pass_.Run(
        *JG,
        [this, &paint](const std::u16string& text) {
            labelMText_ = text;
            // Only the status line is painted while the pass holds the thread.
            if (text == kStatusStart || text == kStatusDone || paint.Due()) {
                LabelM->setText(QString::fromStdU16String(text));
                LabelM->repaint();
            }
        },
        [&labels](const std::array<int32_t, kLabelCount>& numbers) {
            for (std::size_t i = 0; i < labels.size(); ++i) {
                labels[i]->setText(labels[i]->text() +
                                   QString::fromStdU16String(IntToText(numbers[i])));
                labels[i]->adjustSize();
            }
        });
    passRan_ = true;

    int right = 0;
    int bottom = 0;
    for (QLabel* l : labels) {
        right = std::max(right, l->geometry().right());
        bottom = std::max(bottom, l->geometry().bottom());
    }
    if (QWidget* box = Label1->parentWidget()) box->setMinimumSize(right + 9, bottom + 9);
    for (std::size_t i = 0; i < models_.size(); ++i) {
        models_[i]->Refresh();
        Grids()[i]->RefitHeaders();
    }
}
