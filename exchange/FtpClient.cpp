#include "exchange/FtpClient.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <curl/curl.h>
#include <filesystem>

namespace {

CURL* handle(void* curl) {
    return static_cast<CURL*>(curl);
}

size_t writeToFile(char* data, size_t size, size_t count, void* file) {
    auto* out = static_cast<QFile*>(file);
    return size_t(out->write(data, qint64(size * count)));
}

size_t readFromFile(char* data, size_t size, size_t count, void* file) {
    auto* in = static_cast<QFile*>(file);
    const qint64 read = in->read(data, qint64(size * count));
    return read < 0 ? CURL_READFUNC_ABORT : size_t(read);
}

size_t appendToBuffer(char* data, size_t size, size_t count, void* buffer) {
    static_cast<QByteArray*>(buffer)->append(data, qsizetype(size * count));
    return size * count;
}

size_t discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

// A name sent inside a command must not carry a line break.
bool safeName(const QString& name) {
    for (const QChar c : name)
        if (c.unicode() < 32 || c.unicode() == 127)
            return false;
    return !name.isEmpty();
}

struct GlobalInit {
    GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

} // namespace

FtpClient::FtpClient(FtpSettings settings) : m_settings(std::move(settings)) {
    static GlobalInit once;
}

FtpClient::~FtpClient() {
    disconnect();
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

void FtpClient::reset() {
    CURL* curl = handle(m_curl);
    curl_easy_reset(curl);
    const QByteArray user = m_settings.user.toUtf8();
    const QByteArray password = m_settings.password.toUtf8();
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray bundle = qgetenv("CURL_CA_BUNDLE");
    if (!bundle.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, bundle.constData());
    curl_easy_setopt(curl, CURLOPT_FTPPORT, "-"); // active mode
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
}

bool FtpClient::perform() {
    const CURLcode code = curl_easy_perform(handle(m_curl));
    if (code == CURLE_OK)
        return true;
    m_error = QString::fromUtf8(curl_easy_strerror(code));
    return false;
}

bool FtpClient::connect() {
    disconnect();
    if (m_settings.host.isEmpty()) {
        m_error = QStringLiteral("no host");
        return false;
    }
    m_curl = curl_easy_init();
    if (!m_curl)
        return false;
    reset();
    const QByteArray url = urlOf(m_settings.host, m_settings.port, QString()).toUtf8();
    curl_easy_setopt(handle(m_curl), CURLOPT_URL, url.constData());
    curl_easy_setopt(handle(m_curl), CURLOPT_NOBODY, 1L);
    return perform();
}

void FtpClient::disconnect() {
    if (m_curl)
        curl_easy_cleanup(handle(m_curl));
    m_curl = nullptr;
}

bool FtpClient::upload(const QString& localPath, const QString& remoteName) {
    if (!m_curl || !safeName(remoteName))
        return false;
    QFile in(localPath);
    if (!in.open(QIODevice::ReadOnly)) {
        m_error = in.errorString();
        return false;
    }
    reset();
    const QByteArray url = urlOf(m_settings.host, m_settings.port, remoteName).toUtf8();
    CURL* curl = handle(m_curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readFromFile);
    curl_easy_setopt(curl, CURLOPT_READDATA, &in);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(in.size()));
    return perform();
}

std::optional<QStringList> FtpClient::list() {
    if (!m_curl)
        return std::nullopt;
    reset();
    QByteArray listing;
    const QByteArray url = urlOf(m_settings.host, m_settings.port, QString()).toUtf8();
    CURL* curl = handle(m_curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendToBuffer);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &listing);
    if (!perform())
        return std::nullopt;
    QStringList names;
    for (QByteArray line : listing.split('\n')) {
        while (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            names << QString::fromUtf8(line);
    }
    return names;
}

bool FtpClient::fetch(const QString& remoteName, const QString& localPath) {
    if (!m_curl || !safeName(remoteName))
        return false;
    const QString part = localPath + QStringLiteral(".part");
    QFile out(part);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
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
    curl_off_t announced = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    ok = out.flush() && ok;
    const qint64 written = out.size();
    out.close();
    if (ok && announced >= 0 && written != qint64(announced)) {
        m_error = QStringLiteral("size differs from the server's");
        ok = false;
    }
    if (ok) {
        std::error_code code;
        std::filesystem::rename(QFile::encodeName(part).constData(),
                                QFile::encodeName(localPath).constData(), code);
        ok = !code;
    }
    if (!ok)
        QFile::remove(part);
    return ok;
}

bool FtpClient::remove(const QString& remoteName) {
    if (!m_curl || !safeName(remoteName))
        return false;
    reset();
    const QByteArray url = urlOf(m_settings.host, m_settings.port, QString()).toUtf8();
    const QByteArray command = (QStringLiteral("DELE ") + remoteName).toUtf8();
    curl_slist* commands = curl_slist_append(nullptr, command.constData());
    CURL* curl = handle(m_curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, commands);
    const bool ok = perform();
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, nullptr);
    curl_slist_free_all(commands);
    return ok;
}
