#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// A real FTP server (pyftpdlib) on a free loopback port for one test, stopped
// by its own process when the test ends. With TLS it runs a small handler
// script with a throwaway certificate made for 127.0.0.1, whose passive data
// connections take the TLS handshake as soon as they open, as libcurl
// (7.87 on) starts it, and not only after the transfer's command (pyftpdlib
// 1.5 would close such a connection as if the client had left), and that
// speaks TLS 1.2 at most: TLS 1.3 adds a session ticket after the handshake,
// which a server that falls behind sends on an upload's data connection after
// the client closed it with data still queued; the client's system answers
// with a reset that drops the queued data, and the server, taking the reset
// for the upload's end, keeps only part of the file; with TLS late, the same,
// ending each data connection's handshake half a second late, as a busy
// server may; with TLS under another name, the same with a certificate made
// for "other.example";
// cutting, one whose downloads stop half-way, as a dropped line leaves them;
// half announced, one that sends half of each file and gives that half as its
// size; truncating, one that keeps only half of each upload; cutting uploads,
// one that drops an upload's data connection part-way and keeps what came;
// not overwriting, one that refuses to rename onto an existing file;
// stalling, one that never answers a listing or a fetch.
class FtpServer {
public:
    FtpServer() = default;
    ~FtpServer() { stop(); }

    QString root() const { return m_root.path(); }
    int port() const { return m_port; }
    QString certificate() const { return m_files.filePath(QStringLiteral("cert.pem")); }

    enum class Mode {
        Plain,
        Tls,
        TlsLate,
        TlsOtherName,
        Cutting,
        CuttingSizeOnce, // cut as Cutting; SIZE answered once, not again
        HalfAnnounced,
        Truncating,
        CuttingUploads,
        NotOverwriting,
        Stalling
    };

    bool start(const QString& user, const QString& password, bool tls = false) {
        return start(user, password, tls ? Mode::Tls : Mode::Plain);
    }

