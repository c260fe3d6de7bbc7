/*
 * Builds the main window's QActions under one parent object, ActionList1, and adds each of them to
 * the owner widget. On the tool bar it places three fixed-size buttons over the save, delete and
 * open actions, plus an advanced button whose menu opens on press. The two menus hold mostly proxy
 * entries made by entryFor: each copies its action's enabling and visibility and triggers the
 * action, so handlers are connected only to the actions and the menus follow them. Every action
 * and named entry gets an object name; the window connects the handlers afterwards.
 */
#include "ui/KadrixActions.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace kadrix::clinical {

namespace {

// The list object is the action's parent and owner, so each action is destroyed with ActionList1.
QAction* action(QObject* list, const char* name, const char* caption) {
    auto* a = new QAction(QString::fromUtf8(caption), list);
    a->setObjectName(name);
    return a;
}

// A menu entry showing an action under the entry's own name: a proxy that follows the action's
// enabling and visibility and triggers it.
QAction* entryFor(QMenu* menu, const char* name, QAction* target, const char* caption = nullptr) {
    auto* entry = menu->addAction(caption ? QString::fromUtf8(caption) : target->text());
    entry->setObjectName(name);
    auto follow = [entry, target] {
        entry->setEnabled(target->isEnabled());
        entry->setVisible(target->isVisible());
    };
    // Run once at once so the entry starts in step with its action; after that the action's
    // changed signal keeps it in step.
    follow();
    // The entry is the connection's context, so the link ends when the entry is destroyed.
    QObject::connect(target, &QAction::changed, entry, follow);
    QObject::connect(entry, &QAction::triggered, target, [target] { target->trigger(); });
    return entry;
}

QAction* separator(QMenu* menu, const char* name) {
    QAction* s = menu->addSeparator();
    s->setObjectName(name);
    return s;
}

}  // namespace

