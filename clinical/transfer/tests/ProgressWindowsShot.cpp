// Renders the two windows that show only while long work runs into PNG files:
//   QT_QPA_PLATFORM=offscreen kadrix-progress-windows-shot docs/screenshots
// writes transfer-progress.png (an export at its fourth file of ten) and burn-progress.png (a burn
// at 42 %).
#include <QApplication>
#include <QDir>

#include <algorithm>

#include <cstdio>

#include "transfer/TransferProgress.h"
#include "ui/BurnProgressWindow.h"
#include "ui/TransferProgressWindow.h"

using namespace kadrix::clinical;

namespace {

bool save(QWidget& window, const QString& file) {
    window.adjustSize();
    window.resize(std::max(window.width(), 320), window.height());
    if (window.grab().save(file, "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));

    TransferProgress progress;
    TfrmTransferProgress transfer;
    transfer.follow(progress);
    progress.begin("正在导出图像", 10);
    for (int i = 0; i < 4; ++i) progress.step();
    const bool transferSaved = save(transfer, out.filePath("transfer-progress.png"));
    progress.finish();

    TfrmBurnProgress burn;
    burn.setPercent(42);
    burn.show();
    const bool burnSaved = save(burn, out.filePath("burn-progress.png"));
    return transferSaved && burnSaved ? 0 : 1;
}
