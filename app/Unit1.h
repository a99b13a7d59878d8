// Unit1: the main window TForm1 of q418. It loads "JWC_TEMP.TXT" from the
// program folder when it is first shown, counts the entities half a second
// later, shows the counts in thirteen labels and five grids, and keeps its
// place and size in a placement file beside the executable.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/CountGridModel.h"
#include "count/CountPass.h"
#include "count/Placement.h"
#include "gaibu/JwwGaibu.h"

class QFrame;
class QCloseEvent;
class QShowEvent;

// The folder of the program's executable with its trailing delimiter; set
// when the window is first shown, cleared when the program ends.
extern std::u16string ProgramFolder;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // `exePath` stands for the executable's path (the program folder and the
    // placement file are taken from it); empty means the running program's.
    explicit TForm1(const QString& exePath = QString(), QWidget* parent = nullptr);
    ~TForm1() override;

    // Controls, with the names they have in the window's design.
    QFrame* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QLabel* LabelM = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QWidget* TabSheet4 = nullptr;
    QWidget* TabSheet5 = nullptr;
    QWidget* TabSheet6 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Panel3 = nullptr;
    QLabel* Panel4 = nullptr;
    QLabel* Panel5 = nullptr;
    QLabel* Panel6 = nullptr;
    QLabel* Panel7 = nullptr;
    TCountGridView* SG1 = nullptr;
    TCountGridView* SG2 = nullptr;
    TCountGridView* SG3 = nullptr;
    TCountGridView* SG4 = nullptr;
    TCountGridView* SG5 = nullptr;
    QTimer* Timer1 = nullptr;

    // Fields.
    std::u16string DatFile;
    bool OKflag = false;
    int32_t Fmx = 0;
    int32_t Fmy = 0;
    int32_t Fmw = 0;
    int32_t Fmh = 0;
    std::unique_ptr<TJGdata> JG;

    void OpenDatFile();
    void SaveDatFile();
    void RunGaibuProc();

    // Handlers.
    void FormShow();
    void FormClose();
    void Button1Click();
    void Button2Click();
    void Timer1Timer();

    // The labels and grids in order, and what the grids show.
    std::array<QLabel*, kLabelCount> Labels() const;
    std::array<TCountGridView*, kGridCount> Grids() const;
    TCountGridModel* GridModel(int index) const { return models_[static_cast<std::size_t>(index)]; }
    const TCountPass& Pass() const { return pass_; }
    // Whether the counting pass has run.
    bool PassRan() const { return passRan_; }
    // The status line's text as the window last set it; while the pass runs,
    // the label shows it up to a frame later.
    const std::u16string& LabelMText() const { return labelMText_; }
    // The outer bounds of the window now: position and size with the frame,
    // the restored bounds while minimised.
    QRect OuterBounds() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void ApplyPlacement();
    void PlaceInside(const QMargins& frame);

    QString exePath_;
    bool shown_ = false;
    bool passRan_ = false;
    // The outer bounds wanted; the frame's size is known only once the
    // window is on the screen, so the size is made outer then.
    QRect wanted_;
    bool fitFrame_ = false;
    TCountPass pass_;
    std::u16string labelMText_;
    std::array<TCountGridModel*, kGridCount> models_{};
};

// The one main window, created by the main program.
extern TForm1* Form1;
