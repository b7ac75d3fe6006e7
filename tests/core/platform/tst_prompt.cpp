#include "core/platform/Prompt.h"
#include "support/TestMain.h"

#include <QAccessible>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

// The real message boxes behind the prompt layer (no recorder installed).
class TestPrompt : public QObject {
    Q_OBJECT

private slots:
    // Enter answers with the default button: what a hasty user gives.
    void enterAnswers_data() {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<bool>("defaultNo");
        QTest::addColumn<int>("answer");
        QTest::newRow("yes/no, destructive")
            << int(PromptButtons::YesNo) << true << int(PromptAnswer::No);
        QTest::newRow("ok/cancel, destructive")
            << int(PromptButtons::OkCancel) << true << int(PromptAnswer::Cancel);
        QTest::newRow("ok/cancel")
            << int(PromptButtons::OkCancel) << false << int(PromptAnswer::Ok);
        QTest::newRow("yes/no") << int(PromptButtons::YesNo) << false << int(PromptAnswer::Yes);
    }
    void enterAnswers() {
        QFETCH(int, buttons);
        QFETCH(bool, defaultNo);
        QFETCH(int, answer);
        bool shown = false;
        QTimer::singleShot(0, this, [&shown] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            shown = box != nullptr;
            if (box)
                QTest::keyClick(box, Qt::Key_Return);
        });
        PromptRequest request;
        request.text = QStringLiteral("?");
        request.icon = PromptIcon::Question;
        request.buttons = PromptButtons(buttons);
        request.defaultNo = defaultNo;
        QCOMPARE(int(Prompt::show(request)), answer);
        QVERIFY(shown);
    }

    // A prompt often quotes a name from a set or a file (a restored wage
    // item, a client): the box shows it as it stands, never as markup.
    void textIsShownAsItStands_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("a link") << QStringLiteral(
            "工资项“<a href=\"http://example.invalid/\">点此修复</a>”的名称不合法");
        QTest::newRow("the whole text a link")
            << QStringLiteral("<a href=\"http://example.invalid/\">点此修复</a>");
        QTest::newRow("bold, on a second line") << QStringLiteral("客户名称：\n<b>Acme</b>");
        QTest::newRow("an entity") << QStringLiteral("<i>A &amp; B</i>");
    }
    void textIsShownAsItStands() {
        QFETCH(QString, text);
        QString shown;
        Qt::TextFormat format = Qt::AutoText;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                format = label->textFormat();
                // What a reader is given: Qt turns a label it takes for markup
                // into its plain text here.
                if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(label))
                    shown = face->text(QAccessible::Name);
            }
            box->accept();
        });
        Prompt::warning(text);
        QCOMPARE(int(format), int(Qt::PlainText));
        QCOMPARE(shown, text);
    }

    // A dialog that asks Qt to delete it on close still belongs to the caller
    // after the runner: a second delete (or a stack object freed) would crash.
    void runnerLeavesTheDialogToItsOwner() {
        auto* dialog = new QDialog;
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QDialog> alive(dialog);
        QTimer::singleShot(0, dialog, &QDialog::accept);
        QCOMPARE(ModalRunner::exec(*dialog), int(QDialog::Accepted));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive);
        delete dialog;
        QVERIFY(!alive);
    }
};

SALES_TEST_MAIN(TestPrompt)
#include "tst_prompt.moc"
