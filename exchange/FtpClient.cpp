/*
 * Drives FTP commands through one libcurl easy handle per FtpClient. connect() creates the handle
 * and logs in, trying TLS first and keeping in m_tls whether the server took it. Each later
 * command calls reset() to restore the login, TLS, timeout and protocol options, then sets its own
 * URL and callbacks and runs perform(); failed() turns the result into m_failure and m_error.
 * Commands need the handle connect() creates, and before it or after disconnect() they return
 * false or nullopt. Uploads travel under a temporary name that is checked by size before the
 * rename, and fetches land in a .part file that is checked by size and an optional acceptance
 * callback.
 */
#include "exchange/FtpClient.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <curl/curl.h>
#include <filesystem>

namespace {

// Casts the void* m_curl back to libcurl's handle type for each call.
CURL* handle(void* curl) {
    return static_cast<CURL*>(curl);
}

// Write callback for fetch(). Any count other than size * count makes libcurl stop the transfer
// with an error, and that includes -1 from a failed QFile write once converted to size_t.
size_t writeToFile(char* data, size_t size, size_t count, void* file) {
    auto* out = static_cast<QFile*>(file);
    return size_t(out->write(data, qint64(size * count)));
}

// Read callback for upload(). A return of 0 at end of file ends the upload, and a read error
// answers CURL_READFUNC_ABORT so libcurl aborts instead of sending a shortened file.
size_t readFromFile(char* data, size_t size, size_t count, void* file) {
    auto* in = static_cast<QFile*>(file);
    const qint64 read = in->read(data, qint64(size * count));
    return read < 0 ? CURL_READFUNC_ABORT : size_t(read);
}

// Collects a listing in memory and claims every byte, so libcurl never aborts on it.
size_t appendToBuffer(char* data, size_t size, size_t count, void* buffer) {
    static_cast<QByteArray*>(buffer)->append(data, qsizetype(size * count));
    return size * count;
}

// Default write callback installed by reset(), so any body data a command receives is dropped
// rather than written to stdout, libcurl's default sink.
size_t discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

// A name sent inside a command must not carry a line break.
bool safeName(const QString& name) {
    // Rejects the empty name and any character below 32 or equal to 127, which covers CR and LF.
    // For example, "a\r\nDELE b" is refused before it can become part of a quoted command.
    for (const QChar c : name)
        if (c.unicode() < 32 || c.unicode() == 127)
            return false;
    return !name.isEmpty();
}

// m_errorBuffer is declared with 256 chars, so the build stops against a libcurl whose error size
// differs.
static_assert(CURL_ERROR_SIZE == 256);

// Shared by every FtpClient and read by reset() on each command, so a change through
// setStallSeconds() applies from the next command on, even on an open connection.
int stallSeconds = 30;

// OpenSSL's X509_V_ERR_UNSPECIFIED: libcurl's verify result before any
// verdict. Real reasons of a chain that fails the check lie above it.
constexpr long X509VerifyUnspecified = 1;

// uploadingName() appends it and isUploadingName() tests for it, so the two agree on the same
// suffix.
const QString UploadingSuffix = QStringLiteral(".uploading");

// curl_global_init must run before any easy handle exists. The function-local static in the
// constructor runs it once, at the first FtpClient.
struct GlobalInit {
    GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

} // namespace

FtpClient::FtpClient(FtpSettings settings) : m_settings(std::move(settings)) {
    static GlobalInit once;
}

// Frees the libcurl handle, so a client leaving scope ends its connection.
FtpClient::~FtpClient() {
    disconnect();
}

QString FtpClient::uploadingName(const QString& remoteName) {
    return remoteName + UploadingSuffix;
}

bool FtpClient::isUploadingName(const QString& name) {
    return name.endsWith(UploadingSuffix);
}

QString FtpClient::urlOf(const QString& host, int port, const QString& remote) {
    QStringList segments;
    for (const QString& segment : remote.split(QLatin1Char('/')))
        segments << QString::fromLatin1(QUrl::toPercentEncoding(segment));
    const QString shownHost = host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('['))
                                  ? QLatin1Char('[') + host + QLatin1Char(']')
                                  : host;
    return QStringLiteral("ftp://") + shownHost + QLatin1Char(':') + QString::number(port) +
           QLatin1Char('/') + segments.join(QLatin1Char('/'));
}

