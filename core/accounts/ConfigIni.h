#pragma once

#include "core/platform/ConnectionParams.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One account set, as one line of Config.ini holds it. The password is in
// clear here; the file holds it sealed.
struct RecBook {
    QString BookNo;
    QString Company;
    QString StartDate; // "yyyy-mm-dd"
    QString SvrName;   // PostgreSQL: host or host:port; SQLite: empty
    QString SvrDB;     // PostgreSQL: database name; SQLite: file name in the data folder's Data/
    QString SvrUser;
    QString SvrPass;
    QString SvrType; // "SQLite", "PostgreSQL" or empty (then told by SvrName)

    Backend backend() const;
    // The connection of the set's database (empty database when SvrDB is empty).
    ConnectionParams connection() const;
    // The same server without a database: PostgreSQL's maintenance database.
    ConnectionParams serverConnection() const;
};

// Config.ini: one account set per line, items separated by "," (a blank or a
// control character also ends an item; an item starting with a double quote
// runs to the closing quote, a doubled quote standing for one), each item
// Name=Value split at the first "=", names matched without regard to case.
namespace ConfigIni {

QString path();
// The program's own settings (what a registry key held), beside Config.ini.
QString settingsPath();

QStringList splitItems(const QString& line);
// The value of the first item with that name; empty when there is none.
QString itemValue(const QStringList& items, const QString& name);
// A line as a record; a sealed password is opened (empty when it cannot be).
RecBook parseLine(const QString& line);
// The line the program writes for a set, password sealed; nothing when the
// machine key cannot be had. Items holding blanks, "," or quotes are quoted so
// that they read back whole.
std::optional<QString> formatLine(const RecBook& book);

// The file of a SQLite set: Data/<SvrDB> in the data folder, ".db" added to a
// name without an extension.
QString sqliteFile(const QString& svrDB);
QString sqliteFolder();

// Splits "host:port" / "[v6]:port"; the port is 5432 when not given.
void splitServer(const QString& server, QString* host, int* port);

} // namespace ConfigIni

// The lines of Config.ini as loaded: the records keep the lines' positions
// (a blank line gives a record of empty fields), and writing back keeps every
// other line as it was.
class AccountSetFile {
public:
    explicit AccountSetFile(QString path = ConfigIni::path());

    // A missing file is an empty list.
    bool load();
    bool save() const;

    const QList<RecBook>& books() const { return m_books; }
    const QStringList& lines() const { return m_lines; }
    bool hasBookNo(const QString& bookNo) const;

    void removeLine(int index);
    // Appends the set's line; false when its password cannot be sealed.
    bool append(const RecBook& book);

private:
    QString m_path;
    QStringList m_lines;
    QList<RecBook> m_books;
};
