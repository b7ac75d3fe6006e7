#pragma once

#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/DisplayFormats.h"
#include "core/reports/ConditionPanel.h"
#include "core/reports/LedgerWindow.h"
#include "core/widgets/FooterGrid.h"
#include "reports/ReportsWindows.h"
#include "sales/SalesWindows.h"
#include "stock/StockWindows.h"
#include "support/AccountSetCase.h"
#include "support/ReportFixture.h"

#include <QColor>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <functional>

// The frame of the ledger tests: the report, sales and stock windows known
// to the main window, the display formats read, fixture rows reset.
class LedgerCase : public AccountSetCase {
protected:
    void prepareAccountSet() override {
        QVERIFY(SeedDataFolder(AppFolder()));
        RegisterSalesWindows();
        RegisterStockWindows();
        RegisterReportsWindows();
        LoadDisplayFormats();
    }
    void resetRows() override { QVERIFY(ReportFixture::reset(dm)); }

    // The main window with these rights, and the ledger its handler opened.
    template <class Ledger> Ledger* openLedger(const char* handler, const QStringList& rights) {
        showMainWindow();
        main->PowerList = rights;
        main->OpenHandler(QString::fromLatin1(handler));
        return main->Get<Ledger>();
    }

    static Money figure(const LedgerWindow& ledger, int row, const char* field) {
        return Money::fromVariant(ledger.model()->cell(row, ledger.columnOf(field)))
            .value_or(Money());
    }
    static bool isNull(const LedgerWindow& ledger, int row, const char* field) {
        return ledger.model()->cell(row, ledger.columnOf(field)).isNull();
    }
    static bool red(const LedgerWindow& ledger, int row, const char* field) {
        return ledger.model()
                   ->index(row, ledger.columnOf(field))
                   .data(Qt::ForegroundRole)
                   .value<QColor>() == QColor(Qt::red);
    }
    // The footers as a clerk reads them once they show.
    static QString footer(LedgerWindow& ledger, const char* field) {
        ledger.FinishFooters();
        return ledger.grid()->footerText(ledger.columnOf(field));
    }
    // Moves the focus to the first row whose field shows `text`; false when none does.
    static bool focus(LedgerWindow& ledger, const char* field, const QString& text) {
        for (int row = 0; row < ledger.rowCount(); ++row)
            if (ledger.cellText(row, field) == text) {
                ledger.grid()->setCurrentIndex(ledger.model()->index(row, 1));
                return true;
            }
        return false;
    }
    // The fonts a PDF embeds, as pdffonts lists them.
    static QString pdfFonts(const QString& pdf) {
        QProcess fonts;
        fonts.start(QStringLiteral("pdffonts"), {pdf});
        fonts.waitForFinished(30000);
        return QString::fromUtf8(fonts.readAllStandardOutput());
    }
    // The height in points of the first word of a PDF that starts with `word`; -1 when none does.
    static double wordHeight(const QString& pdf, const QString& word) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        text.waitForFinished(30000);
        const QString html = QString::fromUtf8(text.readAllStandardOutput());
        static const QRegularExpression box(
            QStringLiteral("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" "
                           "yMax=\"([0-9.]+)\">([^<]*)<"));
        for (auto it = box.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            if (match.captured(3).normalized(QString::NormalizationForm_KC).startsWith(word))
                return match.captured(2).toDouble() - match.captured(1).toDouble();
        }
        return -1;
    }
    // What the error log (Bak.Txt) gained while `work` ran with `table`
    // renamed away, so that every statement reading it fails. Empty when the
    // rename could not be made or undone.
    QString loggedWithout(const char* table, const std::function<void()>& work) {
        const QString name = QString::fromLatin1(table);
        const QString away = name + QStringLiteral("Away");
        QFile::remove(TdmPublic::errorLogPath());
        if (!dm.ExecSql(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(name, away)))
            return {};
        work();
        if (!dm.ExecSql(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(away, name)))
            return {};
        QFile log(TdmPublic::errorLogPath());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }
    // The words of a PDF as pdftotext sets them apart, compatibility forms
    // of the Chinese glyphs folded back.
    static QStringList pdfWords(const QString& pdf) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        text.waitForFinished(30000);
        const QString html = QString::fromUtf8(text.readAllStandardOutput());
        static const QRegularExpression word(QStringLiteral("<word [^>]*>([^<]*)<"));
        QStringList words;
        for (auto it = word.globalMatch(html); it.hasNext();)
            words << it.next().captured(1).normalized(QString::NormalizationForm_KC);
        return words;
    }
    static QString pdfText(const QString& pdf) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        text.waitForFinished(30000);
        return QString::fromUtf8(text.readAllStandardOutput())
            .normalized(QString::NormalizationForm_KC)
            .remove(QLatin1Char(' '));
    }
};
