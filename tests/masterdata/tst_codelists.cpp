/*
 * Drives the code-list window TfrmCode and its edit dialog TfrmModiCode through menu commands,
 * tree clicks, keys and actions, then checks what CodeLists::Load reads back from the database.
 * Each test seeds a list with storeList and opens the window through openFromMenu. That helper
 * queues a handler on the fixture's dialogs list that shows the window, runs the test's work and
 * closes it the way a user would; the stored results are checked only after that close. Nested
 * dialogs, such as the code editor or a file chooser, are answered by pushing more handlers onto
 * the same queue before triggering the action that opens them.
 */
#include "MasterdataFixture.h"
#include "masterdata/CodeLists.h"
#include "masterdata/CrtCode.h"
#include "masterdata/ModiCode.h"
#include "support/TestRows.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTreeWidget>

using TestRows::S;

namespace {

using Codes = QList<CodeLists::Code>;

// Encodes text as GBK; builds the bytes an export is expected to write, and the GBK input for an
// import.
QByteArray gbk(const QString& text) {
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

// Overwrites any existing file, and reports failure if it can't be opened or if fewer bytes were
// written than given.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Gives an empty array when the file can't be opened, so a missing export compares unequal to any
// non-empty expected bytes.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Collects the first-column captions of root's direct children, in tree order.
QStringList childNames(const QTreeWidgetItem* root) {
    QStringList names;
    for (int i = 0; i < root->childCount(); ++i)
        names.append(root->child(i)->text(0));
    return names;
}

// The code dialog answered with a name and remark (OK), or cancelled.
std::function<int(QDialog&)> answerCode(const QString& name, const QString& remark,
                                        QStringList* shown = nullptr) {
    // The handler receives whatever dialog opens next, and rejects anything that isn't the code
    // editor. The title, name and remark are captured before they are overwritten, so a test can
    // see what the editor was prefilled with.
    return [=](QDialog& dialog) {
        auto* edit = qobject_cast<TfrmModiCode*>(&dialog);
        if (!edit)
            return int(QDialog::Rejected);
        if (shown)
            *shown = {edit->windowTitle(), edit->edtCode->text(), edit->meRemark->toPlainText()};
        edit->edtCode->setText(name);
        edit->meRemark->setPlainText(remark);
        // OK runs the dialog's own length checks, so result() is Accepted only when they pass.
        edit->btnOK->click();
        return edit->result();
    };
}

} // namespace

// Lets QList<CodeLists::Code> be held in a QVariant, as Qt's meta-type machinery needs.
Q_DECLARE_METATYPE(QList<CodeLists::Code>)

class TestCodeLists : public QObject {
    Q_OBJECT
    MasterdataFixture f;
    // Holds the files that tests export and import; it is removed together with the test object.
    QTemporaryDir files;

    // Each seeded remark is the name plus a fixed suffix, e.g. A is stored with remark A说明, and
    // later checks compare against that. Save gets just this one type with its codes. A failing
    // QVERIFY here returns only from this helper.
    void storeList(int type, const QStringList& names) {
        Codes codes;
        for (const QString& name : names)
            codes.append({name, name + S("说明")});
        QVERIFY(CodeLists::Save(f.dm, {{type, codes}}));
    }
    // If Load yields no value, the single code ? is returned, so a failed read never compares
    // equal to a real list.
    Codes stored(int type) { return CodeLists::Load(f.dm, type).value_or(Codes{{S("?"), {}}}); }

