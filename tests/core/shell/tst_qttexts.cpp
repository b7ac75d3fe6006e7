/*
 * Checks that Qt's built-in texts come out in Chinese while the test process runs under the C
 * locale. The checks cover the locale the program sets up, date and size formats, standard dialog
 * buttons, message box buttons reached through Prompt::show, the calendar popup, and the
 * non-native file dialog with its overwrite question and size column. Modal dialogs are inspected
 * while they are open: a zero-delay timer or a ModalRunner interceptor reads the visible buttons
 * or the file list, then closes the dialog. Most visual checks also save a PNG into a screenshots
 * folder beside the test binary.
 */
#include "core/platform/Prompt.h"
#include "support/TestMain.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

namespace {

// Returns a path inside a "screenshots" folder next to the test executable and creates the folder
// first. mkpath also succeeds when the folder already exists, so repeated calls are harmless.
QString screenshot(const QString& name) {
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

// Collects the captions of visible push buttons only, because message boxes and file dialogs hold
// buttons they do not show. The window must already be shown; otherwise isVisible is false for
// every button and the list comes back empty.
QStringList buttonTexts(const QWidget& window) {
    QStringList texts;
    for (const QPushButton* button : window.findChildren<QPushButton*>())
        if (button->isVisible())
            texts << button->text();
    return texts;
}

// Matches by substring, so a caption with an accelerator or other decoration around the expected
// word still counts. An empty list gives false.
bool anyContains(const QStringList& texts, const QString& part) {
    for (const QString& text : texts)
        if (text.contains(part))
            return true;
    return false;
}

} // namespace

// Qt's own texts (buttons of the message boxes, file dialogs and their
// questions), dates and numbers are Chinese like the rest of the program,
// although the test runs under the C locale: it starts as the program does.
class TestQtTexts : public QObject {
    Q_OBJECT

private slots:
    void localeIsChineseWhateverTheDesktops() {
        // The environment keeps the desktop's C locale while QLocale reports Chinese, so the
        // program's locale comes from its own startup and not from the environment.
        QCOMPARE(qgetenv("LC_ALL"), QByteArray("C.UTF-8")); // the desktop's, given back
        QCOMPARE(QLocale().name(), QStringLiteral("zh_CN"));
        QCOMPARE(QLocale::system().name(), QStringLiteral("zh_CN"));
        // What a file dialog's list shows: a file's date and its size.
        QCOMPARE(QLocale::system().toString(QDateTime(QDate(2026, 12, 15), QTime(9, 5)),
                                            QLocale::ShortFormat),
                 QStringLiteral("2026/12/15 09:05"));
        // Compares against an explicitly built Chinese locale rather than a literal, so the check
        // holds whatever wording that locale uses for sizes.
        QCOMPARE(QLocale::system().formattedDataSize(1234567),
                 QLocale(QLocale::Chinese, QLocale::China).formattedDataSize(1234567));
        // "MMM" gives the short month name; for December in Chinese it is the number followed by
        // the month character.
        QCOMPARE(QLocale().toString(QDate(2026, 12, 15), QStringLiteral("MMM")),
                 QStringLiteral("12月"));
    }

    void dialogButtonBox() {
        // Only the standard buttons' default texts are read; no dialog is shown.
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
        QCOMPARE(box.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
    }

    void messageBoxButtons() {
        QStringList texts;
        // With zero delay, the timer fires once Prompt::show below has entered its modal loop, so
        // the active modal widget is the question box. Capturing texts by reference works because
        // show does not return until the box is closed.
        QTimer::singleShot(0, this, [&texts] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            texts = buttonTexts(*box);
            box->grab().save(screenshot(QStringLiteral("messagebox-question.png")));
            // Return presses the box's default button; the comparison below expects that answer to
            // be No.
            QTest::keyClick(box, Qt::Key_Return);
        });
        PromptRequest question{QStringLiteral("警告"),
                               QStringLiteral("恢复数据将以备份文件中的数据替换当前帐套的全部数据，"
                                              "是否继续?"),
                               PromptIcon::Question, PromptButtons::YesNo, true};
        QCOMPARE(Prompt::show(question), PromptAnswer::No);
        QVERIFY2(anyContains(texts, QStringLiteral("是")), qPrintable(texts.join(u'|')));
        QVERIFY2(anyContains(texts, QStringLiteral("否")), qPrintable(texts.join(u'|')));

        // This QMessageBox is shown without exec, so the test keeps control and reads its buttons
        // directly.
        QMessageBox box(QMessageBox::Information, QStringLiteral("系统提示"),
                        QStringLiteral("数据备份成功！"), QMessageBox::Ok | QMessageBox::Cancel);
        box.show();
        const QStringList okCancel = buttonTexts(box);
        QVERIFY2(anyContains(okCancel, QStringLiteral("确定")), qPrintable(okCancel.join(u'|')));
        QVERIFY2(anyContains(okCancel, QStringLiteral("取消")), qPrintable(okCancel.join(u'|')));
        QVERIFY(box.grab().save(screenshot(QStringLiteral("messagebox-ok-cancel.png"))));
    }

