/*
 * Tests two small parts of the platform layer: the progress window's caption and bar as steps go
 * forward, and seeding a data folder from shipped files. The progress tests drive TfrmProgress
 * through StartProgress, then StepProgress, and compare each caption to a rounded percentage. The
 * seeding tests build a source folder and a target folder with writeFile, call SeedDataFolderFrom
 * or SeedDataFolder, and read the results back with readFile. Seeding is expected to copy only the
 * files the target lacks, to leave schema.sql behind, and to report each copied path relative to
 * the folder.
 */
#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/widgets/Progress.h"
#include "support/TestMain.h"

#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>

namespace {

// Creates any missing parent folders first, so a nested path such as KivomarWWW/JHindex.htm can be
// written into an empty temporary folder. Gives true only if the file opened and every byte was
// written.
bool writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A missing or unreadable file gives an empty array, so a comparison with the expected content
// fails instead of the test stopping.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSmallWindows : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the maximum, one StepProgress argument per step, and the caption expected
    // after each step. With maximum 8, step one is 12.5% and shows as 12, while step three is
    // 37.5% and shows as 38, so halves go to the even neighbour. A false step ends the run at
    // once, so the 10-step row jumps from 10% to 100%. A maximum of 0 shows 100% on its first
    // step.
    void progressCaptions_data() {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QList<bool>>("steps");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("thirds") << 3 << QList<bool>{true, true, true}
                                << QStringList{QStringLiteral("计算进行到: 33%"),
                                               QStringLiteral("计算进行到: 67%"),
                                               QStringLiteral("计算进行到: 100%")};
        QTest::newRow("halves to even")
            << 8 << QList<bool>{true, true, true}
            << QStringList{QStringLiteral("计算进行到: 12%"), QStringLiteral("计算进行到: 25%"),
                           QStringLiteral("计算进行到: 38%")};
        QTest::newRow("finished early")
            << 10 << QList<bool>{true, false}
            << QStringList{QStringLiteral("计算进行到: 10%"), QStringLiteral("计算进行到: 100%")};
        QTest::newRow("nothing to do")
            << 0 << QList<bool>{true} << QStringList{QStringLiteral("计算进行到: 100%")};
    }
    // Before any step, the caption is the title plus the fixed words with no percentage. When the
    // last step was false, the bar must also stand full, whatever count it had reached.
    void progressCaptions() {
        QFETCH(int, maximum);
        QFETCH(QList<bool>, steps);
        QFETCH(QStringList, captions);
        TfrmProgress progress;
        progress.show();
        progress.StartProgress(maximum, QStringLiteral("计算"));
        QCOMPARE(progress.caption(), QStringLiteral("计算进行到: "));
        QStringList seen;
        for (bool step : steps) {
            progress.StepProgress(step);
            seen << progress.caption();
        }
        QCOMPARE(seen, captions);
        if (!steps.last())
            QCOMPARE(progress.bar()->value(), progress.bar()->maximum());
    }

    // close() returning false shows the window refuses a close request. It also stays above other
    // windows.
    void progressCannotBeClosedByTheUser() {
        TfrmProgress progress;
        progress.show();
        QVERIFY(!progress.close());
        QVERIFY(progress.isVisible());
        QVERIFY(progress.windowFlags() & Qt::WindowStaysOnTopHint);
    }

    // The target already holds a JHindex.htm changed by the user, and seeding must keep it. Only
    // DB/Sale.frf is copied, and schema.sql never is. A second run finds nothing missing, so the
    // copied list stays empty and the run still succeeds.
    void seedingCopiesOnlyWhatIsMissing() {
        QTemporaryDir source, target;
        QVERIFY(writeFile(source.filePath(QStringLiteral("KivomarWWW/JHindex.htm")), "shipped"));
        QVERIFY(writeFile(source.filePath(QStringLiteral("DB/Sale.frf")), "template"));
        QVERIFY(
            writeFile(source.filePath(QStringLiteral("schema.sql")), "CREATE TABLE x (a INT);"));
        QVERIFY(writeFile(target.filePath(QStringLiteral("KivomarWWW/JHindex.htm")),
                          "changed by the user"));
        QStringList copied;
        QVERIFY(SeedDataFolderFrom(source.path(), target.path(), &copied));
        QCOMPARE(copied, QStringList{QStringLiteral("DB/Sale.frf")});
        QCOMPARE(readFile(target.filePath(QStringLiteral("KivomarWWW/JHindex.htm"))),
                 QByteArray("changed by the user"));
        QCOMPARE(readFile(target.filePath(QStringLiteral("DB/Sale.frf"))), QByteArray("template"));
        QVERIFY(!QFile::exists(target.filePath(QStringLiteral("schema.sql"))));
        copied.clear();
        QVERIFY(SeedDataFolderFrom(source.path(), target.path(), &copied));
        QVERIFY(copied.isEmpty());
    }

    // Seeds from the files shipped with the program itself. The home page must hold a known marker
    // text, and a second page must exist as well.
    void seedingFromTheProgram() {
        QTemporaryDir target;
        QVERIFY(SeedDataFolder(target.path()));
        const QString home = target.filePath(QStringLiteral("KivomarWWW/JHindex.htm"));
        QVERIFY(readFile(home).contains("@406"));
        QVERIFY(QFile::exists(target.filePath(QStringLiteral("KivomarWWW/help.htm"))));
        QVERIFY(!QFile::exists(target.filePath(QStringLiteral("schema.sql"))));
        // The copy belongs to the user: it can be changed.
        QVERIFY(QFile::permissions(home) & QFile::WriteOwner);
    }

    // A folder under /proc cannot be created, so seeding must report failure instead of success.
    void seedingIntoAnUnwritableFolderFails() {
        QVERIFY(!SeedDataFolder(QStringLiteral("/proc/no-such-folder")));
    }
};

SALES_TEST_MAIN(TestSmallWindows)
#include "tst_smallwindows.moc"
