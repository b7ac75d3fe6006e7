#include "core/accounts/SecretBox.h"
#include "core/platform/AppFolder.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "exchange/ExchangeFiles.h"
#include "exchange/FtpClient.h"
#include "exchange/FtpCommands.h"
#include "exchange/FtpList.h"
#include "exchange/FtpServer.h"
#include "exchange/FtpSettings.h"
#include "support/DialogScript.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"
#include "support/TestRows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QListWidget>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtTest>
#include <memory>

namespace {

using TestRows::S;

const QString User = S("branch");
const QString Password = S("p@ss, word");

bool writeIni(const QString& line) {
    QFile file(FtpSettingsFile::path());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(line.toUtf8() + "\r\n") > 0;
}

QString iniFor(int port, const QString& password, const QString& loadPath = QString()) {
    return S("Host=127.0.0.1:") + QString::number(port) + S(",UserName=") + User +
           S(",\"Password=") + password + S("\",\"Loadpath=") + loadPath + S("\",Upname=x");
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Picks the named files in the FTP list (all when `names` is empty) and presses OK.
std::function<int(QDialog&)> pick(const QStringList& names, QStringList* offered) {
    return [names, offered](QDialog& dialog) {
        auto* list = qobject_cast<TfrmFtpList*>(&dialog);
        if (!list)
            return int(QDialog::Rejected);
        for (int i = 0; i < list->chkList()->count(); ++i) {
            QListWidgetItem* item = list->chkList()->item(i);
            if (offered)
                *offered << item->text();
            if (names.isEmpty() || names.contains(item->text()))
                item->setCheckState(Qt::Checked);
        }
        return int(QDialog::Accepted);
    };
}

} // namespace

class TestFtpTransfer : public QObject {
    Q_OBJECT

    std::unique_ptr<RecordingPrompt> prompt;

    QString upload(const QString& path) {
        QString offered;
        ModalRunner::setInterceptor(chooseFileAs(path, &offered));
        FtpCommands::Upload(nullptr);
        ModalRunner::setInterceptor({});
        return prompt->lastText();
    }
    QString download(const QStringList& names, QStringList* offered = nullptr) {
        ModalRunner::setInterceptor(pick(names, offered));
        FtpCommands::Download(nullptr);
        ModalRunner::setInterceptor({});
        return prompt->lastText();
    }

private slots:
    void init() {
        prompt = std::make_unique<RecordingPrompt>();
        QFile::remove(FtpSettingsFile::path());
        QDir(ExchangeFiles::downloadFolder()).removeRecursively();
        QDir(ExchangeFiles::uploadFolder()).removeRecursively();
    }
    void cleanup() {
        prompt.reset();
        ModalRunner::setInterceptor({});
        qunsetenv("CURL_CA_BUNDLE");
        FtpClient::setStallSeconds(30);
    }

    void settingsLine_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("loadPath");
        QTest::newRow("plain") << S("Host=ftp.example.cn,UserName=u1,Password=pw,Loadpath=up/")
                               << S("ftp.example.cn") << 21 << S("u1") << S("pw") << S("up/");
        QTest::newRow("port and quotes")
            << S("host=10.0.0.5:2121, \"username=分店 一\", \"PASSWORD=a,\"\"b\"") << S("10.0.0.5")
            << 2121 << S("分店 一") << S("a,\"b") << QString();
        QTest::newRow("missing names read empty")
            << S("Host=h") << S("h") << 21 << QString() << QString() << QString();
        QTest::newRow("bad port stays in host")
            << S("Host=h:99999") << S("h:99999") << 21 << QString() << QString() << QString();
    }
    void settingsLine() {
        QFETCH(QString, line);
        const auto settings = FtpSettingsFile::parseLine(line);
        QVERIFY(settings);
        QTEST(settings->host, "host");
        QTEST(settings->port, "port");
        QTEST(settings->user, "user");
        QTEST(settings->password, "password");
        QTEST(settings->loadPath, "loadPath");
    }