    // Opens the window from its menu item; `work` runs while it is shown,
    // then the window is closed the way the user closes it.
    void openFromMenu(const QString& caption, const std::function<void(TfrmCode&)>& work,
                      bool* closed = nullptr) {
        // ran shows that the menu command really opened a TfrmCode, not just that runCommand
        // returned true.
        bool ran = false;
        // The handler captures work, ran and closed by reference, so it is only valid while
        // runCommand runs; the ran check afterwards confirms it was called then.
        f.dialogs.append([&](QDialog& dialog) {
            auto* window = qobject_cast<TfrmCode*>(&dialog);
            if (!window)
                return int(QDialog::Rejected);
            ran = true;
            window->show();
            work(*window);
            // Closing goes through the window's own close handling, which stores the changes; a
            // failed save leaves the window visible, and closed reports that.
            window->close();
            if (closed)
                *closed = !window->isVisible();
            return window->result();
        });
        QVERIFY(f.runCommand(caption));
        QVERIFY(ran);
    }

private slots:
    // The fixture is opened before and closed after every test function and every data row.
    void init() { QVERIFY(f.open()); }
    void cleanup() { f.close(); }

    // Pairs each menu caption with the list type it opens and the caption of its single root. Type
    // numbers don't follow menu order, e.g. clients are type 0 and invoice types are 8.
    void menuItemsOpenTheirList_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("root");
        QTest::newRow("suppliers") << S("供应商类别定义...") << 1 << S("供应商类型");
        QTest::newRow("payment methods") << S("支付方式定义...") << 2 << S("支付方式");
        QTest::newRow("invoice types") << S("发票类型定义...") << 8 << S("发票类型");
        QTest::newRow("transport") << S("运输方式定义...") << 3 << S("运输方式");
        QTest::newRow("freight") << S("运费结算定义...") << 7 << S("运费结算");
        QTest::newRow("business") << S("业务类别定义...") << 9 << S("业务类别");
        QTest::newRow("payment terms") << S("付款方式") << 10 << S("付款方式");
        QTest::newRow("clients") << S("客户类别定义...") << 0 << S("客户类型");
        QTest::newRow("products") << S("商品类别定义...") << 4 << S("商品类型");
    }
    void menuItemsOpenTheirList() {
        QFETCH(QString, caption);
        QFETCH(int, type);
        QFETCH(QString, root);
        storeList(type, {S("甲"), S("乙")});
        openFromMenu(caption, [&](TfrmCode& window) {
            QCOMPARE(window.windowTitle(), S("代码维护(在代码树点击右键可进行其维护)"));
            QCOMPARE(window.tvCode->topLevelItemCount(), 1);
            QTreeWidgetItem* top = window.tvCode->topLevelItem(0);
            QCOMPARE(top->text(0), root);
            // The root's node record carries its type number as text, and each code's record
            // carries its remark in text2.
            QCOMPARE(TfrmCode::nodeRec(top).text, QString::number(type));
            QCOMPARE(childNames(top), (QStringList{S("甲"), S("乙")}));
            QCOMPARE(TfrmCode::nodeRec(top->child(1)).text2, S("乙说明"));
            QCOMPARE(window.tvCode->palette().color(QPalette::Base), QColor(245, 245, 196));
            // Selecting a code shows its remark.
            window.tvCode->setCurrentItem(top->child(1));
            // Making a code current shows its text2 remark in the status bar.
            QCOMPARE(window.StatusBar1->currentMessage(), S("乙说明"));
            // Only the type 1 row saves a screenshot, so one image is written per run instead of
            // nine.
            if (type == 1)
                window.grab().save(MasterdataFixture::screenshotFolder() + S("/code-tree.png"));
        });
        // No prompt may appear while the window is opened, inspected and closed.
        QCOMPARE(f.prompt->texts(), QStringList());
    }

    // Removes B from A, B, C. The highest RecordID of 1 for the two rows left shows that the
    // stored numbers were reassigned, not left with a gap where B was.
    void deletingRenumbersTheList() {
        storeList(1, {S("A"), S("B"), S("C")});
        openFromMenu(S("供应商类别定义..."), [](TfrmCode& window) {
            QTreeWidgetItem* b = window.tvCode->topLevelItem(0)->child(1);
            window.tvCode->setCurrentItem(b);
            // N3 deletes the current code.
            window.N3->trigger();
        });
        QCOMPARE(stored(1), (Codes{{S("A"), S("A说明")}, {S("C"), S("C说明")}}));
        QCOMPARE(f.count(S("SELECT MAX(RecordID) FROM tabGramCode WHERE TypeID = 1")), 1);
    }

