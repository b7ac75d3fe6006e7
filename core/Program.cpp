#include "core/Program.h"

#include "core/AppFolder.h"
#include "core/Book.h"
#include "core/DataFolderSeed.h"
#include "core/Main.h"
#include "core/PublicDBUnit.h"

#include <QApplication>

int RunProgram(QApplication& app) {
    app.setApplicationName(QStringLiteral("Sales"));
    app.setApplicationDisplayName(QStringLiteral("恒远营销管理软件"));
    SeedDataFolder(AppFolder());
    TdmPublic dataModule;
    dataModule.DataModuleCreate(ChooseAccountSet);
    // The main window reports a missing connection ("数据库连接失败！") and ends.
    TfrmMain mainWindow;
    if (!mainWindow.FormCreate())
        return 1;
    mainWindow.FormShow();
    mainWindow.showMaximized();
    return app.exec();
}