// curl_easy_reset wipes every option an earlier command set (upload mode, NOBODY, quote lists,
// callbacks), so each command starts from the same base and adds only its own. Live connections
// and caches stay in place, so later commands can reuse the logged-in connection.
void FtpClient::reset() {
    CURL* curl = handle(m_curl);
    curl_easy_reset(curl);
    // libcurl copies string options when they are set, so these local byte arrays may end with
    // reset().
    const QByteArray user = m_settings.user.toUtf8();
    const QByteArray password = m_settings.password.toUtf8();
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    // connect() learns whether the server speaks TLS; from then on every
    // request asks for it or does without.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(m_tls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    // Peer and host-name checks are on for every request; a failure of either is sorted by
    // failed() into Untrusted or WrongName.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // When set, CURL_CA_BUNDLE names the CA file to check against. An unreadable file comes back
    // as CURLE_SSL_CACERT_BADFILE, which is Failure::CertificateFile.
    const QByteArray bundle = qgetenv("CURL_CA_BUNDLE");
    if (!bundle.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, bundle.constData());
    if (m_tls) {
        curl_easy_setopt(curl, CURLOPT_FTPPORT, static_cast<char*>(nullptr)); // passive
        curl_easy_setopt(curl, CURLOPT_FTP_USE_EPSV, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_FTPPORT, "-"); // active mode
    }
    // All timeouts follow the stall limit. With the default 30, connecting may take at most 20 s,
    // each server reply 30 s, and accepting an active-mode data connection 30000 ms. A transfer
    // moving under 1 byte/s for 30 s ends as CURLE_OPERATION_TIMEDOUT, which is Stalled.
    const long stall = stallSeconds;
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, std::min(20L, stall));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, stall);
    curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, stall * 1000);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stall);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    // Cleared before every command so that failed() appends only text libcurl wrote for this
    // command; failed() tests the buffer's first byte.
    m_errorBuffer.fill(0);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_errorBuffer.data());
}

// Clamps to at least 1 s, so setStallSeconds(0) stores 1; with 0, libcurl would treat several of
// the timeout options above as unset.
void FtpClient::setStallSeconds(int seconds) {
    stallSeconds = std::max(1, seconds);
}

// Runs the options set by reset() and the caller, and returns true only on CURLE_OK, leaving the
// outcome in m_failure and m_error.
bool FtpClient::perform() {
    return failed(curl_easy_perform(handle(m_curl)));
}

// False, with the failure sorted out, unless `code` is success.
bool FtpClient::failed(int code) {
    switch (CURLcode(code)) {
    case CURLE_OK:
        m_failure = Failure::None;
        m_error.clear();
        return true;
    // A low-speed abort, a reply timeout and a connect timeout all arrive as
    // CURLE_OPERATION_TIMEDOUT. An active-mode data connection the server never opened arrives as
    // CURLE_FTP_ACCEPT_TIMEOUT.
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        m_failure = Failure::Stalled;
        break;
    case CURLE_PEER_FAILED_VERIFICATION: {
        // The chain's check leaves OpenSSL's reason (self-signed, unknown
        // issuer, expired, ...); the host-name check, made only on a chain
        // that passed, leaves none.
        long verdict = 0;
        curl_easy_getinfo(handle(m_curl), CURLINFO_SSL_VERIFYRESULT, &verdict);
        // A verdict of 0 or 1 means the chain got no reason against it, so the name check failed:
        // WrongName. Any larger verdict is OpenSSL's reason against the chain: Untrusted.
        m_failure = verdict > X509VerifyUnspecified ? Failure::Untrusted : Failure::WrongName;
        break;
    }
    case CURLE_SSL_CACERT_BADFILE:
        m_failure = Failure::CertificateFile;
        break;
    default:
        m_failure = Failure::Other;
        break;
    }
    // libcurl's generic text for the code, followed by the error buffer's detail when libcurl
    // wrote one.
    m_error = QString::fromUtf8(curl_easy_strerror(CURLcode(code)));
    if (m_errorBuffer[0])
        m_error += QStringLiteral(": ") + QString::fromUtf8(m_errorBuffer.data());
    return false;
}

// Always starts from a new handle and drops any earlier one. Login is proven by a NOBODY request
// on the login folder's URL, which makes libcurl connect and authenticate without transferring
// data.
bool FtpClient::connect() {
    disconnect();
    // Fails before a handle exists, so later commands find no handle and return false.
    if (m_settings.host.isEmpty()) {
        m_failure = Failure::Other;
        m_error = QStringLiteral("no host");
        return false;
    }
    m_curl = curl_easy_init();
    if (!m_curl) {
        m_failure = Failure::Other;
        m_error = QStringLiteral("no libcurl handle");
        return false;
    }
    const QByteArray url = urlOf(m_settings.host, m_settings.port, QString()).toUtf8();
    // Each attempt starts from reset() because m_tls, set just before it, decides the TLS and
    // passive or active options.
    auto login = [&] {
        reset();
        curl_easy_setopt(handle(m_curl), CURLOPT_URL, url.constData());
        curl_easy_setopt(handle(m_curl), CURLOPT_NOBODY, 1L);
        return curl_easy_perform(handle(m_curl));
    };
    // TLS first; only a server that refuses it outright is spoken to in clear.
    m_tls = true;
    CURLcode code = login();
    // Only CURLE_USE_SSL_FAILED, the server refusing TLS, leads to the retry in clear. A
    // certificate failure or a timeout is returned as it is.
    if (code == CURLE_USE_SSL_FAILED) {
        m_tls = false;
        code = login();
    }
    return failed(code);
}

