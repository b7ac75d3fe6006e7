#include "app/Program.h"

#include "core/accounts/Book.h"
#include "core/accounts/SecretBox.h"
#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/PublicDBUnit.h"
#include "core/schema/AccountSetSchema.h"
#include "core/shell/Main.h"
#include "core/shell/QtTranslations.h"
#include "core/warnings/WarningsWindows.h"
#include "exchange/ExchangeWindows.h"
#include "finance/FinanceWindows.h"
#include "masterdata/MasterdataWindows.h"
#include "production/ProductionWindows.h"
#include "reports/ReportsWindows.h"
#include "sales/SalesWindows.h"
#include "staff/StaffWindows.h"
#include "stock/StockWindows.h"

#include <QApplication>
#include <cstdio>
#include <iostream>
#include <string>

void RegisterEveryWindow() {
    RegisterWarningsWindows();
    RegisterMasterdataWindows();
    RegisterSalesWindows();
    RegisterStockWindows();
    RegisterFinanceWindows();
    RegisterStaffWindows();
    RegisterProductionWindows();
    RegisterReportsWindows();
    RegisterExchangeWindows();
}

int RunProgram(QApplication& app) {
    app.setApplicationName(QStringLiteral("Sales"));
    app.setApplicationDisplayName(QStringLiteral("恒远营销管理软件"));
    InstallQtTranslations(app);
    SeedDataFolder(AppFolder());
    TdmPublic dataModule;
    dataModule.DataModuleCreate(ChooseAccountSet);
    // A set made by an earlier version gains what this one keeps; a set that
    // cannot be brought up to date is not worked on. One this version made
    // or brought up to date is not checked again, but for its triggers and
    // views on SQLite (a restored file may bring its own beside a current mark).
    if (dataModule.MainConnected) {
        QString why;
        if (!AccountSetSchema::bringUpToDate(dataModule.acnDB, &why)) {
            AppendLine(TdmPublic::errorLogPath(), QStringLiteral("F: upgrade: ") + why);
            dataModule.CloseMain();
            dataModule.MainConnected = false;
        }
    }
    // The main window reports a missing connection ("数据库连接失败！") and ends.
    RegisterEveryWindow();
    TfrmMain mainWindow;
    if (!mainWindow.FormCreate())
        return 1;
    mainWindow.FormShow();
    mainWindow.showMaximized();
    return app.exec();
}

int SealSecretFromInput() {
    std::string line;
    std::getline(std::cin, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    const auto sealed = SecretBox::seal(QString::fromStdString(line));
    if (!sealed) {
        std::fputs("cannot seal: the machine key is not available\n", stderr);
        return 1;
    }
    std::fputs(qPrintable(*sealed + QLatin1Char('\n')), stdout);
    return 0;
}
