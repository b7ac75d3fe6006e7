#pragma once

#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/DisplayFormats.h"
#include "masterdata/DBTab.h"
#include "masterdata/DBTabFixture.h"
#include "masterdata/MasterdataWindows.h"
#include "support/AccountSetCase.h"

// The record browser tests' frame: this folder's windows registered, every
// source filled before each test function and the main window shown over it.
class DBTabCase : public AccountSetCase {
public:
    DBTabCase() : AccountSetCase(QString()) {}

protected:
    std::unique_ptr<DBTabFixture> fixture;

    // Windows a test puts in place of the real ones, registered after this folder's.
    virtual void registerWindows() {}
    // Rows a test adds to the filled sources, before the main window opens.
    virtual void addRows() {}

    TfrmDBTab* open(int mode) { return qobject_cast<TfrmDBTab*>(main->OpenDBTab(mode)); }

    void prepareAccountSet() override {
        QVERIFY(SeedDataFolder(AppFolder()));
        RegisterMasterdataWindows();
        registerWindows();
        fixture = std::make_unique<DBTabFixture>(dm);
        LoadDisplayFormats();
    }
    void resetRows() override {
        QVERIFY(fixture->clear());
        QVERIFY(fixture->fillEverySource());
        addRows();
        showMainWindow();
    }
};
