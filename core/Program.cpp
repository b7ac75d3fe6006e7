#include "core/Program.h"

#include "core/AppFolder.h"
#include "core/Book.h"
#include "core/DataFolderSeed.h"
#include "core/Main.h"
#include "core/PublicDBUnit.h"
#include "core/WarningsWindow.h"
#include "core/WindowRegistry.h"

#include <QApplication>

int RunProgram(QApplication& app) {
    app.setApplicationName(QStringLiteral("Sales"));
    app.setApplicationDisplayName(QStringLiteral("恒远营销管理软件"));
    SeedDataFolder(AppFolder());
    TdmPublic dataModule;
    dataModule.DataModuleCreate(ChooseAccountSet);
    // The main window reports a missing connection ("数据库连接失败！") and ends.
    // The core windows the main window opens by class name.
    WindowRegistry::add<TfrmPrompt>();
    TfrmMain mainWindow;
    if (!mainWindow.FormCreate())
        return 1;
    mainWindow.FormShow();
    mainWindow.showMaximized();
    return app.exec();
}
