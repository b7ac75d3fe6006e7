#pragma once

#include <QPageLayout>
#include <QString>
#include <functional>

class QPagedPaintDevice;
class QWidget;

// Where printed pages go: the print preview, a PDF file or the default
// printer. Grids and templates hand in a painter of their pages; it answers the
// number of pages painted (0: the device refused).
namespace PagedOutput {

using PagePainter = std::function<int(QPagedPaintDevice&)>;

// The preview dialog, run through the modal runner so tests can look inside.
void preview(const QPageLayout& layout, const PagePainter& paint, QWidget* parent = nullptr);
// False when the file could not be written or nothing was painted.
bool writePdf(const QString& pdfPath, const QPageLayout& layout, const PagePainter& paint);
bool print(const QPageLayout& layout, const PagePainter& paint);

} // namespace PagedOutput