    void closingUnchangedWritesNothing() {
        storeList(1, {S("A"), S("B")});
        openFromMenu(S("供应商类别定义..."), [this](TfrmCode& window) {
            window.tvCode->setCurrentItem(window.tvCode->topLevelItem(0)->child(0));
            // Another clerk adds a code while this window is open: an
            // unchanged window must not write its older picture back.
            QVERIFY(f.dm.ExecSql(
                S("INSERT INTO tabGramCode (TypeID, RecordID, MyCode) VALUES (1, 2, 'X')")));
            // Only selecting a code does not count as a change.
            QVERIFY(!window.changed());
        });
        // A, B plus the inserted X make three; writing back the window's two-code picture would
        // have left two.
        QCOMPARE(stored(1).size(), 3);
    }

    void newAndEditedCodes() {
        storeList(1, {S("A"), S("B")});
        QStringList shownNew;
        QStringList shownEdit;
        openFromMenu(S("供应商类别定义..."), [&](TfrmCode& window) {
            QTreeWidgetItem* root = window.tvCode->topLevelItem(0);
            // New while the first code is selected: it still goes last.
            window.tvCode->setCurrentItem(root->child(0));
            // The new name holds a quote, a comment marker and a percent sign, and the stored list
            // at the end shows they are kept as plain text. N1 is the new-code action.
            f.dialogs.append(answerCode(S("N'1 -- %"), S("新说明"), &shownNew));
            window.N1->trigger();
            QCOMPARE(childNames(root), (QStringList{S("A"), S("B"), S("N'1 -- %")}));
            // Double-click on a code edits it, on the root does nothing.
            f.dialogs.append(answerCode(S("B2"), S("改过"), &shownEdit));
            // Emitting the signal runs whatever the window connected to it, just as a real
            // double-click on that item would.
            emit window.tvCode->itemDoubleClicked(root->child(1), 0);
            QCOMPARE(root->child(1)->text(0), S("B2"));
            // The status bar shows the new remark straight after the edit.
            QCOMPARE(window.StatusBar1->currentMessage(), S("改过"));
            window.tvCode->setCurrentItem(root);
            emit window.tvCode->itemDoubleClicked(root, 0);
            QVERIFY(f.dialogs.isEmpty());
            // Enter on a code edits it; the cancelled dialog changes nothing.
            window.tvCode->setCurrentItem(root->child(0));
            // A handler that rejects any dialog plays the Cancel button; the empty queue
            // afterwards shows that Return did open a dialog.
            f.dialogs.append([](QDialog&) { return int(QDialog::Rejected); });
            QTest::keyClick(window.tvCode, Qt::Key_Return);
            QVERIFY(f.dialogs.isEmpty());
            QCOMPARE(root->child(0)->text(0), S("A"));
            // The menu offers edit and delete on codes only.
            window.tvCode->setCurrentItem(root);
            // N2 and N3 visibility is updated by the click itself, without opening the context
            // menu.
            QTest::mouseClick(window.tvCode->viewport(), Qt::LeftButton, {},
                              window.tvCode->visualItemRect(root).center());
            QVERIFY(!window.N2->isVisible() && !window.N3->isVisible());
            QTest::mouseClick(window.tvCode->viewport(), Qt::LeftButton, {},
                              window.tvCode->visualItemRect(root->child(0)).center());
            QVERIFY(window.N2->isVisible() && window.N3->isVisible());
        });
        // The new-code dialog opens titled but with empty fields, while the edit dialog is
        // prefilled with the code's current name and remark.
        QCOMPARE(shownNew, (QStringList{S("代码编辑"), QString(), QString()}));
        QCOMPARE(shownEdit, (QStringList{S("代码编辑"), S("B"), S("B说明")}));
        // The new code stays last in storage, although A was selected when it was made.
        QCOMPARE(stored(1),
                 (Codes{{S("A"), S("A说明")}, {S("B2"), S("改过")}, {S("N'1 -- %"), S("新说明")}}));
    }