    bool start(const QString& user, const QString& password, Mode mode) {
        const bool tls = mode == Mode::Tls || mode == Mode::TlsLate || mode == Mode::TlsOtherName;
        QStringList arguments;
        if (tls) {
            if (!makeCertificate(mode == Mode::TlsOtherName ? QStringLiteral("DNS:other.example")
                                                            : QStringLiteral("IP:127.0.0.1")))
                return false;
            const QString script = m_files.filePath(QStringLiteral("tls_server.py"));
            QFile out(script);
            if (!out.open(QIODevice::WriteOnly))
                return false;
            out.write("import sys\n"
                      "from OpenSSL import SSL\n"
                      "from pyftpdlib.authorizers import DummyAuthorizer\n"
                      "from pyftpdlib.handlers import TLS_FTPHandler, TLS_DTPHandler\n"
                      "from pyftpdlib.servers import FTPServer\n"
                      "root, user, password, cert, key = sys.argv[1:6]\n"
                      "class DTP(TLS_DTPHandler):\n"
                      "    def readable(self):\n"
                      "        if self._ssl_accepting:\n"
                      "            return True\n"
                      "        return super().readable()\n");
            if (mode == Mode::TlsLate)
                // The handshake's second read takes the client's last message,
                // which the client sends before it starts its transfer; while
                // it waits, the events the transfer's command asks for are
                // kept for its end.
                out.write(
                    "    reads = 0\n"
                    "    late = False\n"
                    "    def handle_read_event(self):\n"
                    "        if self._ssl_accepting:\n"
                    "            self.reads += 1\n"
                    "            if self.reads == 2:\n"
                    "                self.late = True\n"
                    "                self.ioloop.modify(self._fileno, 0)\n"
                    "                self.ioloop.call_later(0.5, self.resume)\n"
                    "                return\n"
                    "        TLS_DTPHandler.handle_read_event(self)\n"
                    "    def modify_ioloop_events(self, events, logdebug=False):\n"
                    "        if self.late:\n"
                    "            self._current_io_events = events\n"
                    "        else:\n"
                    "            TLS_DTPHandler.modify_ioloop_events(self, events, logdebug)\n"
                    "    def resume(self):\n"
                    "        self.late = False\n"
                    "        if not self._closed:\n"
                    "            self.ioloop.modify(self._fileno, self._current_io_events)\n"
                    "            TLS_DTPHandler.handle_read_event(self)\n");
            out.write("authorizer = DummyAuthorizer()\n"
                      "authorizer.add_user(user, password, root, perm='elradfmwMT')\n"
                      "handler = TLS_FTPHandler\n"
                      "handler.dtp_handler = DTP\n"
                      "handler.certfile = cert\n"
                      "handler.keyfile = key\n"
                      "handler.ssl_options = TLS_FTPHandler.ssl_options | SSL.OP_NO_TLSv1_3\n"
                      "handler.authorizer = authorizer\n");
            out.write(ServeAndSayReady);
            out.close();
            arguments << script << root() << user << password << certificate()
                      << m_files.filePath(QStringLiteral("key.pem"));
        } else {
            const QString script = m_files.filePath(QStringLiteral("server.py"));
            QFile out(script);
            if (!out.open(QIODevice::WriteOnly))
                return false;
            out.write("import logging, os, sys\n"
                      "from pyftpdlib.authorizers import DummyAuthorizer\n"
                      "from pyftpdlib.handlers import DTPHandler, FTPHandler\n"
                      "from pyftpdlib.servers import FTPServer\n"
                      "root, user, password = sys.argv[1:4]\n"
                      "class CutDTP(DTPHandler):\n"
                      "    def handle_read(self):\n"
                      "        DTPHandler.handle_read(self)\n"
                      "        if self.receive and not self._closed and "
                      "self.tot_bytes_received >= 30000:\n"
                      "            self._resp = ('426 Connection lost; transfer aborted.', "
                      "logging.warning)\n"
                      "            self.close()\n"
                      "    handle_read_event = handle_read\n"
                      "class OddHandler(FTPHandler):\n"
                      "    pass\n");
            if (mode == Mode::Cutting || mode == Mode::CuttingSizeOnce ||
                mode == Mode::HalfAnnounced)
                out.write("    def ftp_RETR(self, file):\n"
                          "        with open(file, 'rb') as f:\n"
                          "            data = f.read()\n"
                          "        self.push_dtp_data(data[:len(data) // 2], isproducer=False, "
                          "cmd='RETR')\n"
                          "        return file\n");
            if (mode == Mode::HalfAnnounced)
                out.write("    def ftp_SIZE(self, path):\n"
                          "        self.respond('213 %d' % (os.path.getsize(path) // 2))\n");
            else if (mode == Mode::CuttingSizeOnce)
                out.write("    sized = False\n"
                          "    def ftp_SIZE(self, path):\n"
                          "        if self.sized:\n"
                          "            self.respond('502 SIZE not implemented here.')\n"
                          "            return\n"
                          "        self.sized = True\n"
                          "        return FTPHandler.ftp_SIZE(self, path)\n");
            else if (mode == Mode::Truncating)
                out.write("    def on_file_received(self, file):\n"
                          "        os.truncate(file, os.path.getsize(file) // 2)\n");
            else if (mode == Mode::CuttingUploads)
                out.write("    dtp_handler = CutDTP\n");
            else if (mode == Mode::NotOverwriting)
                out.write("    def ftp_RNTO(self, path):\n"
                          "        if os.path.exists(path):\n"
                          "            self.respond('553 File exists.')\n"
                          "            return\n"
                          "        return FTPHandler.ftp_RNTO(self, path)\n");
            else if (mode == Mode::Stalling)
                out.write("    def ftp_NLST(self, path):\n"
                          "        pass\n"
                          "    def ftp_RETR(self, file):\n"
                          "        pass\n");
            out.write("authorizer = DummyAuthorizer()\n"
                      "authorizer.add_user(user, password, root, perm='elradfmwMT')\n"
                      "handler = OddHandler\n"
                      "handler.authorizer = authorizer\n");
            out.write(ServeAndSayReady);
            out.close();
            arguments << script << root() << user << password;
        }
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
        if (!m_process.waitForStarted(ReadyLimitMs))
            return false;
        // The server listens before it says so; a loaded machine may take
        // long to start Python, so the limit is generous and only a server
        // that died or never spoke fails.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < ReadyLimitMs) {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine();
                if (line.startsWith(ReadyLine)) {
                    m_port = line.mid(int(qstrlen(ReadyLine))).trimmed().toInt();
                    return m_port > 0;
                }
                m_said += line;
            }
            if (m_process.state() != QProcess::Running)
                return false;
            m_process.waitForReadyRead(int(qMax<qint64>(1, ReadyLimitMs - waited.elapsed())));
        }
        return false;
    }

    void stop() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    // What the server wrote to its log so far (and before it was ready).
    QString output() {
        m_said += m_process.readAll();
        return QString::fromUtf8(m_said);
    }

private:
    // Every script ends the same way: it listens on a port of the system's
    // choosing and names it on a line of its own, which start() waits for.
    static constexpr const char* ReadyLine = "ready on port ";
    static constexpr const char* ServeAndSayReady =
        "server = FTPServer(('127.0.0.1', 0), handler)\n"
        "print('ready on port %d' % server.socket.getsockname()[1], flush=True)\n"
        "server.serve_forever()\n";
    static constexpr int ReadyLimitMs = 60000;

    // A throwaway certificate for the subject's alternative name (IP:... or DNS:...).
    bool makeCertificate(const QString& name) {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), m_files.filePath(QStringLiteral("key.pem")),
                       QStringLiteral("-out"), certificate(), QStringLiteral("-days"),
                       QStringLiteral("1"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=") + name.mid(name.indexOf(QLatin1Char(':')) + 1),
                       QStringLiteral("-addext"), QStringLiteral("subjectAltName=") + name});
        return openssl.waitForFinished(ReadyLimitMs) && openssl.exitCode() == 0;
    }

    QTemporaryDir m_root;
    QTemporaryDir m_files;
    QProcess m_process;
    QByteArray m_said;
    int m_port = 0;
};
