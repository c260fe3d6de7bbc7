// `TfrmAllImages`, the all-images browser: every image of the examination in its list
// `frmAllImageList`, with a bottom bar of buttons that run the main window's actions on this
// list. Ticking print here moves a stored image into the main list. The main window makes,
// places and toggles it; its rules are in mainwindow/.
#pragma once

#include <QWidget>

#include <optional>

#include "kadrix/platform/message_window.h"
#include "mainwindow/Counters.h"
#include "mainwindow/MainLayout.h"
#include "ui/DlgSketchMap.h"
#include "ui/ImageList.h"

class QFrame;
class QLabel;
class QPushButton;

namespace kadrix::clinical {

class TfrmKadrix;

class TfrmAllImages : public QWidget, public ImageListForm {
  public:
    // Shows `list`, the main window's all-images list, which it takes over.
    TfrmAllImages(TfrmKadrix& main, TfrmImageList* list);
    ~TfrmAllImages() override;

    KxHwnd handle() const { return window_.handle(); }
    TfrmImageList* list() const { return frmAllImageList_; }
    TFormSM* sketchPanel() const { return FrameSketchMap_; }
    QLabel* statusPanel() const { return pnlStatus_; }
    bool sketchEnabled() const { return SketchEnabled_; }

    ListCounters counters;  // BrowserPrintCount, BrowserSaveCount

    // The buttons.
    void openImage();
    void deleteImages();
    void exportImages();
    void importImages();
    void saveImages();
    void exitBrowser();

    void selected(int index);
    void printToggle(int index);
    std::optional<KxLResult> handleMessage(const platform::Message& message);
    KxLResult imageListMessage(const platform::Message& message) override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void countAnew();
    void showStatus();
    template <typename Work>
    void guarded(Work&& work);

    TfrmKadrix& main_;
    TfrmImageList* frmAllImageList_ = nullptr;
    TFormSM* FrameSketchMap_ = nullptr;
    QLabel* pnlStatus_ = nullptr;
    QPushButton* suiButton7_ = nullptr;  // open
    QPushButton* suiButton6_ = nullptr;  // delete
    QPushButton* suiButton5_ = nullptr;  // export
    QPushButton* suiButton4_ = nullptr;  // import
    QPushButton* suiButton1_ = nullptr;  // save
    QPushButton* suiButton2_ = nullptr;  // exit
    bool SketchEnabled_ = false;
    SketchRow sketchRow_ = SketchRow::Design;
    platform::MessageWindow window_;
};

}  // namespace kadrix::clinical
