#pragma once

#include "core/platform/Prompt.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>

// The print preview answered as a clerk without a printer answers it: its
// pages are counted, then its print button writes them into a PDF named in the
// file dialog, whose text the test reads back.
namespace PreviewPdf {

struct Capture {
    int pages = -1; // -1: no preview was opened
    QString offeredFile;
};

// The modal answer: the preview prints into `pdf`; any other dialog is cancelled.
inline ModalRunner::Interceptor printInto(const QString& pdf, Capture& capture) {
    return [pdf, &capture](QDialog& dialog) {
        if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
            capture.offeredFile = files->selectedFiles().value(0);
            files->selectFile(pdf);
            return int(QDialog::Accepted);
        }
        auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog);
        if (!preview)
            return int(QDialog::Rejected);
        auto* pagesShown = preview->findChild<QPrintPreviewWidget*>();
        pagesShown->updatePreview();
        capture.pages = pagesShown->pageCount();
        const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
        for (QAction* action : preview->findChildren<QAction*>())
            if (action->text() == print) {
                action->trigger();
                break;
            }
        return preview->result();
    };
}

// pdftotext's view of a PDF, compatibility forms of the Chinese glyphs folded
// back and spaces dropped; empty when the file cannot be read.
inline QString text(const QString& pdf) {
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!reader.waitForFinished(30000))
        return {};
    return QString::fromUtf8(reader.readAllStandardOutput())
        .normalized(QString::NormalizationForm_KC)
        .remove(QLatin1Char(' '));
}

} // namespace PreviewPdf
