#pragma once

#include "core/platform/ConnectionParams.h"
#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

// What the account-set chooser hands the data module when the user picks a set.
struct BookChoice {
    QString connStr;
    QString dbName;
    QString bookNo; // the set's code, which names its backup folder
};

struct SessionInfo {
    bool mainConnected = false;
    bool showMaintenance = false;
    QString statusText;
};

// The data module: owns every database connection of the process and the
// runners through which all windows read and write the account set.
// Results are read by field position from the runner's query; the next call of
// the same runner discards its result, so work nested in a loop over qryCom1
// uses another runner.
class TdmPublic : public QObject {
    Q_OBJECT
public:
    using BookChooser = std::function<std::optional<BookChoice>()>;

    explicit TdmPublic(QObject* parent = nullptr);
    ~TdmPublic() override;

    // Start-up: host address, then the account-set chooser, then the main connection.
    void DataModuleCreate(const BookChooser& chooser);
    void DataModuleDestroy() { CloseMain(); }

    bool ExecSql(const QString& statement, const QVariantList& values = {}, int mode = 0);
    bool ExecSql2(const QString& statement, const QVariantList& values = {}, int mode = 0);
    bool ExecSql3(const QString& statement, const QVariantList& values = {}, int mode = 0);
    bool ExecSystem(const QString& statement, const QVariantList& values = {}, int mode = 0);
    bool ExecSysExt(const QString& statement, const QVariantList& values = {}, int mode = 0);
    static bool ExecQuery(DataQuery& query, const QString& statement,
                          const QVariantList& values = {}, int mode = 0);
    static bool ExecTransferQuery(DataQuery& query, const QString& statement,
                                  const QVariantList& values = {}, int mode = 0);
    bool ExecLocal(const QString& statement, const QVariantList& values = {}, int mode = 0);
    bool OpenSel(const QString& statement, const QVariantList& values = {});

    bool OpenMainDatabase(const QString& connStr) { return ConnectMain(connStr); }
    bool ConnectMain(const QString& connStr);
    bool ConnectLocal(const QString& connStr);
    // Opens acnLocal on an exchange file (a SQLite file standing for the Access files).
    bool ConnectAccessFile(const QString& path);
    // PostgreSQL: acnLocal on the server's maintenance database (restore runs there).
    // SQLite has no server to speak to, so there is nothing to open.
    bool OpenMaster();
    void CloseMain();

    // Writes one TabOperRecord row. Inside a transaction it runs under a
    // savepoint, so a failed log line never undoes the document being saved.
    void LogOperation(const QString& operType, const QString& winFlag, const QString& remark);
    SessionInfo GetSessionInfo() const { return {MainConnected, ShowMaintenance, StatusText}; }

    // The error log, one "F: " + statement line per failed statement.
    static QString errorLogPath();

    // Qt names connections process-wide; each data module gets its own names.
    DbConnection acnDB{uniqueConnectionName(QStringLiteral("acnDB"))};
    DbConnection acnLocal{uniqueConnectionName(QStringLiteral("acnLocal"))};
    DataQuery qryCom1{acnDB};
    DataQuery qryCom2{acnDB};
    DataQuery qryCom3{acnDB};
    DataQuery qrySystem{acnDB};
    DataQuery qrySysExt{acnDB};
    DataQuery qrySelCom{acnDB};
    DataQuery cdsSel{acnDB};
    DataQuery qryLocal{acnLocal};

    bool MainConnected = false;
    QString MachineIP;
    QString ConnStr;
    QString DBName;
    QString BookNo;
    bool ShowMaintenance = false;
    QString StatusText;

private:
    static QString uniqueConnectionName(const QString& base);
    void logConnectFailure() const;
    bool runLogged(DataQuery& query, const QString& statement, const QVariantList& values,
                   int mode);
};

// The one data module of the process, created by the program entry.
extern TdmPublic* dmPublic;
