#pragma once

#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "core/shell/Main.h"
#include "support/RecordingPrompt.h"
#include "support/TestDatabase.h"

#include <QObject>
#include <QtTest>

#include <memory>

// The frame of a test class on a fresh seeded account set, signed in as admin
// unless it names another account (or none). Every test function starts from
// the rows `resetRows` writes, with a prompt recorder of its own, and leaves no
// main window or modal interceptor behind. A test class derives from it and
// hands only what its set-up adds.
class AccountSetCase : public QObject {
    Q_OBJECT
public:
    // `account` is the signed-in user the documents record; empty for none.
    explicit AccountSetCase(const QString& account = QStringLiteral("admin"))
        : m_account(account) {}

protected:
    TdmPublic dm;
    TestDatabase db;
    std::unique_ptr<RecordingPrompt> prompt;
    // The main window of a test that opens one (showMainWindow).
    std::unique_ptr<TfrmMain> main;

    // Once, after the account set is open.
    virtual void prepareAccountSet() {}
    // Before each test function, with its prompt recorder already listening.
    virtual void resetRows() {}
    // After each test function, before the recorder and interceptor go.
    virtual void tidyUp() {}

    // The main window as a login leaves it, with the set's display formats
    // read as the login reads them; closed with its children after the test function.
    void showMainWindow() {
        QVERIFY(LoadDisplayFormats());
        main = std::make_unique<TfrmMain>();
        main->FormShow();
        main->show();
    }
    // A document window, shown at the size the screenshots are taken at.
    template <class Window> std::unique_ptr<Window> shown(int width = 1100, int height = 600) {
        auto window = std::make_unique<Window>();
        window->resize(width, height);
        window->show();
        return window;
    }

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(db.openWithSchema(dm, &error), qPrintable(error));
        CurAcct = m_account;
        prepareAccountSet();
    }
    void init() {
        prompt = std::make_unique<RecordingPrompt>();
        resetRows();
    }
    void cleanup() {
        tidyUp();
        if (main) {
            main->CloseAllChild(true);
            main.reset();
        }
        prompt.reset();
        ModalRunner::setInterceptor({});
    }

private:
    QString m_account;
};
