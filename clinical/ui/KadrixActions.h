// The main window's action list `ActionList1`, its tool bar `TbrImg`, the advanced menu
// `popmAdvance` its " 高级 " button drops down, and the second menu `sPMenuImageList`, which no
// control shows. Every action and menu item carries its name as object name; the window
// connects the handlers.
#pragma once

#include <QObject>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class QWidget;

namespace kadrix::clinical {

struct KadrixActions {
    // Makes the actions, the menus and the tool bar's buttons; the actions belong to `owner`,
    // an object named `ActionList1` below it.
    KadrixActions(QWidget* owner, QToolBar* toolBar);

    QObject* ActionList1 = nullptr;
    QAction* aRefreshImageList = nullptr;
    QAction* aHideImageMangager = nullptr;
    QAction* aClearTmp = nullptr;
    QAction* aDelImage = nullptr;
    QAction* aSaveImage = nullptr;
    QAction* aSetting = nullptr;
    QAction* aOpen = nullptr;
    QAction* aSketch = nullptr;
    QAction* aGuideSketch = nullptr;
    QAction* aImportAll = nullptr;
    QAction* aImportCurrent = nullptr;
    QAction* actLeadIn = nullptr;
    // Actions without a handler, disabled for good.
    QAction* aPickImage = nullptr;
    QAction* aPrintImage = nullptr;
    QAction* aExit = nullptr;
    QAction* aImageRemark = nullptr;
    QAction* actBurnAllImages = nullptr;
    QAction* actBurnSavedImages = nullptr;
    QAction* actBurnSelectedImages = nullptr;
    QAction* ActExportImagePath = nullptr;

    QToolButton* btnAdvance = nullptr;  // " 高级 "
    QMenu* popmAdvance = nullptr;
    QAction* N1 = nullptr;
    QAction* N20 = nullptr;
    QAction* N2 = nullptr;
    QAction* N19 = nullptr;
    QAction* NClone = nullptr;
    QAction* mnuBurnSavedImages = nullptr;
    QAction* mnuBurnAllImageInPool = nullptr;
    QAction* mnuBurnSelectImages = nullptr;
    QAction* N18 = nullptr;
    QAction* N_ShowAllImage = nullptr;
    QAction* N5 = nullptr;
    QAction* N8 = nullptr;
    QAction* N10 = nullptr;
    QAction* mnuCopyFileToSmpImg = nullptr;
    QAction* N11 = nullptr;
    QAction* N9 = nullptr;

    QMenu* sPMenuImageList = nullptr;
};

}  // namespace kadrix::clinical
