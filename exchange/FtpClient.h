#pragma once

#include "exchange/FtpSettings.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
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
    // Sends a local file to the remote name (a path below the login folder),
    // replacing a file of that name. It goes to a temporary name first and
    // takes the final one only when the server holds as many bytes as the
    // local file, so a transfer that breaks never leaves part of a file under
    // the name the other branch fetches; the temporary file is then removed
    // where the server lets it.
    bool upload(const QString& localPath, const QString& remoteName);
    // The size of a remote file as the server gives it.
    std::optional<qint64> remoteSize(const QString& remoteName);
    // The names in the login folder.
    std::optional<QStringList> list();
    // What a fetched file must be besides complete: empty when it is
    // acceptable, else why not (shown to the user).
    using Acceptance = std::function<QString(const QString& path)>;
    // Asks the server for the file's size, fetches it into a temporary file
    // beside `localPath` and puts it in place only when as many bytes arrived
    // and `accept` (when given) takes the temporary file; otherwise the
    // temporary file is removed and failure() says Incomplete.
    bool fetch(const QString& remoteName, const QString& localPath, const Acceptance& accept = {});
    bool remove(const QString& remoteName);
    bool rename(const QString& from, const QString& to);
    // Ends the connection.
    void disconnect();

    // Why the last command failed, as far as the user can act on it.
    enum class Failure {
        None,
        Other,
        Stalled,         // the server went silent past the stall limit
        Untrusted,       // its certificate is not signed by one this machine trusts
        WrongName,       // its certificate is trusted but names another host
        CertificateFile, // the certificate file named by CURL_CA_BUNDLE cannot be read
        Incomplete,      // a fetched file did not arrive whole
    };
    Failure failure() const { return m_failure; }
    // The libcurl error of the last failure (no secrets: libcurl's own
    // words), or for an Incomplete fetch what was wrong with the file.
    QString lastError() const { return m_error; }
    bool stalled() const { return m_failure == Failure::Stalled; }
    // Whether the connection speaks TLS.
    bool tls() const { return m_tls; }

    // How long a server may stay silent (no answer, no data) before a
    // command gives up; 30 s unless a test shortens it.
    static void setStallSeconds(int seconds);

    // The name an upload travels under until the server holds it whole;
    // listings offer no such name.
    static QString uploadingName(const QString& remoteName);
    static bool isUploadingName(const QString& name);

    // "ftp://host:port/" + each segment of `remote` percent-encoded.
    static QString urlOf(const QString& host, int port, const QString& remote);

private:
    bool perform();
    bool failed(int code);
    void reset();
    bool quote(const QStringList& commands);

    FtpSettings m_settings;
    void* m_curl = nullptr;
    QString m_error;
    Failure m_failure = Failure::None;
    std::array<char, 256> m_errorBuffer{}; // libcurl's CURL_ERROR_SIZE
    bool m_tls = true;
};
