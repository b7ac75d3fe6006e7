/*
 * Reads the first line of ftp.ini in the application folder into an FtpSettings. read turns the
 * raw bytes into text, and parseLine turns that text into fields. parseLine splits the line into
 * items through ConfigIni, takes an optional trailing port off the host, and opens the password
 * through SecretBox. A password it cannot open is flagged rather than kept.
 */
#include "exchange/FtpSettings.h"

#include "core/accounts/ConfigIni.h"
#include "core/accounts/SecretBox.h"
#include "core/platform/AppFolder.h"

#include <QFile>
#include <QStringDecoder>

namespace FtpSettingsFile {

QString path() {
    return AppFolder() + QStringLiteral("ftp.ini");
}

std::optional<FtpSettings> parseLine(const QString& line) {
    if (line.trimmed().isEmpty())
        return std::nullopt;
    const QStringList items = ConfigIni::splitItems(line);
    FtpSettings settings;
    const QString host = ConfigIni::itemValue(items, QStringLiteral("Host")).trimmed();
    // Only a colon after the first character can start a port: "files.local:2121" gives host
    // "files.local" and port 2121, while ":2121" or "files.local:70000" stay whole as the host and
    // keep port 21.
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    bool portOk = false;
    const int port = colon > 0 ? host.mid(colon + 1).toInt(&portOk) : 0;
    if (portOk && port > 0 && port < 65536) {
        settings.host = host.left(colon);
        settings.port = port;
    } else {
        settings.host = host;
    }
    settings.user = ConfigIni::itemValue(items, QStringLiteral("UserName"));
    const auto password =
        SecretBox::reveal(ConfigIni::itemValue(items, QStringLiteral("Password")));
    settings.password = password.value_or(QString());
    settings.passwordUnreadable = !password;
    settings.loadPath = ConfigIni::itemValue(items, QStringLiteral("Loadpath"));
    settings.upName = ConfigIni::itemValue(items, QStringLiteral("Upname"));
    return settings;
}

std::optional<FtpSettings> read(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray first = in.readLine();
    // Strips both characters of a CRLF ending as well as a lone LF or CR.
    while (first.endsWith('\n') || first.endsWith('\r'))
        first.chop(1);
    if (first.startsWith("\xEF\xBB\xBF"))
        first.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString line = utf8.decode(first);
    // Bytes that are not valid UTF-8 are read as GBK, or as Latin-1 when this Qt build has no GBK
    // codec.
    if (utf8.hasError()) {
        QStringDecoder gbk("GBK");
        line = gbk.isValid() ? gbk.decode(first) : QString::fromLatin1(first);
    }
    return parseLine(line);
}

} // namespace FtpSettingsFile
