#include "app/Unit1.h"

#include <QAction>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

#include "app/FormLook.h"
#include "app/PictureWindow.h"
#include "form/FormDesign.h"
#include "form/PictureDesign.h"

namespace {

QRect QRectOf(const TDesignRect& r) { return QRect(r.left, r.top, r.width, r.height); }

// A panel: a raised bevel; inside it, the window's colour.
void StylePanel(QFrame* f) {
    f->setFrameStyle(QFrame::Panel | QFrame::Raised);
    f->setLineWidth(kBevel);
}

}  // namespace

// ---- TForm1 --------------------------------------------------------------------

TForm1::TForm1(const QString& exePath, QWidget* parent)
    : QWidget(parent), TCountForm(exePath.toStdU16String()) {
    BuildControls();
}

TForm1::~TForm1() {
    // The picture goes before the store it draws.
    ClosePictureWindow();
    // The views go before the pass whose counts their models show.
    delete Panel1;
    Panel1 = nullptr;
    for (auto*& m : models_) {
        delete m;
        m = nullptr;
    }
}

void TForm1::BuildControls() {
    setWindowTitle(Q(kFormTitle));

    ApplyFormLook(*this);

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
    Panel2->setFixedHeight(kPanel2Height);
    outer->addWidget(Panel1, 1);
    outer->addWidget(Panel2, 0);

    // Panel2: the close button, and the cancel button that is never shown.
    Button1 = new QPushButton(Q(kButton1Caption), Panel2);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(QRectOf(kButton1Rect));
    Button1->setDefault(true);
    Button2 = new QPushButton(Q(kButton2Caption), Panel2);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(QRectOf(kButton2Rect));
    Button2->setVisible(false);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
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
    p1->setContentsMargins(kBevel, kBevel, kBevel, kBevel);
    p1->setSpacing(0);
    PageControl1 = new QTabWidget(Panel1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    LabelM = new QLabel(Q(kLabelMCaption), Panel1);
    LabelM->setObjectName(QStringLiteral("LabelM"));
    LabelM->setAlignment(Qt::AlignCenter);
    LabelM->setFixedHeight(std::max(kLabelMinHeight, LabelM->fontMetrics().height()));
    p1->addWidget(PageControl1, 1);
    p1->addWidget(LabelM, 0);

    std::array<QWidget**, kPageCount> sheets{&TabSheet1, &TabSheet2, &TabSheet3,
                                             &TabSheet4, &TabSheet5, &TabSheet6};
    for (int i = 0; i < kPageCount; ++i) {
        auto* sheet = new QWidget(PageControl1);
        sheet->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        sheet->setAutoFillBackground(true);
        *sheets[static_cast<std::size_t>(i)] = sheet;
        PageControl1->addTab(sheet, Q(PageCaption(i)));
    }

    // TabSheet1: the labels, one under the other. Where the page is lower
    // than the labels need, it scrolls rather than hide the last ones.
    auto* scroll = new QScrollArea(TabSheet1);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* labelsBox = new QWidget(scroll);
    labelsBox->setAutoFillBackground(false);
    std::array<QLabel**, kLabelCount> labels{&Label1,  &Label2,  &Label3, &Label4, &Label5,
                                             &Label6,  &Label7,  &Label8, &Label9, &Label10,
                                             &Label11, &Label12, &Label13};
    for (int i = 0; i < kLabelCount; ++i) {
        auto* l = new QLabel(Q(LabelCaptions()[static_cast<std::size_t>(i)]), labelsBox);
        l->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        l->move(kLabelMargin, kLabelMargin + kLabelPitch * i);
        l->adjustSize();
        l->setMinimumHeight(kLabelMinHeight);
        *labels[static_cast<std::size_t>(i)] = l;
    }
    FitLabelsPage();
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
        auto* cap = new QLabel(Q(Pass().Grid(i).Caption()), sheet);
        cap->setObjectName(QStringLiteral("Panel%1").arg(i + 3));
        cap->setAlignment(Qt::AlignCenter);
        StylePanel(cap);
        cap->setFixedHeight(kCaptionPanelHeight);
        auto* view = new TCountGridView(sheet);
        view->setObjectName(Q(Pass().Grid(i).Name()));
        auto* model = new TCountGridModel(Pass().Grid(i), this);
        view->setModel(model);
        lay->addWidget(cap);
        lay->addWidget(view, 1);
        *captions[static_cast<std::size_t>(i)] = cap;
        *grids[static_cast<std::size_t>(i)] = view;
        models_[static_cast<std::size_t>(i)] = model;
    }
    PageControl1->setCurrentWidget(TabSheet1);

    ConnectPicture();

    setTabOrder(Button1, PageControl1);
    Button1->setFocus();

    Timer1 = new QTimer(this);
    Timer1->setTimerType(Qt::PreciseTimer);  // a coarse timer may fire up to 5% early
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    resize(kDesignClientWidth, kDesignClientHeight);  // until the placement is applied
}

void TForm1::FitLabelsPage() {
    int right = 0;
    int bottom = 0;
    for (QLabel* l : Labels()) {
        right = std::max(right, l->x() + l->width());
        bottom = std::max(bottom, l->y() + l->height());
    }
    if (QWidget* box = Label1->parentWidget())
        box->setMinimumSize(right + kLabelMargin, bottom + kLabelMargin);
}

