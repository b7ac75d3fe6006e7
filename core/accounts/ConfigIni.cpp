/*
 * Reads and writes Config.ini, one account set per line. splitItems cuts a line into items,
 * itemValue picks a named value, and parseLine turns the items into a RecBook with its password
 * unsealed. formatLine goes the other way, sealing the password and quoting items. AccountSetFile
 * holds the file's lines and their records side by side, index for index, so removeLine and append
 * change both and save writes back exactly the lines it holds. RecBook's methods turn a record
 * into connection parameters, telling the backend from SvrType or SvrName.
 */
#include "core/accounts/ConfigIni.h"

#include "core/accounts/SecretBox.h"
#include "core/platform/AppFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// Any character up to and including the space ends an item, so blanks, tabs and control characters
// all separate items.
bool endsItem(QChar c) {
    return c.unicode() <= ' ';
}

QString quoteItem(const QString& item) {
    // Quoting is needed when the item would otherwise split or read as quoted: a leading quote, a
    // comma, a blank or a control character. E.g. Company=A B becomes "Company=A B", and any quote
    // inside is doubled.
    bool needs = item.startsWith(QLatin1Char('"'));
    for (QChar c : item)
        needs = needs || endsItem(c) || c == QLatin1Char(',');
    if (!needs)
        return item;
    QString quoted = item;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The file is UTF-8 as we write it; an older one in the Chinese code page still reads.
QString decodeFile(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // GBK is tried only after UTF-8 reports an error. When that codec is not available the bytes
    // are read as UTF-8 anyway, with invalid sequences replaced.
    QStringDecoder gbk("GBK");
    if (gbk.isValid())
        return gbk(bytes);
    return QString::fromUtf8(bytes);
}

} // namespace

