/*
 * Implements the data module: the first TdmPublic built becomes the global dmPublic, and start-up
 * reads the machine address, asks the chooser for an account set and opens the main connection
 * acnDB from its connection string. Statements reach acnDB through named runners; ExecSql,
 * ExecSql2, ExecSql3, ExecSystem and ExecSysExt append each failed statement to the error log,
 * while ExecQuery, ExecTransferQuery, ExecLocal and OpenSel only return the outcome. acnLocal is a
 * side connection for exchange files and the PostgreSQL maintenance database, and start-up leaves
 * it closed.
 */
#include "core/platform/PublicDBUnit.h"

#include "core/platform/AppFolder.h"
#include "core/platform/PreparedStatements.h"
#include "core/platform/Session.h"
#include "core/platform/SqlDialect.h"
#include "core/platform/SystemInfo.h"

#include <QDateTime>

// Set by the first TdmPublic constructed and cleared only by that one's destructor; later
// instances leave it pointing at the first.
TdmPublic* dmPublic = nullptr;

TdmPublic::TdmPublic(QObject* parent) : QObject(parent) {
    // Only an instance built while no module is registered claims the global pointer, so a second
    // module does not displace the first.
    if (!dmPublic)
        dmPublic = this;
}

TdmPublic::~TdmPublic() {
    // CloseMain acts only when acnDB is open, so destroying a module that never connected does
    // nothing to the database.
    CloseMain();
    if (dmPublic == this)
        dmPublic = nullptr;
}

// MainConnected stays false with no chooser, when the chooser returns no set, or when the
// connection fails; only the last case writes a line to the error log.
void TdmPublic::DataModuleCreate(const BookChooser& chooser) {
    TNetwork network;
    network.ReadHostInfo();
    MachineIP = network.LocalIP();
    MainConnected = false;
    if (chooser) {
        if (const auto choice = chooser()) {
            ConnStr = choice->connStr;
            DBName = choice->dbName;
            BookNo = choice->bookNo;
            MainConnected = OpenMainDatabase(ConnStr);
            if (!MainConnected)
                logConnectFailure();
        }
    }
    // Start-up ends with acnLocal closed, whatever path was taken above.
    if (acnLocal.isOpen())
        acnLocal.close();
}

QString TdmPublic::uniqueConnectionName(const QString& base) {
    // One counter for every base name, never reset: the first module gets acnDB_1 and acnLocal_2,
    // a second acnDB_3 and acnLocal_4, so Qt connection names stay distinct within the process.
    static int created = 0;
    return base + QLatin1Char('_') + QString::number(++created);
}

QString TdmPublic::errorLogPath() {
    return AppFolder() + QStringLiteral("Bak.Txt");
}

void TdmPublic::logConnectFailure() const {
    // The user sees only "数据库连接失败！"; the log says where and why, and
    // never the password, should a driver ever quote it back.
    const ConnectionParams params = ConnectionParams::fromConnStr(ConnStr);
    // SQLite is named by its file alone; PostgreSQL becomes host:port/database, e.g.
    // db1:5432/books.
    QString where = params.database;
    if (params.backend == Backend::PostgreSQL)
        where = params.host + QLatin1Char(':') + QString::number(params.port) + QLatin1Char('/') +
                params.database;
    QString why = acnDB.lastErrorText();
    // An empty password is skipped: there is nothing to mask.
    if (!params.password.isEmpty())
        why.replace(params.password, QStringLiteral("****"));
    AppendLine(errorLogPath(), QStringLiteral("F: 连接数据库 ") + backendName(params.backend) +
                                   QLatin1Char(' ') + where + QStringLiteral(": ") + why);
}

bool TdmPublic::runLogged(DataQuery& query, const QString& statement, const QVariantList& values,
                          int mode) {
    if (query.run(statement, values, mode))
        return true;
    // Only the statement text is logged; bound values are not written.
    AppendLine(errorLogPath(), QStringLiteral("F: ") + statement);
    return false;
}

