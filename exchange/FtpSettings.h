#pragma once

#include <QString>
#include <optional>

// ftp.ini, beside Config.ini: its first line holds Host (a name or address,
// ":port" allowed), UserName, Password (sealed with the machine key, or in
// clear when written by hand), Loadpath and Upname, items as in Config.ini.
struct FtpSettings {
    QString host;
    int port = 21;
    QString user;
    QString password;
    // A sealed password this machine cannot open (a file copied from
    // another): nothing may be sent in its place.
    bool passwordUnreadable = false;
    QString loadPath;
    QString upName;
};

namespace FtpSettingsFile {

QString path();
// Nothing when the file is missing or its first line is empty. The file is
// read as UTF-8, or as GBK when it is not valid UTF-8.
std::optional<FtpSettings> read(const QString& path = FtpSettingsFile::path());
// The line as items; the password is opened when sealed.
std::optional<FtpSettings> parseLine(const QString& line);

} // namespace FtpSettingsFile