KadrixActions::KadrixActions(QWidget* owner, QToolBar* toolBar) {
    ActionList1 = new QObject(owner);
    ActionList1->setObjectName("ActionList1");
    QObject* l = ActionList1;
    aRefreshImageList = action(l, "aRefreshImageList", "刷新列表");
    aHideImageMangager = action(l, "aHideImageMangager", "隐藏");
    aClearTmp = action(l, "aClearTmp", "清除暂存");
    aDelImage = action(l, "aDelImage", "删除图像");
    aSaveImage = action(l, "aSaveImage", "保存图像");
    aSetting = action(l, "aSetting", "设置");
    aOpen = action(l, "aOpen", "打开……");
    aSketch = action(l, "aSketch", "示意图");
    aGuideSketch = action(l, "aGuideSketch", "导入示意图");
    aImportAll = action(l, "aImportAll", "导出全部");
    aImportCurrent = action(l, "aImportCurrent", "导出当前");
    actLeadIn = action(l, "actLeadIn", "导入图像");
    aPickImage = action(l, "aPickImage", "取样确认");
    aPrintImage = action(l, "aPrintImage", "打印确认");
    aExit = action(l, "aExit", "");
    aImageRemark = action(l, "aImageRemark", "图注...");
    actBurnAllImages = action(l, "actBurnAllImages", "");
    actBurnSavedImages = action(l, "actBurnSavedImages", "");
    actBurnSelectedImages = action(l, "actBurnSelectedImages", "");
    ActExportImagePath = action(l, "ActExportImagePath", "设置图像导出路径");
    // These eight start disabled, and nothing in this file enables them again.
    for (QAction* idle : {aPickImage, aPrintImage, aExit, aImageRemark, actBurnAllImages,
                          actBurnSavedImages, actBurnSelectedImages, ActExportImagePath})
        idle->setEnabled(false);
    // findChildren searches recursively, but at this point the only QAction children of the list
    // are the twenty actions made above.
    for (QAction* a : l->findChildren<QAction*>()) owner->addAction(a);

    // The tool bar: one button a row, its caption under the picture's place.
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The icon size matches the buttons' fixed 43 x 34.
    toolBar->setIconSize(QSize(43, 34));
    auto button = [toolBar](QAction* a, const char* name, const char* caption) {
        auto* b = new QToolButton(toolBar);
        b->setObjectName(name);
        // A default action makes the button take over the action's text, and the action sets that
        // text again whenever it changes; the connection below writes the button's own caption
        // back after each such change.
        b->setDefaultAction(a);
        b->setText(QString::fromUtf8(caption));
        b->setFixedSize(43, 34);
        b->setAutoRaise(true);
        toolBar->addWidget(b);
        // The button's caption is its own, not the action's.
        QObject::connect(a, &QAction::changed, b,
                         [b, caption] { b->setText(QString::fromUtf8(caption)); });
        return b;
    };
    button(aSaveImage, "tbSave", "保存");
    button(aDelImage, "tbDelete", "删除");
    button(aOpen, "tbOpen", "打开");

    popmAdvance = new QMenu(owner);
    popmAdvance->setObjectName("popmAdvance");
    // Only N1 is given its own caption; N20 and N2 take their actions' texts.
    N1 = entryFor(popmAdvance, "N1", aImportCurrent, "导出图像");
    N20 = entryFor(popmAdvance, "N20", aImportAll);
    N2 = entryFor(popmAdvance, "N2", actLeadIn);
    N19 = separator(popmAdvance, "N19");
    N19->setVisible(false);
    // These burn entries are plain menu actions, not proxies, so their handlers attach to them
    // directly.
    NClone = popmAdvance->addAction("添加文件并刻录");
    NClone->setObjectName("NClone");
    mnuBurnSavedImages = popmAdvance->addAction("将文件添加进刻录列表");
    mnuBurnSavedImages->setObjectName("mnuBurnSavedImages");
    mnuBurnAllImageInPool = popmAdvance->addAction("刻录当前缓冲区内所有图像");
    mnuBurnAllImageInPool->setObjectName("mnuBurnAllImageInPool");
    mnuBurnAllImageInPool->setVisible(false);
    mnuBurnSelectImages = popmAdvance->addAction("刻录所有待刻录的文件");
    mnuBurnSelectImages->setObjectName("mnuBurnSelectImages");
    N18 = separator(popmAdvance, "N18");
    N_ShowAllImage = popmAdvance->addAction("所有图象");
    N_ShowAllImage->setObjectName("N_ShowAllImage");
    N5 = entryFor(popmAdvance, "N5", aClearTmp);
    N8 = entryFor(popmAdvance, "N8", aRefreshImageList);
    // Hidden for good; its enabling follows its action.
    N10 = popmAdvance->addAction(aGuideSketch->text());
    N10->setObjectName("N10");
    N10->setVisible(false);
    // The lambda reads the members of this struct, so the struct must outlive N10 for the
    // connection to stay valid.
    QObject::connect(aGuideSketch, &QAction::changed, N10,
                     [this] { N10->setEnabled(aGuideSketch->isEnabled()); });
    QObject::connect(N10, &QAction::triggered, aGuideSketch, [this] { aGuideSketch->trigger(); });
    mnuCopyFileToSmpImg = popmAdvance->addAction("将当前文件指定为示意图");
    mnuCopyFileToSmpImg->setObjectName("mnuCopyFileToSmpImg");
    N11 = separator(popmAdvance, "N11");
    N9 = entryFor(popmAdvance, "N9", aSetting);

    btnAdvance = new QToolButton(toolBar);
    btnAdvance->setObjectName("tbAdvance");
    btnAdvance->setText(" 高级 ");
    btnAdvance->setToolTip("高级功能");
    btnAdvance->setFixedSize(43, 34);
    btnAdvance->setAutoRaise(true);
    btnAdvance->setMenu(popmAdvance);
    // InstantPopup opens the menu on the press itself; the button has no default action of its
    // own.
    btnAdvance->setPopupMode(QToolButton::InstantPopup);
    toolBar->addWidget(btnAdvance);

    sPMenuImageList = new QMenu(owner);
    sPMenuImageList->setObjectName("sPMenuImageList");
    // Its entries have no names of their own: each is named after its action.
    entryFor(sPMenuImageList, "sPMenuImageList.aDelImage", aDelImage, "删除图像");
    separator(sPMenuImageList, "");
    entryFor(sPMenuImageList, "sPMenuImageList.aImageRemark", aImageRemark, "图注...");
    entryFor(sPMenuImageList, "sPMenuImageList.aSketch", aSketch, "示意图");
    entryFor(sPMenuImageList, "sPMenuImageList.aOpen", aOpen, "打开...");
    separator(sPMenuImageList, "");
    entryFor(sPMenuImageList, "sPMenuImageList.aImportAll", aImportAll, "导出全部");
    entryFor(sPMenuImageList, "sPMenuImageList.aImportCurrent", aImportCurrent, "导出当前");
    separator(sPMenuImageList, "");
    // Two entries made hidden and disabled and kept in no member, so no code can reach them later.
    for (const char* caption : {"转移全部", "转移当前"}) {
        QAction* hidden = sPMenuImageList->addAction(QString::fromUtf8(caption));
        hidden->setVisible(false);
        hidden->setEnabled(false);
    }
}

}  // namespace kadrix::clinical
