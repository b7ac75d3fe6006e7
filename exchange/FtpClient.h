#pragma once

#include "exchange/FtpSettings.h"

#include <QString>
#include <QStringList>
#include <optional>

// One FTP command's connection (libcurl): port from the settings (21 by
// default), binary transfers. TLS is asked for first and used when the server
// offers it, the certificate checked against the system's store (or
// CURL_CA_BUNDLE); a server without TLS is spoken to in clear. A certificate
// that fails the check ends the command: nothing is then sent in clear. Over
// TLS the data connections are passive (extended passive first): libcurl's
// active mode over TLS leaves empty files; in clear they are active. A server
// that stops answering or sending ends the command after the stall limit.
// User and password go to libcurl only through its options, never into a
// URL, a log or a message. Remote names are percent-encoded in URLs.
class FtpClient {
public:
    explicit FtpClient(FtpSettings settings);
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // Connects and logs in; false when either fails.
    bool connect();
    // Sends a local file under the remote name (a path below the login folder),
    // replacing a file of that name; done only when the server then holds as
    // many bytes as the local file.
    bool upload(const QString& localPath, const QString& remoteName);
    // The size of a remote file as the server gives it.
    std::optional<qint64> remoteSize(const QString& remoteName);
    // The names in the login folder.
    std::optional<QStringList> list();
    // Fetches into a temporary file beside `localPath` and puts it in place
    // only when complete and of the size the server announced.
    bool fetch(const QString& remoteName, const QString& localPath);
    bool remove(const QString& remoteName);
    // Ends the connection.
    void disconnect();

    // The libcurl error of the last failure (no secrets: libcurl's own words).
    QString lastError() const { return m_error; }
    // Whether the last failure was the server going silent past the stall limit.
    bool stalled() const { return m_stalled; }
    // Whether the connection speaks TLS.
    bool tls() const { return m_tls; }

    // How long a server may stay silent (no answer, no data) before a
    // command gives up; 30 s unless a test shortens it.
    static void setStallSeconds(int seconds);

    // "ftp://host:port/" + each segment of `remote` percent-encoded.
    static QString urlOf(const QString& host, int port, const QString& remote);

private:
    bool perform();
    void reset();

    FtpSettings m_settings;
    void* m_curl = nullptr;
    QString m_error;
    bool m_stalled = false;
    bool m_tls = true;
};
