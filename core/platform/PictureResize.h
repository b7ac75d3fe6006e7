#pragma once

class QImage;

// Resamples `source` to newWidth x newHeight into `target` as a 24-bit RGB
// picture with the Lanczos3 filter (radius 3), showing the hourglass cursor
// while it works. Does nothing and answers false when a size is below 2 or the
// source is empty, and answers false, leaving `target` as it was, when the
// picture cannot be made (too large for memory).
bool ResizePicture(int newWidth, int newHeight, const QImage& source, QImage& target);
