#pragma once

#include <QString>

// The two database backends an account set can live on.
enum class Backend { SQLite, PostgreSQL };

QString backendName(Backend backend);

// Everything needed to open one account set's database. Its text form is the
// connection string the data module keeps (`ConnStr`): "Key=Value;..." with
// reserved characters percent-encoded. The text holds the password, so it is
// kept in memory only and never logged.
struct ConnectionParams {
    Backend backend = Backend::SQLite;
    QString database; // SQLite: file path; PostgreSQL: database name
    QString host;
    int port = 5432;
    QString user;
    QString password;

    QString toConnStr() const;
    static ConnectionParams fromConnStr(const QString& connStr);
    // The same server, another database (PostgreSQL's maintenance database).
    ConnectionParams withDatabase(const QString& name) const;
    bool operator==(const ConnectionParams&) const = default;
};
