// Renders the sketch map panel alone, as the main window shows it, into a PNG file:
//   QT_QPA_PLATFORM=offscreen kadrix-sketch-panel-shot docs/screenshots/sketch-panel.png
// An instrument's sketch template, a list of three images, the second one marked with a square
// where the operator clicked and given a caption.
#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include "kadrix/workstation/sketch_templates.h"
#include "ui/DlgSketchMap.h"

using namespace kadrix;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    workstation::writeSketchTemplates(folder, {workstation::Instrument{1, "WJ01", "胃镜"}});
    const std::string sketch = folder + "WJ01.bmp";

    QWidget form;
    auto* list = new clinical::TfrmImageList(&form);
    list->setGeometry(170, 0, 200, 300);
    auto* panel = new clinical::TFormSM(&form);
    panel->setGeometry(0, 0, 160, 230);
    panel->setStyleSheet("background: white");
    form.resize(380, 300);
    form.show();
    for (int i = 0; i < 3; ++i) {
        clinical::TImageItemInfo entry;
        entry.FileName = folder + std::to_string(i + 1) + ".jpg";
        if (!list->AddEntry(entry))
            return 1;
    }
    panel->SetCaptionChoices({"胃体", "胃窦", "十二指肠球部"});
    list->SelectEntry(1);
    panel->ShowForEntry(list, sketch, true);
    QWidget* picture = panel->findChild<QWidget*>("ImageSketchMap");
    QTest::mouseClick(picture, Qt::LeftButton, {},
                      QPoint(picture->width() / 2, picture->height() * 2 / 5));
    panel->findChild<QComboBox*>("CmbImageCaption")->setCurrentIndex(1);
    if (!panel->grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
