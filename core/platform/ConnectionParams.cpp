/*
 * Turns a set of connection fields into one "Key=Value;..." text and back. toConnStr writes
 * Backend and Database, plus Host, Port, User and Password only for PostgreSQL, with each text
 * value percent-encoded. fromConnStr splits on ";" and decodes, so a round trip gives back the
 * same fields; an SQLite text carries no server fields, which read back as their defaults.
 */
#include "core/platform/ConnectionParams.h"

#include <QStringList>
#include <QUrl>

namespace {

QString encode(const QString& value) {
    // Reserved characters, "=" and ";" among them, come out as %XX escapes, so a value can never
    // split an item or its key. Example: "a;b" becomes "a%3Bb".
    return QString::fromLatin1(QUrl::toPercentEncoding(value, QByteArray(), "=;"));
}

QString decode(const QString& value) {
    return QUrl::fromPercentEncoding(value.toUtf8());
}

} // namespace

QString backendName(Backend backend) {
    return backend == Backend::PostgreSQL ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
}

QString ConnectionParams::toConnStr() const {
    QStringList items{QStringLiteral("Backend=") + backendName(backend),
                      QStringLiteral("Database=") + encode(database)};
    if (backend == Backend::PostgreSQL) {
        items << QStringLiteral("Host=") + encode(host)
              << QStringLiteral("Port=") + QString::number(port)
              << QStringLiteral("User=") + encode(user)
              << QStringLiteral("Password=") + encode(password);
    }
    return items.join(QLatin1Char(';'));
}

ConnectionParams ConnectionParams::fromConnStr(const QString& connStr) {
    ConnectionParams params;
    // Items lacking "=" and unknown keys are skipped, keys match in any case, a repeated key's
    // last value wins, and keys that are absent keep their defaults.
    for (const QString& item : connStr.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = item.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = item.left(eq).trimmed().toLower();
        const QString value = decode(item.mid(eq + 1));
        // Any backend text other than PostgreSQL reads as SQLite, and a port of zero or less, or
        // one that is not a number, reads as 5432.
        if (key == QLatin1String("backend"))
            params.backend = value.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0
                                 ? Backend::PostgreSQL
                                 : Backend::SQLite;
        else if (key == QLatin1String("database"))
            params.database = value;
        else if (key == QLatin1String("host"))
            params.host = value;
        else if (key == QLatin1String("port"))
            params.port = value.toInt() > 0 ? value.toInt() : 5432;
        else if (key == QLatin1String("user"))
            params.user = value;
        else if (key == QLatin1String("password"))
            params.password = value;
    }
    return params;
}

ConnectionParams ConnectionParams::withDatabase(const QString& name) const {
    // Server, credentials and backend are kept; only the database changes.
    ConnectionParams other = *this;
    other.database = name;
    return other;
}
