// The main window's two layouts and its resize rule.
#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QResizeEvent>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

#include "ui/KadrixUnit.h"

#include "ui/DlgSketchMap.h"

namespace kadrix::clinical {

namespace {
// Widths of the parts side by side in the bottom strip.
constexpr int ToolBarWidth = 47;
constexpr int StatusWidth = 18;
constexpr int CaptureLabelWidth = 24;
constexpr int SketchPanelWidth = 144;
constexpr int SketchPanelHeight = 144;
constexpr int Gap = 2;
constexpr int ButtonHeight = 34;

// The tool bar's buttons keep their 43 x 34 in the strip and take the bar's height, less its
// borders, in a column.
void fitToolButtons(QToolBar* bar, int height) {
    for (QToolButton* b : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        if (b->objectName().startsWith(QLatin1String("tb")))
            b->setFixedHeight(std::min(ButtonHeight, height - 2));
}

int captionBoxHeight(const QWidget& sketchPanel) {
    const auto* box = sketchPanel.findChild<QComboBox*>("CmbImageCaption");
    return box ? box->sizeHint().height() : 0;
}

void unfix(QWidget* w) {
    w->setMinimumSize(0, 0);
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}
}  // namespace

void TfrmKadrix::applyLayout(const ModuleSettings& v) {
    layoutPlan_ =
        mainLayoutFor({v.useImgCache, v.showScketchMap, v.showImageCaption, v.stayOnBottom});
    const MainLayoutPlan& plan = layoutPlan_;
    // The window's own controls; the thumbnail list's cells are measured for the list's font.
    QFont windowFont(QStringLiteral("宋体"));
    windowFont.setPixelSize(15);
    for (QWidget* w : {static_cast<QWidget*>(TbrImg_), static_cast<QWidget*>(sPnlStatus_),
                       static_cast<QWidget*>(lblTmpSavePath_)})
        w->setFont(windowFont);
    sPnlStatus_->setAlignment(Qt::AlignCenter);
    sPnlStatus_->setWordWrap(true);
    sPnlStatus_->setStyleSheet("color: maroon;");
    lblTmpSavePath_->setAlignment(Qt::AlignCenter);
    lblTmpSavePath_->setWordWrap(true);
    lblTmpSavePath_->setStyleSheet("color: blue;");
    lblTmpSavePath_->setCursor(Qt::PointingHandCursor);
    pnlSketchMap_->setFrameShape(QFrame::Panel);
    pnlSketchMap_->setFrameShadow(QFrame::Raised);
    pnlSketchMap_->setAutoFillBackground(true);
    pnlSketchMap_->setStyleSheet("QFrame#pnlSketchMap { background: white; }");
    lblTmpSavePath_->setVisible(plan.captureLabelVisible);
    pnlSketchMap_->setVisible(plan.sketchPanelVisible);
    // The panel shows the picture, the caption row or both.
    FrmSketchMap_->SetShowModes(v.showScketchMap, v.showImageCaption);

    auto* layout = static_cast<QBoxLayout*>(this->layout());
    layout->setSpacing(plan.stackedAtTop ? Gap : 0);
    for (QWidget* w :
         {static_cast<QWidget*>(TbrImg_), static_cast<QWidget*>(sPnlStatus_),
          static_cast<QWidget*>(lblTmpSavePath_), static_cast<QWidget*>(pnlSketchMap_)})
        unfix(w);
    QFont captureFont = lblTmpSavePath_->font();
    if (!plan.stackedAtTop) {
        // Side by side along the bottom of the screen, each part filling the height.
        layout->setDirection(QBoxLayout::LeftToRight);
        TbrImg_->setOrientation(Qt::Vertical);
        TbrImg_->setFixedWidth(ToolBarWidth);
        fitToolButtons(TbrImg_, ButtonHeight + 2);
        sPnlStatus_->setFixedWidth(StatusWidth);
        lblTmpSavePath_->setFixedWidth(CaptureLabelWidth);
        pnlSketchMap_->setFixedWidth(SketchPanelWidth);
        captureFont.setBold(false);
        captureFont.setItalic(false);
        captureFont.setUnderline(false);
        captureFont.setStrikeOut(false);
        lblTmpSavePath_->setFont(captureFont);
        lblTmpSavePath_->setText(
            QString::fromStdString(withoutColons(lblTmpSavePath_->text().toStdString())));
    } else {
        // A column at the side of the screen: the parts stacked at the top, full width, the
        // thumbnail list below them.
        layout->setDirection(QBoxLayout::TopToBottom);
        TbrImg_->setOrientation(Qt::Horizontal);
        TbrImg_->setFixedHeight(toolBarHeight(width()));
        fitToolButtons(TbrImg_, TbrImg_->height());
        captureFont.setUnderline(true);
        lblTmpSavePath_->setFont(captureFont);
        pnlSketchMap_->setFixedHeight(plan.sketchPanelCaptionHeight
                                          ? captionBoxHeight(*FrmSketchMap_) + 10
                                          : SketchPanelHeight);
    }
    mainList.rowMode = plan.rowMode;
    common->dockWindow(handle(), plan.dockPosition);
}

void TfrmKadrix::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A narrow column takes the tool bar's buttons on two rows.
    if (layoutPlan_.stackedAtTop) {
        TbrImg_->setFixedHeight(toolBarHeight(event->size().width()));
        fitToolButtons(TbrImg_, TbrImg_->height());
    }
}

}  // namespace kadrix::clinical