Backend RecBook::backend() const {
    if (SvrType.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
        return Backend::SQLite;
    if (SvrType.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0)
        return Backend::PostgreSQL;
    // With no recognised SvrType, a server name means PostgreSQL and none means SQLite.
    return SvrName.isEmpty() ? Backend::SQLite : Backend::PostgreSQL;
}

ConnectionParams RecBook::serverConnection() const {
    ConnectionParams params;
    params.backend = backend();
    if (params.backend == Backend::PostgreSQL) {
        ConfigIni::splitServer(SvrName, &params.host, &params.port);
        params.user = SvrUser;
        params.password = SvrPass;
        // The maintenance database lets the server be reached without the set's own database.
        params.database = QStringLiteral("postgres");
    }
    return params;
}

ConnectionParams RecBook::connection() const {
    ConnectionParams params = serverConnection();
    // An empty SvrDB stays empty; sqliteFile would otherwise turn it into Data/.db.
    if (params.backend == Backend::SQLite)
        params.database = SvrDB.isEmpty() ? QString() : ConfigIni::sqliteFile(SvrDB);
    else
        params.database = SvrDB;
    return params;
}

namespace ConfigIni {

QString path() {
    return AppFolder() + QStringLiteral("Config.ini");
}

QString settingsPath() {
    return AppFolder() + QStringLiteral("Settings.ini");
}

QString sqliteFolder() {
    return AppFolder() + QStringLiteral("Data/");
}

QString sqliteFile(const QString& svrDB) {
    // QFileInfo's suffix is what follows the last dot, so shop becomes shop.db and shop.sqlite
    // stays as it is.
    const QString name =
        QFileInfo(svrDB).suffix().isEmpty() ? svrDB + QStringLiteral(".db") : svrDB;
    return sqliteFolder() + name;
}

void splitServer(const QString& server, QString* host, int* port) {
    QString h = server.trimmed();
    int p = 5432;
    const int colon = h.lastIndexOf(QLatin1Char(':'));
    const bool bracketed = h.startsWith(QLatin1Char('['));
    // A port is taken only from the last colon, and only when it follows a closing bracket or is
    // the sole colon. A bare IPv6 address such as ::1 therefore keeps all its colons and port
    // 5432. E.g. [::1]:6000 gives ::1 and 6000, and db:5433 gives db and 5433. A port that is not
    // a positive number leaves the whole text as the host.
    if (colon > 0 &&
        (bracketed ? h.at(colon - 1) == QLatin1Char(']') : h.count(QLatin1Char(':')) == 1)) {
        bool ok = false;
        const int value = h.mid(colon + 1).toInt(&ok);
        if (ok && value > 0) {
            p = value;
            h = h.left(colon);
        }
    }
    if (bracketed && h.endsWith(QLatin1Char(']')))
        h = h.mid(1, h.size() - 2);
    *host = h;
    *port = p;
}

QStringList splitItems(const QString& line) {
    QStringList items;
    const qsizetype n = line.size();
    qsizetype i = 0;
    // Leading blanks are skipped. A blank or a comma then ends each unquoted item, and a doubled
    // quote inside quotes stands for one. E.g. a,,b gives a, an empty item and b.
    while (i < n && endsItem(line.at(i)))
        ++i;
    while (i < n) {
        QString item;
        if (line.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (line.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && line.at(i + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += line.at(i++);
            }
        } else {
            while (i < n && line.at(i) != QLatin1Char(',') && !endsItem(line.at(i)))
                item += line.at(i++);
        }
        items << item;
        while (i < n && endsItem(line.at(i)))
            ++i;
        if (i < n && line.at(i) == QLatin1Char(',')) {
            // A comma at the very end still separates, so it yields a final empty item.
            if (i + 1 == n)
                items << QString();
            ++i;
            while (i < n && endsItem(line.at(i)))
                ++i;
        }
    }
    return items;
}

QString itemValue(const QStringList& items, const QString& name) {
    for (const QString& item : items) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        // Only the text before the first = is the name, so a value may itself contain =; an item
        // without = is passed over.
        if (eq >= 0 && item.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return item.mid(eq + 1);
    }
    return {};
}

RecBook parseLine(const QString& line) {
    const QStringList items = splitItems(line);
    RecBook book;
    book.BookNo = itemValue(items, QStringLiteral("BookNo"));
    book.Company = itemValue(items, QStringLiteral("Company"));
    book.StartDate = itemValue(items, QStringLiteral("StartDate"));
    book.SvrName = itemValue(items, QStringLiteral("SvrName"));
    book.SvrDB = itemValue(items, QStringLiteral("SvrDB"));
    book.SvrUser = itemValue(items, QStringLiteral("SvrUser"));
    book.SvrPass =
        SecretBox::reveal(itemValue(items, QStringLiteral("SvrPass"))).value_or(QString());
    book.SvrType = itemValue(items, QStringLiteral("SvrType"));
    return book;
}

std::optional<QString> formatLine(const RecBook& book) {
    const auto sealed = SecretBox::seal(book.SvrPass);
    if (!sealed)
        return std::nullopt;
    const QStringList items{QStringLiteral("BookNo=") + book.BookNo,
                            QStringLiteral("Company=") + book.Company,
                            QStringLiteral("StartDate=") + book.StartDate,
                            QStringLiteral("svrName=") + book.SvrName,
                            QStringLiteral("svrDB=") + book.SvrDB,
                            QStringLiteral("svrUser=") + book.SvrUser,
                            QStringLiteral("svrPass=") + *sealed,
                            QStringLiteral("SvrType=") + backendName(book.backend())};
    QStringList quoted;
    for (const QString& item : items)
        quoted << quoteItem(item);
    return quoted.join(QLatin1Char(','));
}

} // namespace ConfigIni

AccountSetFile::AccountSetFile(QString path) : m_path(std::move(path)) {}

bool AccountSetFile::load() {
    m_lines.clear();
    m_books.clear();
    QFile file(m_path);
    // Both lists are cleared first, so a file that cannot be opened leaves them empty.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString text = decodeFile(file.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_lines = text.split(QLatin1Char('\n'));
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast(); // the line break that ends the last line
    for (QString& line : m_lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Every line, blank ones included, gets a record, so m_books[i] is always the record of
        // m_lines[i].
        m_books << ConfigIni::parseLine(line);
    }
    return true;
}

bool AccountSetFile::save() const {
    // A read-only file (as an older version may leave it) is made writable first.
    if (QFile::exists(m_path) && !QFileInfo(m_path).isWritable())
        QFile::setPermissions(m_path, QFile::permissions(m_path) | QFileDevice::WriteOwner);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file as it was.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The file names servers, accounts and sealed passwords: its owner's only.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    QByteArray bytes;
    for (const QString& line : m_lines)
        bytes += line.toUtf8() + "\r\n";
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

bool AccountSetFile::hasBookNo(const QString& bookNo) const {
    for (const RecBook& book : m_books) {
        if (book.BookNo == bookNo)
            return true;
    }
    return false;
}

void AccountSetFile::removeLine(int index) {
    if (index < 0 || index >= m_lines.size())
        return;
    // Both lists lose the entry so they stay aligned; an index out of range is ignored.
    m_lines.removeAt(index);
    m_books.removeAt(index);
}

bool AccountSetFile::append(const RecBook& book) {
    const auto line = ConfigIni::formatLine(book);
    if (!line)
        return false;
    m_lines << *line;
    // The record is parsed back from the written line, so it matches what load would give for it.
    m_books << ConfigIni::parseLine(*line);
    return true;
}