// A second call finds m_curl null and does nothing. Every command checks m_curl, so after this
// call they all fail at once.
void FtpClient::disconnect() {
    if (m_curl)
        curl_easy_cleanup(handle(m_curl));
    m_curl = nullptr;
}

bool FtpClient::upload(const QString& localPath, const QString& remoteName) {
    // A missing handle or a refused name returns false without touching m_failure or m_error,
    // which still describe the previous command.
    if (!m_curl || !safeName(remoteName))
        return false;
    QFile in(localPath);
    if (!in.open(QIODevice::ReadOnly)) {
        m_failure = Failure::Other;
        m_error = in.errorString();
        return false;
    }
    const QString uploading = uploadingName(remoteName);
    reset();
    const QByteArray url = urlOf(m_settings.host, m_settings.port, uploading).toUtf8();
    CURL* curl = handle(m_curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readFromFile);
    curl_easy_setopt(curl, CURLOPT_READDATA, &in);
    // The local size given here is also the one the server's count is compared against below.
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(in.size()));
    bool ok = perform();
    if (ok) {
        // A transfer the server cut or never stored can still end without an
        // error here: only the server's own count of the bytes says it arrived.
        const auto stored = remoteSize(uploading);
        // For example, a 4096-byte file of which the server holds 1024 fails with "the server
        // holds 1024 of 4096 bytes"; a server that reports no size puts "?" in place of the first
        // number.
        if (!stored || *stored != in.size()) {
            m_failure = Failure::Other;
            m_error = QStringLiteral("the server holds %1 of %2 bytes")
                          .arg(stored ? QString::number(*stored) : QStringLiteral("?"))
                          .arg(in.size());
            ok = false;
        }
    }
    if (ok && !rename(uploading, remoteName)) {
        // A server that will not rename onto an existing file: the older
        // copy goes only now that the new one is whole beside it.
        const QString refused = m_error;
        // remoteSize first confirms that a file already sits at the final name, so
        // delete-and-retry runs only when that could explain the refusal; && stops at the first
        // step that fails.
        ok = remoteSize(remoteName) && remove(remoteName) && rename(uploading, remoteName);
        // The message keeps the first rename's refusal together with the error of the step that
        // failed after it.
        if (!ok)
            m_error = refused + QStringLiteral("; ") + m_error;
    }
    if (!ok) {
        // remove() is a command of its own and would overwrite m_failure and m_error, so the cause
        // of the upload's failure is saved and put back; a failed cleanup is not reported.
        const Failure failure = m_failure;
        const QString error = m_error;
        remove(uploading);
        m_failure = failure;
        m_error = error;
    }
    return ok;
}

// A NOBODY request on a file URL makes libcurl ask for the size without fetching the file. The
// answer comes back as the download content length, and a negative value means the server gave
// none.
std::optional<qint64> FtpClient::remoteSize(const QString& remoteName) {
    if (!m_curl || !safeName(remoteName))
        return std::nullopt;
    reset();
    const QByteArray url = urlOf(m_settings.host, m_settings.port, remoteName).toUtf8();
    CURL* curl = handle(m_curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    if (!perform())
        return std::nullopt;
    curl_off_t size = -1;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size) != CURLE_OK || size < 0)
        return std::nullopt;
    return qint64(size);
}