    void settingsFile() {
        QVERIFY(!FtpSettingsFile::read());
        QVERIFY(writeFile(FtpSettingsFile::path(), "\r\nHost=h\r\n"));
        QVERIFY(!FtpSettingsFile::read()); // only the first line counts
        // A sealed password is opened; a GBK file is read as GBK.
        const auto sealed = SecretBox::seal(S("秘密"));
        QVERIFY(sealed);
        QStringEncoder gbk("GBK");
        QVERIFY(gbk.isValid());
        QVERIFY(writeFile(FtpSettingsFile::path(),
                          gbk.encode(S("Host=h,UserName=总店,Password=") + *sealed)));
        const auto settings = FtpSettingsFile::read();
        QVERIFY(settings);
        QCOMPARE(settings->user, S("总店"));
        QCOMPARE(settings->password, S("秘密"));
    }

    void missingSettingsStopBeforeConnecting() {
        FtpCommands::Upload(nullptr);
        QCOMPARE(prompt->lastText(), S("没有找到FTP设置文件ftp.ini！"));
        FtpCommands::Download(nullptr);
        QCOMPARE(prompt->texts().size(), 2);
    }

    void onlyBaseNamesAreOffered_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("offered");
        QTest::newRow("plain") << S("24-03-10.db") << true;
        QTest::newRow("chinese blank hash") << S("分店 #1.db") << true;
        QTest::newRow("parent") << S("../evil.db") << false;
        QTest::newRow("dots") << S("..") << false;
        QTest::newRow("dot") << S(".") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("absolute") << S("/x.db") << false;
        QTest::newRow("backslash") << S("a\\b.db") << false;
        QTest::newRow("line break") << S("a\r\nDELE b") << false;
    }
    void onlyBaseNamesAreOffered() {
        QFETCH(QString, name);
        QFETCH(bool, offered);
        QCOMPARE(FtpCommands::OfferedNames({name}).contains(name), offered);
    }

    void loadPathGivesABaseFolderName() {
        QCOMPARE(FtpCommands::LoadFolderName(S("in/")), S("in"));
        QCOMPARE(FtpCommands::LoadFolderName(S("a/分店 1/")), S("分店 1"));
        QCOMPARE(FtpCommands::LoadFolderName(S("../")), QString());
        QCOMPARE(FtpCommands::LoadFolderName(S("/")), QString());
        QCOMPARE(FtpCommands::LoadFolderName(QString()), QString());
    }

    void uploadDownloadAndDelete() {
        FtpServer server;
        QVERIFY2(server.start(User, Password), qPrintable(server.output()));
        QVERIFY(QDir(server.root()).mkpath(S("in")));
        const QString names[] = {S("分店 #1.db"), S("24-03-10.db")};
        for (const QString& name : names) {
            QVERIFY(writeFile(ExchangeFiles::uploadFolder() + S("/") + name,
                              name.toUtf8() + QByteArray(70000, 'x')));
        }
        // Empty Loadpath: the login folder, under the file's own name.
        QVERIFY(writeIni(iniFor(server.port(), Password)));
        QCOMPARE(upload(ExchangeFiles::uploadFolder() + S("/") + names[0]), S("上传成功！"));
        QCOMPARE(prompt->requests().last().title, QApplication::applicationDisplayName());
        // A Loadpath folder on the server.
        QVERIFY(writeIni(iniFor(server.port(), Password, S("in/"))));
        QCOMPARE(upload(ExchangeFiles::uploadFolder() + S("/") + names[1]), S("上传成功！"));
        QCOMPARE(readFile(server.root() + S("/in/") + names[1]),
                 readFile(ExchangeFiles::uploadFolder() + S("/") + names[1]));
        QVERIFY(
            QFile::rename(server.root() + S("/in/") + names[1], server.root() + S("/") + names[1]));

        // An older local copy is replaced.
        QVERIFY(writeFile(ExchangeFiles::downloadFolder() + S("/") + names[0], "old"));
        QStringList offered;
        QCOMPARE(download({names[0]}, &offered), S("下载成功！"));
        QVERIFY(offered.contains(names[0]) && offered.contains(names[1]));
        QCOMPARE(readFile(ExchangeFiles::downloadFolder() + S("/") + names[0]),
                 readFile(ExchangeFiles::uploadFolder() + S("/") + names[0]));
        QVERIFY(!QFile::exists(server.root() + S("/") + names[0]));
        QVERIFY(QFileInfo(ExchangeFiles::downloadFolder() + S("/in")).isDir());

        // Nothing picked: said, and the next command connects again.
        QCOMPARE(download({S("none")}), S("没有选中要下载的文件！"));
        offered.clear();
        QCOMPARE(download({names[1]}, &offered), S("下载成功！"));
        QVERIFY(!offered.contains(names[0]));
        QVERIFY(!QFile::exists(server.root() + S("/") + names[1]));
        QCOMPARE(readFile(ExchangeFiles::downloadFolder() + S("/") + names[1]),
                 readFile(ExchangeFiles::uploadFolder() + S("/") + names[1]));
        // Nothing of the login reaches a message.
        for (const QString& text : prompt->texts())
            QVERIFY(!text.contains(Password) && !text.contains(User));
    }

    // The server sends half of the file and closes the data connection.
    void aFetchCutHalfWayKeepsBothCopies() {
        FtpServer server;
        QVERIFY2(server.start(User, Password, FtpServer::Mode::Cutting),
                 qPrintable(server.output()));
        const QString name = S("24-03-10.db");
        const QByteArray whole = "whole" + QByteArray(70000, 'y');
        QVERIFY(writeFile(server.root() + S("/") + name, whole));
        const QString local = ExchangeFiles::downloadFolder() + S("/") + name;
        QVERIFY(writeFile(local, "older copy"));
        QVERIFY(writeIni(iniFor(server.port(), Password)));
        QCOMPARE(download({name}), S("下载失败！"));
        QCOMPARE(readFile(local), QByteArray("older copy"));
        QVERIFY(!QFile::exists(local + S(".part")));
        QCOMPARE(readFile(server.root() + S("/") + name), whole);
    }

    void refusedLogins_data() {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("said");
        QTest::newRow("wrong password") << false << false << S("wrong") << S("连接失败！请重试");
        QTest::newRow("tls trusted") << true << true << Password << S("上传成功！");
        QTest::newRow("tls untrusted") << true << false << Password << S("连接失败！请重试");
        QTest::newRow("nobody listening") << false << false << S("-") << S("连接失败！请重试");
    }
    void refusedLogins() {
        QFETCH(bool, tls);
        QFETCH(bool, trusted);
        QFETCH(QString, password);
        QFETCH(QString, said);
        FtpServer server;
        QVERIFY2(server.start(User, Password, tls), qPrintable(server.output()));
        if (password == QLatin1String("-"))
            server.stop();
        if (trusted)
            qputenv("CURL_CA_BUNDLE", server.certificate().toUtf8());
        QVERIFY(writeIni(iniFor(server.port(), password)));
        const QString file = ExchangeFiles::uploadFolder() + S("/a.db");
        QVERIFY(writeFile(file, "data"));
        QCOMPARE(upload(file), said);
        QCOMPARE(QFile::exists(server.root() + S("/a.db")), said == S("上传成功！"));
        server.stop();
        // The server never saw the password in clear when TLS was refused.
        if (tls && !trusted)
            QVERIFY(!server.output().contains(S("logged in")));
    }

    // Over TLS the data connections are passive: a file of more than a
    // megabyte goes up and comes back whole, each copy the size of the other.
    void aLargeFileTravelsOverTlsBothWays() {
        FtpServer server;
        QVERIFY2(server.start(User, Password, FtpServer::Mode::Tls), qPrintable(server.output()));
        qputenv("CURL_CA_BUNDLE", server.certificate().toUtf8());
        QVERIFY(writeIni(iniFor(server.port(), Password)));
        QByteArray bytes;
        for (int i = 0; bytes.size() < 1300000; ++i)
            bytes += QByteArray::number(i) + ' ';
        const QString name = S("大文件.db");
        const QString local = ExchangeFiles::uploadFolder() + S("/") + name;
        QVERIFY(writeFile(local, bytes));
        QFile::remove(TdmPublic::errorLogPath());
        QVERIFY2(upload(local) == S("上传成功！"), readFile(TdmPublic::errorLogPath()).constData());
        QCOMPARE(QFileInfo(server.root() + S("/") + name).size(), qint64(bytes.size()));
        QCOMPARE(download({name}), S("下载成功！"));
        const QString fetched = ExchangeFiles::downloadFolder() + S("/") + name;
        QCOMPARE(QFileInfo(fetched).size(), qint64(bytes.size()));
        QCOMPARE(readFile(fetched), bytes);
    }

    // A server that keeps less than it was sent: the upload is not done.
    void anUploadIsDoneOnlyWhenTheServerHoldsItAll() {
        FtpServer server;
        QVERIFY2(server.start(User, Password, FtpServer::Mode::Truncating),
                 qPrintable(server.output()));
        QVERIFY(writeIni(iniFor(server.port(), Password)));
        const QString file = ExchangeFiles::uploadFolder() + S("/a.db");
        QVERIFY(writeFile(file, QByteArray(20000, 'z')));
        QFile::remove(TdmPublic::errorLogPath());
        QCOMPARE(upload(file), S("上传失败！"));
        QVERIFY(readFile(TdmPublic::errorLogPath()).contains("10000 of 20000"));
    }

    // A server that stops answering: each command ends within the stall
    // limit, says the connection failed and logs why.
    void aSilentServerEndsTheCommand_data() {
        QTest::addColumn<bool>("listing");
        QTest::newRow("listing") << true;
        QTest::newRow("fetch") << false;
    }
    void aSilentServerEndsTheCommand() {
        QFETCH(bool, listing);
        FtpServer server;
        QVERIFY2(server.start(User, Password, FtpServer::Mode::Stalling),
                 qPrintable(server.output()));
        QVERIFY(writeIni(iniFor(server.port(), Password)));
        QVERIFY(writeFile(server.root() + S("/a.db"), "data"));
        FtpClient::setStallSeconds(2);
        QFile::remove(TdmPublic::errorLogPath());
        QElapsedTimer clock;
        clock.start();
        if (listing) {
            QCOMPARE(download({}), S("连接失败！请重试"));
        } else {
            FtpSettings settings = *FtpSettingsFile::read();
            FtpClient client(settings);
            QVERIFY(ExchangeFiles::ensureFolder(ExchangeFiles::downloadFolder()));
            QVERIFY(client.connect());
            QVERIFY(!client.fetch(S("a.db"), ExchangeFiles::downloadFolder() + S("/a.db")));
            QVERIFY2(client.stalled(), qPrintable(client.lastError()));
        }
        QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
        if (listing)
            QVERIFY(readFile(TdmPublic::errorLogPath()).contains("FTP"));
    }

    // A password sealed on another machine: nothing is sent, not even the name.
    void aPasswordThisMachineCannotOpenIsNotSent() {
        FtpServer server;
        QVERIFY2(server.start(User, Password), qPrintable(server.output()));
        const auto sealed = SecretBox::seal(Password);
        QVERIFY(sealed);
        // Another machine's key: this one's is made afresh.
        QVERIFY(QFile::remove(SecretBox::keyPath()));
        QVERIFY(SecretBox::seal(S("other")));
        QVERIFY(writeIni(iniFor(server.port(), *sealed)));
        const QString file = ExchangeFiles::uploadFolder() + S("/a.db");
        QVERIFY(writeFile(file, "data"));
        QCOMPARE(upload(file), S("ftp.ini 中的FTP密码在本机无法读取，请重新输入密码后再试！"));
        QCOMPARE(download({}), S("ftp.ini 中的FTP密码在本机无法读取，请重新输入密码后再试！"));
        server.stop();
        const QString seen = server.output();
        QVERIFY2(!seen.contains(User) && !seen.contains(S("login")), qPrintable(seen));
    }
};

SALES_TEST_MAIN(TestFtpTransfer)
#include "tst_ftptransfer.moc"
