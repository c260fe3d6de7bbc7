// The capture folder window `TfrmCaptureSetting`: the folders below the temp root, the one the
// next captures go into, their pictures as thumbnails and the moves into the current report.
// What it does is capture/CaptureFolderChooser's; this shows it and hands it the clicks.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture/CaptureFolderChooser.h"
#include "capture/CaptureThumbnailGrid.h"
#include "capture/CaptureWindowSettings.h"
#include "capture/FrameMarks.h"
#include "kadrix/platform/message_window.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QWidget;

namespace kadrix::clinical {

class CommonService;

// What the window needs from the module and the host.
struct CaptureWindowServices {
    const CommonService* common = nullptr;  // alerts and questions; null: none are shown
    SettingsAccess* store = nullptr;        // the window's place and the box; null: defaults
    std::string sysCode;
    std::function<void(const std::string& folder)> setCaptureTarget;  // the main window's
    std::function<void()> notifyCaptureTarget;                        // 1102 to the grabber window
    std::function<std::string()> askNewFolderName;
    std::function<capture::ThumbnailSizing()> sizing;  // the settings dialog's current values
    // The picture shown for a video (its thumbnail file), or empty to show the file itself.
    std::function<std::string(const std::string& video)> videoThumbnail;
    // The zoom window, view only, for a thumbnail's file.
    std::function<void(const std::string& file)> zoom;
};

class TfrmCaptureSetting : public QDialog, private capture::CaptureFolderHost {
    Q_OBJECT
  public:
    TfrmCaptureSetting(std::string root, std::string chosen, CaptureWindowServices services,
                       QWidget* parent = nullptr);
    ~TfrmCaptureSetting() override;

    // The window that receives message 3029 (reload the thumbnails).
    KxHwnd handle() const { return window_.handle(); }
    // The window while one is open, else null.
    static TfrmCaptureSetting* openWindow();

    // What `btnOk` chose; the folder given when the window was cancelled or closed.
    const std::string& chosenFolder() const { return chosen_; }
    const capture::CaptureFolderChooser& chooser() const { return chooser_; }

    // Clears the thumbnails and loads those of the selected folder again.
    void reloadThumbnails();

    // For scripts and tests.
    Q_INVOKABLE int folderCount() const;
    Q_INVOKABLE QString folderCaption(int index) const;
    Q_INVOKABLE bool folderTicked(int index) const;
    Q_INVOKABLE void clickFolder(int index, bool tick);
    Q_INVOKABLE int thumbnailCount() const;
    Q_INVOKABLE QRect thumbnailRect(int index) const;  // on the window
    Q_INVOKABLE bool thumbnailMarked(int index) const;

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // CaptureFolderHost
    void alert(const std::string& text) override;
    bool confirm(const std::string& text) override;
    void setCaptureTarget(const std::string& folderName) override;
    void notifyCaptureTarget() override;
    std::string askNewFolderName() override;

    void fillFolderList();
    void folderClicked(int row);
    void addThumbnail(const std::string& file, int n);
    void clearThumbnails();
    void paintMarks();
    void thumbnailPressed(size_t index, QMouseEvent* event);
    void confirmAndClose();
    void addFolder();
    void deleteFolder();
    void importFolder();
    template <typename Work>
    void guarded(Work&& work);

    std::string root_;
    std::string chosen_;
    CaptureWindowServices services_;
    capture::CaptureFolderChooser chooser_;
    std::string section_;
    platform::MessageWindow window_;
    bool filling_ = false;

    struct Thumb {
        std::string file;
        QWidget* frame;
        QWidget* picture;
    };
    std::vector<Thumb> thumbs_;
    capture::FrameMarks marks_;

    QGroupBox* GroupBox1;
    QListWidget* gbList;
    QScrollArea* scrollImageList;
    QWidget* thumbnailPanel_;
    QPushButton* btnNew;
    QPushButton* btnDel;
    QPushButton* btnImport;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QCheckBox* ckDeleteDir;
    QLabel* lbl1;
};

// Shows the window modally through the modal seam and gives the chosen folder ("" the current
// report); the folder given when the operator cancels.
std::string SelectCaptureFolder(const std::string& chosen, const std::string& root,
                                CaptureWindowServices services);

}  // namespace kadrix::clinical