bool TdmPublic::ExecSql(const QString& statement, const QVariantList& values, int mode) {
    return runLogged(qryCom1, statement, values, mode);
}

bool TdmPublic::ExecSql2(const QString& statement, const QVariantList& values, int mode) {
    return runLogged(qryCom2, statement, values, mode);
}

bool TdmPublic::ExecSql3(const QString& statement, const QVariantList& values, int mode) {
    return runLogged(qryCom3, statement, values, mode);
}

bool TdmPublic::ExecSystem(const QString& statement, const QVariantList& values, int mode) {
    return runLogged(qrySystem, statement, values, mode);
}

bool TdmPublic::ExecSysExt(const QString& statement, const QVariantList& values, int mode) {
    return runLogged(qrySysExt, statement, values, mode);
}

// Unlike the member runners, these two take the caller's own query and log nothing on failure.
bool TdmPublic::ExecQuery(DataQuery& query, const QString& statement, const QVariantList& values,
                          int mode) {
    return query.run(statement, values, mode);
}

bool TdmPublic::ExecTransferQuery(DataQuery& query, const QString& statement,
                                  const QVariantList& values, int mode) {
    return query.run(statement, values, mode);
}

bool TdmPublic::ExecLocal(const QString& statement, const QVariantList& values, int mode) {
    return qryLocal.run(statement, values, mode);
}

bool TdmPublic::OpenSel(const QString& statement, const QVariantList& values) {
    return qrySelCom.run(statement, values, 1);
}

bool TdmPublic::ConnectMain(const QString& connStr) {
    return acnDB.open(ConnectionParams::fromConnStr(connStr));
}

bool TdmPublic::ConnectLocal(const QString& connStr) {
    return acnLocal.open(ConnectionParams::fromConnStr(connStr));
}

// Only backend and file path are set; every other field keeps its ConnectionParams default.
bool TdmPublic::ConnectAccessFile(const QString& path) {
    ConnectionParams params;
    params.backend = Backend::SQLite;
    params.database = path;
    return acnLocal.open(params);
}

// Reuses the main connection string with just the database swapped for postgres, then probes it
// with SELECT 1; a failed probe returns false without closing acnLocal.
bool TdmPublic::OpenMaster() {
    const ConnectionParams params = ConnectionParams::fromConnStr(ConnStr);
    if (params.backend == Backend::SQLite)
        return true;
    if (!acnLocal.open(params.withDatabase(QStringLiteral("postgres"))))
        return false;
    return ExecLocal(QStringLiteral("SELECT 1"), {}, 1);
}

void TdmPublic::CloseMain() {
    if (acnDB.isOpen())
        acnDB.close();
}

void TdmPublic::LogOperation(const QString& operType, const QString& winFlag,
                             const QString& remark) {
    const QString statement = QStringLiteral(
        "INSERT INTO TabOperRecord (ManID, OperDate, IpAddress, OperType, WinFlag, Remark) "
        "VALUES (?, ?, ?, ?, ?, ?)");
    // The time goes in as text in SqlDialect's stored date-time layout.
    const QVariantList values{CurAcct,   SqlDialect::dateTimeText(QDateTime::currentDateTime()),
                              MachineIP, operType,
                              winFlag,   remark};
    // The log is a by-product: its failure must not undo the document being
    // saved, so it runs under a savepoint, unless it cannot fail: every value
    // fits its column, and the same row was written here since the schema
    // last changed (the table is there and takes it).
    const bool fits = CurAcct.size() <= 50 && MachineIP.size() <= 50 && operType.size() <= 50 &&
                      winFlag.size() <= 50 && remark.size() <= 255;
    // Fast path: no savepoint is taken, so a failure here would reach the surrounding transaction;
    // the checks above are what keep it from failing.
    if (fits && acnDB.isOpen() && acnDB.prepared().ranFresh(statement)) {
        ExecSysExt(statement, values);
        return;
    }
    // The scope lives until the method returns, wrapping the insert below.
    SavepointScope keepDocument(acnDB);
    ExecSysExt(statement, values);
}
