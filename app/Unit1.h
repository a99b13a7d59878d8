// Unit1: the main window TForm1 of q418 on Qt. It loads "JWC_TEMP.TXT" from
// the program folder when it is first shown, counts the entities half a
// second later, shows the counts in thirteen labels and five grids, and
// keeps its place and size in a placement file beside the executable. What
// it does and when is the form's (form/CountForm.h); this unit holds the
// widgets and hands their events to the form's handlers.
//
// A double-click on a count cell or a label, or the entry kPictureMenuCaption
// of their context menus, opens the picture window (app/PictureWindow.h)
// beside this one, which from then on shows what the grids' selection
// counts; it closes before this window does.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "app/CountGridModel.h"
#include "app/PictureWindow.h"
#include "count/CountSets.h"
#include "form/CountForm.h"

class QAction;
class QFrame;
class QCloseEvent;
class QShowEvent;

class TForm1 : public QWidget, public TCountForm {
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

    // The labels and grids in order, and what the grids show.
    std::array<QLabel*, kLabelCount> Labels() const;
    std::array<TCountGridView*, kGridCount> Grids() const;
    TCountGridModel* GridModel(int index) const { return models_[static_cast<std::size_t>(index)]; }
    // The outer bounds of the window now: position and size with the frame,
    // the restored bounds while minimised.
    QRect OuterBounds() const;

    // The picture window while it is open, else null.
    TPictureWindow* PictureWindow() const { return picture_; }
    // Shows what `sel` counts in the picture window, opening it beside this
    // one first when it is not open. Nothing before the counts are shown.
    void ShowPicture(const TCountSelection& sel);
    // The selection of grid `index` (0 .. 4 for SG1 .. SG5) in grid cells;
    // none while nothing is selected there.
    TCountSelection GridSelection(int index) const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The form's hooks.
    std::vector<TScreenRect> ScreenAreas() const override;
    void ApplyBounds(const TScreenRect& outer) override;
    TScreenRect BoundsToKeep() const override;
    void ShowLabelM(const std::u16string& text) override;
    void ShowLabels(const std::array<std::u16string, kLabelCount>& texts) override;
    void ShowFirstPage() override;
    void ShowCounts() override;
    void StartTimer1(std::chrono::milliseconds interval) override;
    void StopTimer1() override;
    void CloseWindow() override;

private:
    void BuildControls();
    void PlaceInside(const QMargins& frame);
    // Gives the labels' page the size its labels need now.
    void FitLabelsPage();
    // The entries that open the picture, and the following of the grids.
    void ConnectPicture();
    void ClosePictureWindow();

    bool shown_ = false;
    // The outer bounds wanted; the frame's size is known only once the
    // window is on the screen, so the size is made outer then.
    QRect wanted_;
    bool fitFrame_ = false;
    std::array<TCountGridModel*, kGridCount> models_{};
    QPointer<TPictureWindow> picture_;
    std::array<QAction*, kLabelCount> labelPictureActions_{};
};
