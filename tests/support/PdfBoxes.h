#pragma once

#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
#include <QTemporaryDir>

// What pdftotext -bbox sets apart: the pages' sizes and each word's box, in
// points, the words folded to their compatibility forms (the PDF's Chinese
// glyphs read back as such forms).
struct PdfBoxes {
    struct Word {
        int page;
        QRectF box;
        QString text;
    };
    QList<QSizeF> pages;
    QList<Word> words;

    // The pages up to `lastPage` (0: all).
    static PdfBoxes read(const QString& pdf, int lastPage = 0) {
        QStringList arguments{QStringLiteral("-bbox")};
        if (lastPage > 0)
            arguments << QStringLiteral("-l") << QString::number(lastPage);
        arguments << pdf << QStringLiteral("-");
        QProcess reader;
        reader.start(QStringLiteral("pdftotext"), arguments);
        reader.waitForFinished(120000);
        const QString html = QString::fromUtf8(reader.readAllStandardOutput());
        static const QRegularExpression item(QStringLiteral(
            "<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">|<word xMin=\"([0-9.]+)\" "
            "yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)<"));
        PdfBoxes out;
        for (auto it = item.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (!m.captured(1).isEmpty()) {
                out.pages << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
                continue;
            }
            const QPointF from(m.captured(3).toDouble(), m.captured(4).toDouble());
            const QPointF to(m.captured(5).toDouble(), m.captured(6).toDouble());
            out.words << Word{int(out.pages.size()) - 1, QRectF(from, to),
                              folded(unescaped(m.captured(7)))};
        }
        return out;
    }

    // The number of pages pdfinfo reads; 0 when it reads none.
    static int pageCount(const QString& pdf) {
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        info.waitForFinished(30000);
        static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)$"),
                                              QRegularExpression::MultilineOption);
        return pages.match(QString::fromUtf8(info.readAllStandardOutput())).captured(1).toInt();
    }

    // The height of pdftotext's box per point of type in the grids' font: the
    // font's ascent and descent, measured on a word set at 10 points.
    static double boxPerPoint() {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("ruler.pdf"));
        {
            QPdfWriter writer(pdf);
            writer.setResolution(300);
            QPainter painter(&writer);
            QFont font = painter.font();
            font.setPointSizeF(10);
            painter.setFont(font);
            painter.drawText(QPointF(100, 300), QStringLiteral("1234.5"));
        }
        const PdfBoxes boxes = read(pdf);
        return boxes.words.isEmpty() ? 0 : boxes.words.first().box.height() / 10;
    }

    // The words of `page` in reading order, joined without blanks.
    QString pageText(int page) const {
        QString text;
        for (const Word& word : words)
            if (word.page == page)
                text += word.text;
        return text;
    }

    // The lines of `page` from the top, each its words joined without blanks.
    QStringList lines(int page) const {
        // A word whose middle lies within the line's height is on it: the
        // faces of Latin and Chinese glyphs have boxes of their own sizes.
        QStringList out;
        QRectF line;
        for (const Word& word : words) {
            if (word.page != page)
                continue;
            const double middle = word.box.center().y();
            if (out.isEmpty() || middle < line.top() || middle > line.bottom()) {
                out << QString();
                line = word.box;
            }
            out.last() += word.text;
        }
        return out;
    }

    // The box of `text` (its blanks left out) printed on one line of `page`,
    // in words that follow one another; empty when it is not there.
    QRectF lineBox(int page, QString text) const {
        text.remove(QLatin1Char(' '));
        for (qsizetype first = 0; first < words.size(); ++first) {
            QString read;
            QRectF box;
            for (qsizetype at = first; at < words.size() && read.size() < text.size(); ++at) {
                const Word& w = words[at];
                if (w.page != page || (!box.isNull() && qAbs(w.box.top() - box.top()) > 1))
                    break;
                read += w.text;
                box = box.isNull() ? w.box : box.united(w.box);
            }
            if (read == text)
                return box;
        }
        return {};
    }

private:
    // The Japanese face the fonts fall back on shares some glyphs with
    // radicals, which pdftotext reads back as such: 页 as ⻚, 长 as ⻓.
    static QString folded(QString text) {
        text.replace(QChar(0x2EDA), QChar(0x9875));
        text.replace(QChar(0x2ED3), QChar(0x957F));
        return text.normalized(QString::NormalizationForm_KC);
    }
    static QString unescaped(QString text) {
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
        text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        text.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
        return text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    }
};
