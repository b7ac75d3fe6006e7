#include "core/widgets/PagedOutput.h"

#include "core/platform/Prompt.h"

#include <QFile>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace PagedOutput {

void preview(const QPageLayout& layout, const PagePainter& paint, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(layout);
    QPrintPreviewDialog dialog(&printer, parent);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&paint](QPrinter* target) { paint(*target); });
    ModalRunner::exec(dialog);
}

bool writePdf(const QString& pdfPath, const QPageLayout& layout, const PagePainter& paint) {
    int pages = 0;
    {
        QPdfWriter writer(pdfPath);
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("Sales"));
        if (!writer.setPageLayout(layout))
            return false;
        pages = paint(writer);
    }
    if (pages == 0)
        QFile::remove(pdfPath);
    return pages > 0 && QFile::exists(pdfPath);
}

bool print(const QPageLayout& layout, const PagePainter& paint) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(layout);
    return paint(printer) > 0;
}

} // namespace PagedOutput
