// Where the capture folder window puts the thumbnails of a folder: three columns of frames sized
// from the settings' current values, each picture kept in proportion and centred in its frame.
#pragma once

#include <QRect>
#include <QSize>

#include <string>

namespace kadrix::clinical::capture {

// The sizing values as the settings dialog's controls hold them at this moment, as text.
struct ThumbnailSizing {
    bool useFixWidth = false;
    std::string fixWidth;   // not a number: 150
    std::string showScale;  // not a number: 0.75
};

struct ThumbnailFrame {
    QRect rect;     // on the scroll box, before scrolling
    double aspect;  // height to width the pictures are fitted to
};

// The frame of the thumbnail at position n (from 1) for a scroll box `boxWidth` wide.
ThumbnailFrame thumbnailFrame(int n, const ThumbnailSizing& sizing, int boxWidth);

// The picture's place inside a frame of `frame` size: 4 pixels of margin, proportional, centred.
// An empty picture gets an empty place.
QRect thumbnailPicturePlace(QSize frame, double aspect, QSize picture);

// The scroll position after a wheel turn of `delta` (120 a notch).
int wheelScrolled(int position, int delta);

}  // namespace kadrix::clinical::capture