    // The drop-down calendar of a date field speaks Chinese although the test
    // runs under the C locale.
    void calendarSpeaksChinese() {
        // setCalendarPopup gives the edit a calendar widget, whose locale can be read without
        // opening the popup.
        QDateEdit edit(QDate(2026, 12, 15));
        edit.setCalendarPopup(true);
        const QLocale locale = edit.calendarWidget()->locale();
        QCOMPARE(locale.language(), QLocale::Chinese);
        QCOMPARE(locale.standaloneMonthName(12), QStringLiteral("十二月"));
        // QLocale numbers weekdays from Monday as 1, so 2 is Tuesday.
        QCOMPARE(locale.dayName(2, QLocale::ShortFormat), QStringLiteral("周二"));
    }

    void fileDialogAndItsOverwriteQuestion() {
        QFileDialog dialog(nullptr, QStringLiteral("数据库备份！"), QDir::tempPath(),
                           QStringLiteral("数据库备份文件 (*.dat)"));
        // The non-native dialog is built from Qt widgets, so its buttons can be found as children
        // and carry Qt's translations rather than the desktop's.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.show();
        const QStringList texts = buttonTexts(dialog);
        QVERIFY2(anyContains(texts, QStringLiteral("保存")), qPrintable(texts.join(u'|')));
        QVERIFY2(anyContains(texts, QStringLiteral("取消")), qPrintable(texts.join(u'|')));
        QVERIFY(dialog.grab().save(screenshot(QStringLiteral("filedialog-save.png"))));
        // The overwrite question only appears when saving over an existing file, so its text is
        // looked up through the translator under the dialog's context instead of being triggered.
        const QString overwrite = QCoreApplication::translate(
            "QFileDialog", "%1 already exists.\nDo you want to replace it?");
        QVERIFY2(overwrite.contains(QStringLiteral("替换")) ||
                     overwrite.contains(QStringLiteral("存在")),
                 qPrintable(overwrite));
    }

    // The size column of a file dialog the program opens reads as a Chinese
    // file manager's ("KB", "MB", by 1024), never Qt's own "KiB", "MiB".
    void fileDialogSizesReadAsAChineseFileManagersDo() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The sizes land in each unit: 500 stays in bytes, 2048 is 2.0 KB and 3*1024*1024 is 3.0
        // MB, which shows the base of 1024.
        const QHash<QString, qint64> files{{QStringLiteral("tiny.dat"), 500},
                                           {QStringLiteral("small.dat"), 2048},
                                           {QStringLiteral("large.dat"), 3 * 1024 * 1024}};
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            QFile file(folder.filePath(it.key()));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // resize extends the new empty file to the wanted length without writing any data.
            QVERIFY(file.resize(it.value()));
        }
        QFileDialog dialog(nullptr, QStringLiteral("打开"), folder.path(),
                           QStringLiteral("数据文件 (*.dat)"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        QHash<QString, QString> shown;
        // The lambda gets the dialog handed to ModalRunner::exec below. It copies what the list
        // shows into shown and returns Rejected on every path, so nothing waits for a user.
        ModalRunner::setInterceptor([&shown](QDialog& opened) {
            opened.show();
            // "treeView" is the object name of the detail list inside Qt's own file dialog. If it
            // is not found, shown stays empty and the comparisons below fail.
            const auto* view = opened.findChild<QTreeView*>(QStringLiteral("treeView"));
            if (!view)
                return int(QDialog::Rejected);
            const QAbstractItemModel* model = view->model();
            // The file system model fills itself in the background, so the code waits up to five
            // seconds for the rows. 3 is the number of files created above.
            if (!QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) == 3; }, 5000))
                return int(QDialog::Rejected);
            // The sizes are read from the disk after the names.
            const bool sized = QTest::qWaitFor(
                [&] {
                    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
                        if (model->index(row, 1, view->rootIndex()).data().toString().isEmpty())
                            return false;
                    return true;
                },
                5000);
            if (!sized)
                return int(QDialog::Rejected);
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
                shown.insert(model->index(row, 0, view->rootIndex()).data().toString(),
                             model->index(row, 1, view->rootIndex()).data().toString());
            opened.grab().save(screenshot(QStringLiteral("filedialog-sizes.png")));
            return int(QDialog::Rejected);
        });
        ModalRunner::exec(dialog);
        // Clears the interceptor so it does not outlive this test.
        ModalRunner::setInterceptor({});
        // Column 1 of the list is the size. A name missing from shown yields an empty string and
        // fails the comparison.
        QCOMPARE(shown.value(QStringLiteral("tiny.dat")), QStringLiteral("500 字节"));
        QCOMPARE(shown.value(QStringLiteral("small.dat")), QStringLiteral("2.0 KB"));
        QCOMPARE(shown.value(QStringLiteral("large.dat")), QStringLiteral("3.0 MB"));
    }
};

SALES_PROGRAM_TEST_MAIN(TestQtTexts)
#include "tst_qttexts.moc"