std::optional<QStringList> FtpClient::list() {
    if (!m_curl)
        return std::nullopt;
    reset();
    QByteArray listing;
    const QByteArray url = urlOf(m_settings.host, m_settings.port, QString()).toUtf8();
    CURL* curl = handle(m_curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // DIRLISTONLY asks for bare names of the login folder, which appendToBuffer gathers into
    // listing.
    curl_easy_setopt(curl, CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendToBuffer);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &listing);
    if (!perform())
        return std::nullopt;
    QStringList names;
    // Lines may end in CRLF or LF, so trailing CRs are chopped and blank lines skipped;
    // "a.db\r\nb.db\r\n" gives ["a.db", "b.db"].
    for (QByteArray line : listing.split('\n')) {
        while (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            names << QString::fromUtf8(line);
    }
    return names;
}

bool FtpClient::fetch(const QString& remoteName, const QString& localPath,
                      const Acceptance& accept) {
    if (!m_curl || !safeName(remoteName))
        return false;
    // The size is asked before the transfer, on its own: what the transfer
    // itself announces comes from the same reply that may be cut short.
    const auto size = remoteSize(remoteName);
    if (!size) {
        // Connection-level kinds (Stalled, Untrusted, WrongName, CertificateFile) are kept so the
        // caller can name them. Only a plain failure, or none, becomes Incomplete with this
        // message.
        if (m_failure == Failure::Other || m_failure == Failure::None) {
            m_failure = Failure::Incomplete;
            m_error = QStringLiteral("服务器没有给出文件的大小");
        }
        return false;
    }
    // Data lands in localPath + ".part", truncated so that leftovers of an earlier attempt are
    // overwritten. localPath itself is touched only by the final rename.
    const QString part = localPath + QStringLiteral(".part");
    QFile out(part);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_failure = Failure::Other;
        m_error = out.errorString();
        return false;
    }
    reset();
    const QByteArray url = urlOf(m_settings.host, m_settings.port, remoteName).toUtf8();
    CURL* curl = handle(m_curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out);
    bool ok = perform();
    // Flushed before measuring so that out.size() counts every byte libcurl handed over; a flush
    // error turns a successful transfer into a failure.
    const bool flushed = out.flush();
    const qint64 written = out.size();
    out.close();
    if (!flushed && ok) {
        m_failure = Failure::Other;
        m_error = out.errorString();
        ok = false;
    }
    // A transfer that broke or ended early, unless the server went silent
    // (a connection that failed).
    if (written != *size && m_failure != Failure::Stalled) {
        // For example, if the server gave 4096 and 1024 bytes arrived, the result is Incomplete
        // with both numbers, even if libcurl reported success.
        m_failure = Failure::Incomplete;
        m_error = QStringLiteral("服务器上的文件有 %1 字节，收到 %2 字节").arg(*size).arg(written);
        ok = false;
    }
    // The acceptance check sees only a complete .part file. A non-empty answer becomes the
    // Incomplete message, so the user learns why the file was refused.
    if (ok && accept) {
        const QString refused = accept(part);
        if (!refused.isEmpty()) {
            m_failure = Failure::Incomplete;
            m_error = refused;
            ok = false;
        }
    }
    if (ok) {
        // std::filesystem::rename replaces an existing file at localPath, and this error_code
        // overload reports failure instead of throwing. QFile::encodeName gives the paths in the
        // local file-name encoding.
        std::error_code code;
        std::filesystem::rename(QFile::encodeName(part).constData(),
                                QFile::encodeName(localPath).constData(), code);
        if (code) {
            m_failure = Failure::Other;
            m_error = QString::fromStdString(code.message());
            ok = false;
        }
    }
    // Any failure removes the partial or rejected file, so only a whole, accepted file ever takes
    // localPath.
    if (!ok)
        QFile::remove(part);
    return ok;
}

// Commands sent after logging in, on a request that transfers nothing.
bool FtpClient::quote(const QStringList& commands) {
    if (!m_curl)
        return false;
    // Each command is checked as a whole by safeName, so a command holding a CR or LF stops the
    // batch before anything is sent.
    for (const QString& command : commands)
        if (!safeName(command))
            return false;
    reset();
    const QByteArray url = urlOf(m_settings.host, m_settings.port, QString()).toUtf8();
    QList<QByteArray> bytes;
    curl_slist* list = nullptr;
    // The commands go out in list order after login on a request with no transfer. libcurl stops
    // at the first one the server rejects and reports it as a failure.
    for (const QString& command : commands) {
        bytes << command.toUtf8();
        list = curl_slist_append(list, bytes.last().constData());
    }
    CURL* curl = handle(m_curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, list);
    const bool ok = perform();
    // Cleared before the list is freed, so the handle holds no pointer to freed memory.
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, nullptr);
    curl_slist_free_all(list);
    return ok;
}

bool FtpClient::remove(const QString& remoteName) {
    // Deletes a name relative to the login folder; quote() checks the full command text again.
    return safeName(remoteName) && quote({QStringLiteral("DELE ") + remoteName});
}

bool FtpClient::rename(const QString& from, const QString& to) {
    // RNFR and RNTO go in one batch on the same connection, since in FTP RNTO must directly follow
    // RNFR.
    return safeName(from) && safeName(to) &&
           quote({QStringLiteral("RNFR ") + from, QStringLiteral("RNTO ") + to});
}