std::array<QLabel*, kLabelCount> TForm1::Labels() const {
    return {Label1, Label2, Label3,  Label4,  Label5,  Label6, Label7,
            Label8, Label9, Label10, Label11, Label12, Label13};
}

std::array<TCountGridView*, kGridCount> TForm1::Grids() const { return {SG1, SG2, SG3, SG4, SG5}; }

// ---- events ------------------------------------------------------------------

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_ && !event->spontaneous()) {
        shown_ = true;
        FormShow();
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The picture closes first: the store it draws is freed with the form's.
    ClosePictureWindow();
    FormClose();
    event->accept();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const auto labels = Labels();
        for (std::size_t i = 0; i < labels.size(); ++i) {
            if (watched == labels[i]) {
                ShowPicture(TCountSelection::Label(static_cast<int32_t>(i)));
                return true;
            }
        }
    }
    if (fitFrame_ && watched == windowHandle() && event->type() == QEvent::Expose) {
        const QMargins m = windowHandle()->frameMargins();
        if (!m.isNull()) {
            fitFrame_ = false;
            PlaceInside(m);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- the form's hooks ----------------------------------------------------------

std::vector<TScreenRect> TForm1::ScreenAreas() const {
    std::vector<TScreenRect> areas;
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect a = s->availableGeometry();
        areas.push_back({a.x(), a.y(), a.width(), a.height()});
    }
    return areas;
}

void TForm1::ApplyBounds(const TScreenRect& r) {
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

TScreenRect TForm1::BoundsToKeep() const {
    const QRect r = OuterBounds();
    return {r.x(), r.y(), r.width(), r.height()};
}

void TForm1::ShowLabelM(const std::u16string& text) {
    LabelM->setText(QString::fromStdU16String(text));
    // Only the status line is painted while the pass holds the thread.
    LabelM->repaint();
}

void TForm1::ShowLabels(const std::array<std::u16string, kLabelCount>& texts) {
    const auto labels = Labels();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        labels[i]->setText(QString::fromStdU16String(texts[i]));
        labels[i]->adjustSize();
    }
}

void TForm1::ShowFirstPage() { PageControl1->setCurrentWidget(TabSheet1); }

void TForm1::ShowCounts() {
    FitLabelsPage();
    for (QAction* a : labelPictureActions_) a->setEnabled(true);
    for (std::size_t i = 0; i < models_.size(); ++i) {
        models_[i]->Refresh();
        Grids()[i]->RefitHeaders();
    }
}

void TForm1::StartTimer1(std::chrono::milliseconds interval) {
    Timer1->setInterval(interval);
    Timer1->start();
}

void TForm1::StopTimer1() {
    Timer1->stop();
    // Once the pass starts or the window closes, a frame that turns up late
    // no longer moves it.
    fitFrame_ = false;
}

void TForm1::CloseWindow() { close(); }

// ---- the picture window --------------------------------------------------------

void TForm1::ConnectPicture() {
    const auto labels = Labels();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        auto* a = new QAction(Q(kPictureMenuCaption), labels[i]);
        a->setEnabled(false);  // until the labels show counts
        const auto k = static_cast<int32_t>(i);
        connect(a, &QAction::triggered, this,
                [this, k] { ShowPicture(TCountSelection::Label(k)); });
        labels[i]->addAction(a);
        labels[i]->setContextMenuPolicy(Qt::ActionsContextMenu);
        labels[i]->installEventFilter(this);
        labelPictureActions_[i] = a;
    }
    const auto grids = Grids();
    for (int g = 0; g < kGridCount; ++g) {
        TCountGridView* v = grids[static_cast<std::size_t>(g)];
        connect(v, &TCountGridView::PictureRequested, this,
                [this, g] { ShowPicture(GridSelection(g)); });
        // Once open, the picture follows every change of a grid's selection.
        connect(v->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, g] {
            if (picture_) picture_->Select(GridSelection(g));
        });
    }
}

TCountSelection TForm1::GridSelection(int index) const {
    int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (index < 0 || index >= kGridCount ||
        !Grids()[static_cast<std::size_t>(index)]->SelectedCells(r1, c1, r2, c2))
        return {};
    return TCountSelection::Cells(index, r1, c1, r2, c2);
}

void TForm1::ShowPicture(const TCountSelection& sel) {
    if (!JG || !PassRan()) return;
    if (!picture_) {
        picture_ = new TPictureWindow(*JG, Pass().Walked(), this);
        picture_->setAttribute(Qt::WA_DeleteOnClose);
        // Beside this window, with a frame as large as this one's.
        const QMargins m = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        const int32_t fw = m.left() + m.right(), fh = m.top() + m.bottom();
        const TScreenRect r = PicturePlacement(BoundsToKeep(), kPictureClientWidth + fw,
                                               kPictureClientHeight + fh, ScreenAreas());
        picture_->setGeometry(r.left + m.left(), r.top + m.top(), std::max(1, r.width - fw),
                              std::max(1, r.height - fh));
    }
    picture_->Select(sel);
    if (picture_->isMinimized())
        picture_->showNormal();
    else
        picture_->show();
    picture_->raise();
    picture_->activateWindow();
}

void TForm1::ClosePictureWindow() {
    if (!picture_) return;
    TPictureWindow* p = picture_;
    p->close();
    delete p;
}
