/*
 * Routes a page painter to a preview dialog, a printer or a PDF file. preview and print either
 * take the caller's QPrinter or build a high-resolution one from a page layout and document name.
 * When hasPrinter finds no printer, print goes through printToPdf (askPdfPath, then writePdf), and
 * the preview's Print action is rewired onto the same path. Success is judged by the page count
 * the painter returns.
 */
#include "core/widgets/PagedOutput.h"

#include "core/platform/Prompt.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace PagedOutput {

namespace {

// What the PDF's file name may not hold, and no longer than a file system
// takes (255 bytes, 85 Chinese characters): a ledger's name may follow a long
// list of clients.
QString fileNameOf(const QString& documentName) {
    // At most 60 characters, and each forbidden character or blank becomes "_". For example, " Q3
    // / sales " becomes "Q3___sales.pdf". A name that is blank after trimming becomes
    // "document.pdf".
    QString name = documentName.trimmed().left(60);
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    for (QChar& c : name)
        if (forbidden.contains(c) || c.isSpace())
            c = QLatin1Char('_');
    return (name.isEmpty() ? QStringLiteral("document") : name) + QStringLiteral(".pdf");
}

// Writes the pages into a file the user names; false when cancelled or failed.
bool printToPdf(const QPageLayout& layout, const PagePainter& paint, const QString& documentName,
                QWidget* parent) {
    const QString path = askPdfPath(parent, documentName);
    // An empty path is the user's cancel, so it shows no warning; only a failed write warns, with
    // the path in the platform's separators.
    if (path.isEmpty())
        return false;
    if (writePdf(path, layout, paint))
        return true;
    Prompt::warning(QStringLiteral("无法写入文件：") + QDir::toNativeSeparators(path));
    return false;
}

// Qt's own print button would print on no printer or open its own file
// dialog; without a printer it writes our PDF instead and closes the preview.
void printPreviewToPdf(QPrintPreviewDialog& dialog, QPrinter& printer, const PagePainter& paint,
                       const QString& documentName) {
    // The action is found by its caption in the current translation of Qt's own text, so the
    // lookup matches whichever translation is loaded. If no action matches, the stock behaviour
    // stays.
    const QString printText = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QAction* action : dialog.findChildren<QAction*>()) {
        if (action->text() != printText)
            continue;
        // Only the dialog's own handlers of this action are cut, so the button no longer starts
        // Qt's printing. The new handler copies the painter and name, and holds dialog and printer
        // by reference, both of which live through the whole preview call.
        QObject::disconnect(action, &QAction::triggered, &dialog, nullptr);
        QObject::connect(action, &QAction::triggered, &dialog,
                         [&dialog, &printer, paint, documentName] {
                             // The preview closes only once the PDF was written; a cancelled file
                             // choice or a failed write leaves it open.
                             if (printToPdf(printer.pageLayout(), paint, documentName, &dialog))
                                 dialog.accept();
                         });
    }
}

} // namespace

bool hasPrinter() {
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

QString askPdfPath(QWidget* parent, const QString& documentName) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The Documents folder is proposed, or the home folder when the platform gives none or it does
    // not exist.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    QFileDialog dialog(parent, QStringLiteral("打印到PDF文件"),
                       QDir(folder).filePath(fileNameOf(documentName)),
                       QStringLiteral("PDF 文件 (*.pdf)"));
    // Qt's own dialog rather than the platform's. The default suffix makes a name typed without
    // ".pdf" still get it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (ModalRunner::exec(dialog) != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

void preview(QPrinter& printer, const PagePainter& paint, QWidget* parent) {
    QPrintPreviewDialog dialog(&printer, parent);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&paint](QPrinter* target) { paint(*target); });
    if (!hasPrinter())
        printPreviewToPdf(dialog, printer, paint, printer.docName());
    ModalRunner::exec(dialog);
}

void preview(const QPageLayout& layout, const PagePainter& paint, QWidget* parent,
             const QString& documentName) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(layout);
    printer.setDocName(documentName);
    preview(printer, paint, parent);
}

bool writePdf(const QString& pdfPath, const QPageLayout& layout, const PagePainter& paint,
              const QString& title) {
    int pages = 0;
    {
        // The writer lives in this block, so it is destroyed before the file is checked or
        // removed.
        QPdfWriter writer(pdfPath);
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("Sales"));
        writer.setTitle(title);
        // A layout the writer refuses fails before anything is painted.
        if (!writer.setPageLayout(layout))
            return false;
        pages = paint(writer);
    }
    // A painter that drew no page leaves no file behind.
    if (pages == 0)
        QFile::remove(pdfPath);
    return pages > 0 && QFile::exists(pdfPath);
}

bool print(QPrinter& printer, const PagePainter& paint, QWidget* parent) {
    // Without a printer the same painter goes to a PDF the user names; with one, success is a page
    // count above zero.
    if (!hasPrinter())
        return printToPdf(printer.pageLayout(), paint, printer.docName(), parent);
    return paint(printer) > 0;
}

bool print(const QPageLayout& layout, const PagePainter& paint, const QString& documentName,
           QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(layout);
    printer.setDocName(documentName);
    return print(printer, paint, parent);
}

} // namespace PagedOutput