    void captionEditedInPlace() {
        storeList(1, {S("A"), S("B")});
        openFromMenu(S("供应商类别定义..."), [&](TfrmCode& window) {
            QTreeWidgetItem* root = window.tvCode->topLevelItem(0);
            // Only codes may be renamed in place, not the root.
            QVERIFY(!(root->flags() & Qt::ItemIsEditable));
            QVERIFY(root->child(0)->flags() & Qt::ItemIsEditable);
            window.tvCode->setCurrentItem(root->child(0));
            window.tvCode->editItem(root->child(0));
            auto* editor = window.tvCode->findChild<QLineEdit*>();
            QVERIFY(editor);
            // 51 characters is one over the 50-character name limit.
            editor->setText(QString(51, QChar(u'长')));
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents(); // the view commits the edit queued
            // Deleting the closed editor now stops findChild below from returning the old editor
            // instead of the new one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(f.prompt->lastText(), S("代码名称不能超过50个字符!"));
            QCOMPARE(f.prompt->requests().last().title, S("系统提示!"));
            // A refused rename restores the old caption and does not mark the window changed.
            QCOMPARE(root->child(0)->text(0), S("A"));
            QVERIFY(!window.changed());
            window.tvCode->editItem(root->child(0));
            editor = window.tvCode->findChild<QLineEdit*>();
            // The quote must survive into storage, and the remark stays with the renamed code.
            editor->setText(S("甲'"));
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents();
            QVERIFY(window.changed());
            QCOMPARE(window.StatusBar1->currentMessage(), S("A说明"));
        });
        QCOMPARE(stored(1), (Codes{{S("甲'"), S("A说明")}, {S("B"), S("B说明")}}));
    }

    // Probes each side of the limits: a 51-character name, a 256-character remark with a name at
    // 50, and both exactly at 50 and 255, which are accepted with no prompt.
    void codeDialogRefusesLongTexts_data() {
        QTest::addColumn<int>("nameLength");
        QTest::addColumn<int>("remarkLength");
        QTest::addColumn<QString>("message");
        QTest::newRow("name of 51") << 51 << 0 << S("代码名称不能超过50个字符!");
        QTest::newRow("remark of 256") << 50 << 256 << S("描述不能超过255个字符!");
        QTest::newRow("both at their limits") << 50 << 255 << QString();
    }
    void codeDialogRefusesLongTexts() {
        QFETCH(int, nameLength);
        QFETCH(int, remarkLength);
        QFETCH(QString, message);
        TfrmModiCode dialog;
        dialog.show();
        dialog.edtCode->setText(QString(nameLength, QChar(u'名')));
        dialog.meRemark->setPlainText(QString(remarkLength, QChar(u'述')));
        dialog.btnOK->click();
        // A refused dialog stays open with result 0; an empty message row means acceptance and no
        // prompt text.
        QCOMPARE(dialog.result(), message.isEmpty() ? int(QDialog::Accepted) : 0);
        QCOMPARE(f.prompt->lastText(), message);
        // Focus goes to the field that broke its limit: the name when it is longer than 50,
        // otherwise the remark.
        if (!message.isEmpty())
            QCOMPARE(dialog.focusWidget(),
                     nameLength > 50 ? static_cast<QWidget*>(dialog.edtCode) : dialog.meRemark);
    }

