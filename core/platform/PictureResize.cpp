/*
 * Resizes a picture with a separable Lanczos3 filter. ResizePicture converts the source to packed
 * 24-bit RGB and allocates the target. It then hands both to resample, which builds per-axis tap
 * lists with tapsFor, filters each source row to the new width into a float buffer, then blends
 * those rows into each target row and rounds to bytes. A BusyCursor shows the wait cursor for the
 * whole call. Running out of memory is caught and answered with false, leaving the target as it
 * was.
 */
#include "core/platform/PictureResize.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <vector>

namespace {

constexpr double Radius = 3.0;
constexpr int Channels = 3;

// Normalised sinc, sin(pi x)/(pi x); the zero case returns the limit 1 instead of dividing 0 by 0.
double sinc(double x) {
    if (x == 0.0)
        return 1.0;
    x *= std::numbers::pi;
    return std::sin(x) / x;
}

double lanczos3(double x) {
    x = std::abs(x);
    // Exactly 0.0 for |x| >= 3, which lets tapsFor drop the taps at the ends of the support.
    return x < Radius ? sinc(x) * sinc(x / Radius) : 0.0;
}

// The source pixels one target pixel is made of along one axis, with weights summing to 1.
struct Tap {
    int index;
    float weight;
};
using Taps = std::vector<Tap>;

// Example, shrinking 100 to 50: scale 0.5, stretch 0.5, support 6; target 0 has centre 0.5, so j
// runs from -5 to 6, and j = -5..-1 all clamp to index 0 and merge into one tap. Enlarging 50 to
// 100 keeps support 3.
std::vector<Taps> tapsFor(int sourceSize, int targetSize) {
    const double scale = double(targetSize) / sourceSize;
    // When shrinking, the kernel is stretched over the source so that every
    // source pixel contributes (no aliasing); when enlarging it stays at radius 3.
    const double stretch = std::min(scale, 1.0);
    const double support = Radius / stretch;
    std::vector<Taps> result(targetSize);
    for (int i = 0; i < targetSize; ++i) {
        // Maps the target pixel's centre back into source coordinates, pixel centres lying at
        // half-integers.
        const double centre = (i + 0.5) / scale - 0.5;
        const int first = int(std::ceil(centre - support));
        const int last = int(std::floor(centre + support));
        Taps& taps = result[i];
        double sum = 0;
        for (int j = first; j <= last; ++j) {
            const double weight = lanczos3((j - centre) * stretch);
            if (weight == 0.0)
                continue;
            // Beyond the border the edge pixel repeats.
            const int index = std::clamp(j, 0, sourceSize - 1);
            // Clamping keeps increasing j in order, so duplicate indices are always adjacent and
            // comparing with the last tap merges them all.
            if (!taps.empty() && taps.back().index == index)
                taps.back().weight += float(weight);
            else
                taps.push_back({index, float(weight)});
            sum += weight;
        }
        // Fallback when the weights cancel or all are zero: the nearest source pixel alone, with
        // weight 1.
        if (taps.empty() || sum == 0.0) {
            taps = {{std::clamp(int(std::lround(centre)), 0, sourceSize - 1), 1.0f}};
            continue;
        }
        // Normalising to a sum of 1 keeps a flat colour flat.
        for (Tap& tap : taps)
            tap.weight = float(tap.weight / sum);
    }
    return result;
}

uchar toByte(float value) {
    // Negative lobes can push a sum below 0 or above 255, so the value is clamped after rounding.
    return uchar(std::clamp(std::lround(value), 0L, 255L));
}

// Shows the hourglass for its lifetime, whatever way the work ends.
class BusyCursor {
public:
    BusyCursor()
        : m_active(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (m_active)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~BusyCursor() {
        if (m_active)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_active;
};

// Both images are Format_RGB888, three bytes per pixel. The intermediate buffer holds sourceHeight
// × width × 3 floats: 3000 rows resized to 800 wide take 3000·800·3·4 = 28.8 MB.
void resample(const QImage& rgb, QImage& result) {
    const int sourceWidth = rgb.width();
    const int sourceHeight = rgb.height();
    const int width = result.width();
    const int height = result.height();
    const std::vector<Taps> across = tapsFor(sourceWidth, width);
    const std::vector<Taps> down = tapsFor(sourceHeight, height);

    // Rows first: every source row resampled to the new width.
    std::vector<float> rows(std::size_t(sourceHeight) * width * Channels);
    for (int y = 0; y < sourceHeight; ++y) {
        const uchar* line = rgb.constScanLine(y);
        float* out = rows.data() + std::size_t(y) * width * Channels;
        for (int x = 0; x < width; ++x) {
            float r = 0, g = 0, b = 0;
            for (const Tap& tap : across[x]) {
                const uchar* pixel = line + tap.index * Channels;
                r += tap.weight * pixel[0];
                g += tap.weight * pixel[1];
                b += tap.weight * pixel[2];
            }
            out[x * Channels] = r;
            out[x * Channels + 1] = g;
            out[x * Channels + 2] = b;
        }
    }
    // Then columns: every target row from the resampled rows.
    std::vector<float> sum(std::size_t(width) * Channels);
    for (int y = 0; y < height; ++y) {
        // Each target row starts from zero because sum is reused across rows.
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (const Tap& tap : down[y]) {
            const float* row = rows.data() + std::size_t(tap.index) * width * Channels;
            for (std::size_t k = 0; k < sum.size(); ++k)
                sum[k] += tap.weight * row[k];
        }
        uchar* line = result.scanLine(y);
        // sum holds width × 3 values, exactly the pixel bytes of a row; any padding after them is
        // left untouched.
        for (std::size_t k = 0; k < sum.size(); ++k)
            line[k] = toByte(sum[k]);
    }
}

} // namespace

bool ResizePicture(int newWidth, int newHeight, const QImage& source, QImage& target) {
    // The size check comes before BusyCursor, so a refused call never changes the cursor.
    if (newWidth < 2 || newHeight < 2 || source.isNull())
        return false;
    BusyCursor busy;
    try {
        const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
        QImage result(newWidth, newHeight, QImage::Format_RGB888);
        if (rgb.isNull() || result.isNull())
            return false;
        resample(rgb, result);
        // target is assigned only after resampling succeeded.
        target = result;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
