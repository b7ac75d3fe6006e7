#include "core/Program.h"

#include "core/Book.h"
#include "core/Prompt.h"
#include "core/PublicDBUnit.h"

#include <QApplication>

int RunProgram(QApplication& app) {
    app.setApplicationName(QStringLiteral("Sales"));
    app.setApplicationDisplayName(QStringLiteral("恒远营销管理软件"));
    TdmPublic dataModule;
    dataModule.DataModuleCreate(ChooseAccountSet);
    if (!dataModule.GetSessionInfo().mainConnected) {
        Prompt::warning(QStringLiteral("数据库连接失败！"));
        return 1;
    }
    return app.exec();
}