    // N5 is the export action, and each trigger consumes one queued file choice. The second export
    // to the same file appends, so each name appears twice.
    void exportingTwiceAppends() {
        storeList(1, {S("甲"), S("B")});
        const QString chosen = files.filePath(S("codes"));
        openFromMenu(S("供应商类别定义..."), [&](TfrmCode& window) {
            f.dialogs.append(MasterdataFixture::chooseFile(chosen));
            window.N5->trigger();
            f.dialogs.append(MasterdataFixture::chooseFile(chosen));
            window.N5->trigger();
        });
        // The name without an extension got one; the text is GBK, CR LF.
        QCOMPARE(readFile(chosen + S(".Txt")), gbk(S("甲\r\nB\r\n甲\r\nB\r\n")));
    }

    // ExportTo is called directly with a path whose folders don't exist. It returns false, exactly
    // one prompt titled as an error appears, and the stored list is untouched.
    void exportToUnwritablePlaceSaysSo() {
        storeList(1, {S("A")});
        openFromMenu(S("供应商类别定义..."), [&](TfrmCode& window) {
            QVERIFY(!window.ExportTo(files.filePath(S("no/such/folder/x.txt"))));
        });
        QCOMPARE(f.prompt->requests().size(), 1);
        QCOMPARE(f.prompt->requests().first().title, S("错误"));
        QCOMPARE(stored(1).size(), 1);
    }

    void importReplacesTheList_data() {
        QTest::addColumn<QByteArray>("bytes");
        // The same three lines arrive in three encodings: a name, an empty line, and one holding a
        // quote, a comment marker and a percent sign. All must import the same way.
        const QString lines = S("红色\r\n\r\n'蓝' -- %\r\n");
        QTest::newRow("GBK, CR LF") << gbk(lines);
        QTest::newRow("UTF-8, LF") << QString(lines).replace(S("\r\n"), S("\n")).toUtf8();
        // chopped(2) drops the final CR LF, while the inner lines keep CR LF.
        QTest::newRow("UTF-8 with a mark, no last line end")
            << QByteArray("\xEF\xBB\xBF") + QString(lines).chopped(2).toUtf8();
    }
    void importReplacesTheList() {
        QFETCH(QByteArray, bytes);
        // Type 6 is seeded so the final check can show that the import went to type 0, not to this
        // list.
        storeList(6, {S("红色"), S("黄")});
        const QString path = files.filePath(S("import.txt"));
        QVERIFY(writeFile(path, bytes));
        openFromMenu(S("全部类型定义..."), [&](TfrmCode& window) {
            // With no current item, the import has to choose its target root by itself.
            window.tvCode->setCurrentItem(nullptr);
            f.dialogs.append(MasterdataFixture::chooseFile(path));
            window.N6->trigger();
            QCOMPARE(window.tvCode->topLevelItemCount(), 1);
            QVERIFY(window.changed());
        });
        // "全部类型定义..." imports into its first root, the client types.
        QCOMPARE(stored(0), (Codes{{S("红色"), {}}, {QString(), {}}, {S("'蓝' -- %"), {}}}));
        QCOMPARE(stored(6).size(), 2);
    }

