#pragma once

#include <QPageLayout>
#include <QString>
#include <functional>

class QPagedPaintDevice;
class QPrinter;
class QWidget;

// Where printed pages go: the print preview, a PDF file or the default
// printer. Grids and templates hand in a painter of their pages; it answers the
// number of pages painted (0: the device refused).
//
// A machine without a printer still previews, and what it prints becomes a
// PDF file the user names: the preview's print button and the print commands
// ask for the file through the modal runner.
namespace PagedOutput {

using PagePainter = std::function<int(QPagedPaintDevice&)>;

// Whether the print system offers any printer at all.
bool hasPrinter();

// The PDF file to print into, asked with a save dialog ("打印到PDF文件");
// empty when the user cancelled. `documentName` proposes the file's name.
QString askPdfPath(QWidget* parent, const QString& documentName);

// The preview dialog, run through the modal runner so tests can look inside.
void preview(const QPageLayout& layout, const PagePainter& paint, QWidget* parent = nullptr,
             const QString& documentName = QString());
// The preview on a printer the caller set up (its page layout, its name).
void preview(QPrinter& printer, const PagePainter& paint, QWidget* parent = nullptr);
// False when the file could not be written or nothing was painted.
bool writePdf(const QString& pdfPath, const QPageLayout& layout, const PagePainter& paint,
              const QString& title = QString());
// To the default printer; without one, into a PDF file the user names.
// False when nothing was printed (a cancelled file choice included).
bool print(const QPageLayout& layout, const PagePainter& paint,
           const QString& documentName = QString(), QWidget* parent = nullptr);
bool print(QPrinter& printer, const PagePainter& paint, QWidget* parent = nullptr);

} // namespace PagedOutput
