#pragma once

#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "core/shell/CommandTable.h"
#include "core/shell/Main.h"
#include "masterdata/MasterdataWindows.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"
#include "support/XlsFixture.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <functional>
#include <memory>

// A fresh account set with its display formats read, the main window with
// this folder's windows registered, a recording prompt and a modal runner
// that hands each dialog to the test.
class MasterdataFixture {
public:
    TdmPublic dm;
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<RecordingPrompt> prompt;
    std::unique_ptr<TfrmMain> main;
    // Called for each modal dialog in turn; a dialog nobody handles is rejected.
    QList<std::function<int(QDialog&)>> dialogs;

    bool open() {
        db = std::make_unique<TestDatabase>();
        QString error;
        if (!db->openWithSchema(dm, &error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        dm.MainConnected = true;
        CurAcct = QStringLiteral("admin");
        // The set's display formats, read as a login reads them: lists show
        // money as a clerk sees it.
        if (!LoadDisplayFormats())
            return false;
        prompt = std::make_unique<RecordingPrompt>();
        main = std::make_unique<TfrmMain>();
        main->SetUserPower(QStringLiteral("201,202,203,204,205,206,209,220,802,"),
                           QStringLiteral("admin"));
        RegisterMasterdataWindows();
        dialogs.clear();
        ModalRunner::setInterceptor([this](QDialog& dialog) {
            if (dialogs.isEmpty())
                return int(QDialog::Rejected);
            const auto next = dialogs.takeFirst();
            return next(dialog);
        });
        return true;
    }
    void close() {
        ModalRunner::setInterceptor({});
        main.reset();
        prompt.reset();
        db.reset();
    }

    // Runs a command as its menu item would (the loose ones through their code).
    bool runCommand(const QString& caption) {
        if (QAction* action = main->commandAction(CommandBar::MainMenu, caption)) {
            action->trigger();
            return true;
        }
        if (const Command* command = CommandTable::find(CommandBar::Loose, caption)) {
            main->runCommand(command->index);
            return true;
        }
        return false;
    }

    int count(const QString& statement, const QVariantList& values = {}) {
        return dm.ExecSql(statement, values, 1) ? dm.qryCom1.integer(0) : -1;
    }

    // Runs the command and answers the child window it opened, of class `className`.
    template <class Window> Window* openChild(const QString& command, const QString& className) {
        if (!runCommand(command))
            return nullptr;
        return qobject_cast<Window*>(main->Children().find(className));
    }

    // Answers the next category dialog (of class Edit) with a name and OK.
    template <class Edit> void answerCategoryDialog(const QString& name) {
        dialogs.append([name](QDialog& dialog) {
            auto* edit = qobject_cast<Edit*>(&dialog);
            if (!edit)
                return int(QDialog::Rejected);
            edit->edtName->setText(name);
            edit->BitBtn1Click();
            return edit->result();
        });
    }

    // Triggers an export whose save dialog is accepted with its proposed
    // file, and reads that workbook back with openpyxl: one list per sheet
    // row, each cell's value (numbers as numbers). Empty when nothing was written.
    QJsonArray exportAndReadBack(QAction* exportCommand, QString* path = nullptr) {
        QString written;
        dialogs.append([&written](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            written = files ? files->selectedFiles().value(0) : QString();
            return int(files ? QDialog::Accepted : QDialog::Rejected);
        });
        exportCommand->trigger();
        if (path)
            *path = written;
        if (written.isEmpty() || !QFileInfo::exists(written))
            return {};
        return ReadWorkbookRows(written);
    }

    static QString screenshotFolder() {
        const QString folder =
            QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        return folder;
    }

    // A file dialog answered with a path.
    static std::function<int(QDialog&)> chooseFile(const QString& path) {
        return [path](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            if (!files)
                return int(QDialog::Rejected);
            files->selectFile(path);
            return int(QDialog::Accepted);
        };
    }
};