    // A folder and a missing file both fail to read. The third file's second line has 51
    // characters, so the whole import is refused even though its first line is fine.
    void unreadableOrTooLongImportChangesNothing_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("a folder") << S(".") << QString();
        QTest::newRow("missing") << S("gone.txt") << QString();
        QTest::newRow("a line of 51") << S("long.txt") << S("代码名称不能超过50个字符!");
    }
    void unreadableOrTooLongImportChangesNothing() {
        QFETCH(QString, file);
        QFETCH(QString, message);
        // The long file is written for every row; only the third row reads it.
        QVERIFY(writeFile(files.filePath(S("long.txt")),
                          (S("甲\n") + QString(51, QChar(u'长'))).toUtf8()));
        storeList(1, {S("A"), S("B")});
        openFromMenu(S("供应商类别定义..."), [&](TfrmCode& window) {
            QVERIFY(!window.ImportFrom(files.filePath(file)));
            QCOMPARE(childNames(window.tvCode->topLevelItem(0)), (QStringList{S("A"), S("B")}));
            QVERIFY(!window.changed());
        });
        // Exactly one prompt per failure. A read failure's text starts with a fixed prefix, and
        // the details after it are not checked.
        QCOMPARE(f.prompt->requests().size(), 1);
        if (message.isEmpty())
            QVERIFY(f.prompt->lastText().startsWith(S("文件读取失败")));
        else
            QCOMPARE(f.prompt->lastText(), message);
        QCOMPARE(stored(1).size(), 2);
    }

    void failedSaveKeepsStoredListAndWindow() {
        storeList(1, {S("A"), S("B")});
        // Two codes of one name break this index in the middle of the save.
        QVERIFY(f.dm.ExecSql(
            S("CREATE UNIQUE INDEX tabGramCode_name ON tabGramCode (TypeID, MyCode)")));
        // Starts true, so the check below fails unless the handler actually reports the window
        // still visible.
        bool closed = true;
        openFromMenu(
            S("供应商类别定义..."),
            [&](TfrmCode& window) {
                QTreeWidgetItem* root = window.tvCode->topLevelItem(0);
                window.tvCode->setCurrentItem(root->child(0));
                // Deleting A and adding C twice gives B, C, C. The window itself accepts the
                // duplicate name, so only the unique index refuses it, during the save on close.
                window.N3->trigger();
                f.dialogs.append(answerCode(S("C"), {}));
                window.N1->trigger();
                f.dialogs.append(answerCode(S("C"), {}));
                window.N1->trigger();
                QCOMPARE(childNames(root), (QStringList{S("B"), S("C"), S("C")}));
            },
            &closed);
        // The failed save keeps the window open, and the stored A and B are unchanged, so the
        // partly written save left nothing behind.
        QVERIFY(!closed);
        QCOMPARE(f.prompt->lastText(), S("代码保存失败，原有代码未改变!"));
        QCOMPARE(stored(1), (Codes{{S("A"), S("A说明")}, {S("B"), S("B说明")}}));
    }

    // The combined window shows one root per type, in type order, each carrying its type number.
    void allTypesShowsElevenRoots() {
        storeList(0, {S("教育")});
        const QString chosen = files.filePath(S("all.txt"));
        openFromMenu(S("全部类型定义..."), [&](TfrmCode& window) {
            QCOMPARE(window.tvCode->topLevelItemCount(), CodeLists::TypeCount);
            for (int type = 0; type < CodeLists::TypeCount; ++type) {
                QCOMPARE(window.tvCode->topLevelItem(type)->text(0), CodeLists::TypeCaption(type));
                QCOMPARE(TfrmCode::nodeRec(window.tvCode->topLevelItem(type)).text,
                         QString::number(type));
            }
            // Type 2 already holds six seeded codes, and they must still be stored after the
            // window closes.
            QCOMPARE(window.tvCode->topLevelItem(2)->childCount(), 6); // seeded payment methods
            // With nothing selected a new code goes under the first root.
            window.tvCode->setCurrentItem(nullptr);
            f.dialogs.append(answerCode(S("新"), {}));
            window.N1->trigger();
            QCOMPARE(childNames(window.tvCode->topLevelItem(0)), (QStringList{S("教育"), S("新")}));
            // The export holds only type 0's two codes, in GBK with CR LF, not those of the other
            // roots.
            QVERIFY(window.ExportTo(chosen));
        });
        QCOMPARE(readFile(chosen), gbk(S("教育\r\n新\r\n")));
        QCOMPARE(stored(0).size(), 2);
        QCOMPARE(stored(2).size(), 6);
    }
};

// SALES_DB_TEST_MAIN supplies main for this test class.
SALES_DB_TEST_MAIN(TestCodeLists)
#include "tst_codelists.moc"
