#include "thumbnails/ThumbnailMaker.h"

#include <QImageReader>
#include <QString>

#include <algorithm>
#include <cmath>

#include "thumbnails/StripGeometry.h"

namespace kadrix::clinical::thumbnails {

namespace {

// A damaged header must not make us allocate gigabytes.
constexpr int64_t MaxPixels = int64_t{1} << 28;

bool plausible(QSize size) {
    return size.isValid() && !size.isEmpty() &&
           static_cast<int64_t>(size.width()) * size.height() <= MaxPixels;
}

}  // namespace

std::string ThumbnailRequest::key() const {
    std::string k = file;
    k += '\n';
    k += std::to_string(modified) + ':' + std::to_string(bytes) + ':' +
         std::to_string(box.width()) + 'x' + std::to_string(box.height());
    if (edits) {
        k += '\n';
        k += edits->key();
    }
    return k;
}

QSize thumbnailSize(QSize original, QSize box) {
    if (!plausible(original) || box.width() <= 0 || box.height() <= 0)
        return {};
    const double aspect = static_cast<double>(original.width()) / original.height();
    const int height = box.height();
    const int width = std::max(nearestEven(height * aspect), 1);
    if (width <= box.width())
        return QSize(width, height);
    // Wider than the cell: the size the cell would show it at.
    return QSize(box.width(), std::max(nearestEven(box.width() / aspect), 1));
}

Thumbnail makeThumbnail(const ThumbnailRequest& request) {
    Thumbnail result;
    if (request.modified < 0 || request.box.width() <= 0 || request.box.height() <= 0)
        return result;
    QImageReader reader(QString::fromStdString(request.file));
    reader.setAutoTransform(false);
    QSize original = reader.size();
    if (!original.isValid()) {
        // Formats that do not tell their size up front are read whole, within Qt's limit.
        QImage whole = reader.read();
        if (whole.isNull() || !plausible(whole.size()))
            return result;
        result.original = whole.size();
        if (request.edits)
            request.edits->apply(whole);
        result.picture = whole.scaled(thumbnailSize(whole.size(), request.box),
                                      Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return result;
    }
    if (!plausible(original))
        return result;
    const QSize target = thumbnailSize(original, request.box);
    QImage picture;
    if (request.edits) {
        // Edits are drawn in the file's pixels, so this picture is read whole once.
        picture = reader.read();
        if (picture.isNull())
            return result;
        request.edits->apply(picture);
        picture = picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        reader.setScaledSize(target);
        picture = reader.read();
    }
    if (picture.isNull())
        return result;
    result.original = original;
    result.picture = std::move(picture);
    return result;
}

}  // namespace kadrix::clinical::thumbnails
