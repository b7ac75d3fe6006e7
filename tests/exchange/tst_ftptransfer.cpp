/*
 * Runs the FTP exchange commands end to end against a local FtpServer started inside each test.
 * writeIni puts a settings line where FtpSettingsFile reads it. FtpCommands::Upload and Download
 * then run with their modal dialogs answered by interceptors set through ModalRunner, and each
 * outcome is read back as the last message the RecordingPrompt recorded. Data rows vary the
 * server's mode, the CURL_CA_BUNDLE certificate path and the settings line. Assertions compare the
 * bytes on both sides and the error log. init clears the settings file and both exchange folders
 * before every test function, and cleanup restores the interceptor, the environment and the stall
 * limit, so no test sees another's files.
 */
#include "core/accounts/SecretBox.h"
#include "core/platform/AppFolder.h"
#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "exchange/ExchangeFiles.h"
#include "exchange/FileDigest.h"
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

using ExchangeFiles::FileKind;
using TestRows::S;

// The login every FtpServer here is started with. The password holds a comma and a blank, so it
// only survives the settings line because iniFor quotes its whole field.
const QString User = S("branch");
const QString Password = S("p@ss, word");

// Overwrites the settings file with this one line, UTF-8 encoded and ended by CRLF. Returns false
// when the file cannot be opened or nothing is written.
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

// Parent folders are made first, so paths inside folders that init just removed can be written.
// Returns true only when every byte went out.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// A missing or unreadable file reads as the marker text "<missing>", so it never compares equal to
// an empty file.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Whether a made file carries the digest of its content, and whether its
// content still matches it.
enum class Sealed { No, Whole, ChangedSince };

// An exchange file of the kind as the windows make one, told apart from
// others by `tag`, with `padding` bytes in a table of its own to make it large.
QByteArray exchangeFile(FileKind kind, const QString& tag, int padding = 0,
                        Sealed sealed = Sealed::No) {
    // Without a template for the kind, nothing can be made, and the caller gets an empty array.
    QString error;
    if (!ExchangeFiles::ensureTemplate(kind, &error)) {
        qWarning("no template: %s", qPrintable(error));
        return {};
    }
    // The copy lives in a temporary folder that is removed when the function returns, so only the
    // bytes read at the end survive.
    QTemporaryDir folder;
    const QString path = folder.filePath(S("made.db"));
    if (!QFile::copy(ExchangeFiles::templatePath(kind), path))
        return {};
    {
        // The inner scope ends this connection before readFile reads the database file.
        DbConnection file(S("ftp_test_made"));
        ConnectionParams params;
        params.backend = Backend::SQLite;
        params.database = path;
        if (!file.open(params))
            return {};
        DataQuery query(file);
        // Padding is made of decimal multiples of 7919, each followed by a blank, until there are
        // at least padding bytes. It starts "0 7919 15838 ". With padding 0 the loop never runs
        // and the Padding table is skipped.
        QByteArray bytes;
        for (int i = 0; bytes.size() < padding; ++i)
            bytes += QByteArray::number(i * 7919) + ' ';
        // The marker row gets the kind's text, the schema version and the tag as both FromDate and
        // ToDate. Files of one kind therefore differ by their tag.
        const bool made =
            query.run(S("INSERT INTO ") + ExchangeFiles::MarkerTable +
                          S(" (Kind, SchemaVersion, FromDate, ToDate) VALUES (?, ?, ?, ?)"),
                      {ExchangeFiles::kindText(kind), ExchangeFiles::SchemaVersion, tag, tag}, 0) &&
            (padding == 0 || (query.run(S("CREATE TABLE Padding (Bytes BLOB)"), {}, 0) &&
                              query.run(S("INSERT INTO Padding VALUES (?)"), {bytes}, 0)));
        QString why;
        // Sealed::No skips the digest. Whole writes it over the file as it stands. ChangedSince
        // writes it and then rewrites ToDate, so the stored digest no longer matches the content.
        const bool digested =
            sealed == Sealed::No ||
            (FileDigest::write(file, kind, &why) &&
             (sealed == Sealed::Whole ||
              query.run(S("UPDATE ") + ExchangeFiles::MarkerTable + S(" SET ToDate = ?"),
                        {QString(tag + S(" changed"))}, 0)));
        // why is filled only by FileDigest::write, so a failed UPDATE logs an empty reason.
        if (!digested)
            qWarning("no digest: %s", qPrintable(why));
        // The file is closed before either early return and before it is read back.
        file.close();
        if (!digested)
            return {};
        // A failed insert is reported only after the digest step and the close, again as an empty
        // array.
        if (!made)
            return {};
    }
    // The whole database file, marker row, padding and any digest included, is the exchange file's
    // content.
    return readFile(path);
}

// Picks the named files in the FTP list (all when `names` is empty) and presses OK.
std::function<int(QDialog&)> pick(const QStringList& names, QStringList* offered) {
    // names is captured by value. offered is a raw pointer, so the caller's list must outlive the
    // command that runs the dialog.
    return [names, offered](QDialog& dialog) {
        // A dialog other than the FTP list is answered Rejected.
        auto* list = qobject_cast<TfrmFtpList*>(&dialog);
        if (!list)
            return int(QDialog::Rejected);
        for (int i = 0; i < list->chkList()->count(); ++i) {
            QListWidgetItem* item = list->chkList()->item(i);
            // Every listed name, checked or not, is added to *offered, so tests can see what the
            // server's listing held.
            if (offered)
                *offered << item->text();
            // A name absent from the list checks nothing, yet the dialog is still accepted. The
            // "nothing picked" case is made this way.
            if (names.isEmpty() || names.contains(item->text()))
                item->setCheckState(Qt::Checked);
        }
        return int(QDialog::Accepted);
    };
}

} // namespace

// Each private slot is a Qt test function. A slot ending in _data supplies the rows that QFETCH
// and QTEST read in the test of the same name. The prompt member records every message a command
// shows.
class TestFtpTransfer : public QObject {
    Q_OBJECT

    std::unique_ptr<RecordingPrompt> prompt;

    // Answers the command's file dialog with path and returns the last message shown. The
    // interceptor is cleared afterwards so no later modal is answered by it.
    QString upload(const QString& path) {
        QString offered;
        ModalRunner::setInterceptor(chooseFileAs(path, &offered));
        FtpCommands::Upload(nullptr);
        ModalRunner::setInterceptor({});
        return prompt->lastText();
    }
    // With names empty, every offered file is picked. A name the server does not list picks none.
    // kind selects the download window, Business unless given.
    QString download(const QStringList& names, QStringList* offered = nullptr,
                     FileKind kind = FileKind::Business) {
        ModalRunner::setInterceptor(pick(names, offered));
        FtpCommands::Download(nullptr, kind);
        ModalRunner::setInterceptor({});
        return prompt->lastText();
    }

private slots:
    void init() {
        // A new RecordingPrompt for every test, so texts() counts only this test's messages.
        prompt = std::make_unique<RecordingPrompt>();
        // With the settings file gone, tests that need a server must call writeIni before running
        // a command.
        QFile::remove(FtpSettingsFile::path());
        QDir(ExchangeFiles::downloadFolder()).removeRecursively();
        QDir(ExchangeFiles::uploadFolder()).removeRecursively();
    }
    // Undoes what single tests change: the CURL_CA_BUNDLE path set by the TLS tests and the
    // 2-second stall limit of the silent-server test, which goes back to 30.
    void cleanup() {
        prompt.reset();
        ModalRunner::setInterceptor({});
        qunsetenv("CURL_CA_BUNDLE");
        FtpClient::setStallSeconds(30);
    }

    // By these rows, parseLine treats key names without regard to case and skips a blank after a
    // comma. It splits a port after a colon, using 21 when none is given, and reads a key that is
    // absent as empty.
    void settingsLine_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("loadPath");
        QTest::newRow("plain") << S("Host=ftp.example.cn,UserName=u1,Password=pw,Loadpath=up/")
                               << S("ftp.example.cn") << 21 << S("u1") << S("pw") << S("up/");
        // Inside a quoted field the comma is kept and a doubled quote reads as one. The password
        // field a,""b therefore gives a,"b.
        QTest::newRow("port and quotes")
            << S("host=10.0.0.5:2121, \"username=分店 一\", \"PASSWORD=a,\"\"b\"") << S("10.0.0.5")
            << 2121 << S("分店 一") << S("a,\"b") << QString();
        QTest::newRow("missing names read empty")
            << S("Host=h") << S("h") << 21 << QString() << QString() << QString();
        // 99999 is not taken as a port, so the whole text stays in host and the port stays 21.
        QTest::newRow("bad port stays in host")
            << S("Host=h:99999") << S("h:99999") << 21 << QString() << QString() << QString();
    }
    void settingsLine() {
        QFETCH(QString, line);
        const auto settings = FtpSettingsFile::parseLine(line);
        // parseLine's result may be empty. Each QTEST compares a field with the column of that
        // name.
        QVERIFY(settings);
        QTEST(settings->host, "host");
        QTEST(settings->port, "port");
        QTEST(settings->user, "user");
        QTEST(settings->password, "password");
        QTEST(settings->loadPath, "loadPath");
    }

    void settingsFile() {
        // init removed the settings file, so there is nothing to read yet.
        QVERIFY(!FtpSettingsFile::read());
        // The first line is empty and Host=h sits on the second.
        QVERIFY(writeFile(FtpSettingsFile::path(), "\r\nHost=h\r\n"));
        QVERIFY(!FtpSettingsFile::read()); // only the first line counts
        // A sealed password is opened; a GBK file is read as GBK.
        const auto sealed = SecretBox::seal(S("秘密"));
        QVERIFY(sealed);
        // GBK is only available when the Qt build supplies that codec, so a missing codec fails
        // here rather than later.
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
        // No settings file and no server exist, so each command can only report the missing file.
        FtpCommands::Upload(nullptr);
        QCOMPARE(prompt->lastText(), S("没有找到FTP设置文件ftp.ini！"));
        FtpCommands::Download(nullptr, FileKind::Business);
        // Two messages in all means Download, like Upload, showed exactly one.
        QCOMPARE(prompt->texts().size(), 2);
    }

    // Rows are names a server listing could hold. Only a plain base name is offered: not empty,
    // not . or .., with no slash, backslash or line break, and not ending in .uploading, the name
    // the row marks as an upload still on its way.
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
        QTest::newRow("upload on its way") << S("24-03-10.db.uploading") << false;
    }
    void onlyBaseNamesAreOffered() {
        QFETCH(QString, name);
        QFETCH(bool, offered);
        // Each row passes a one-name list and checks whether that name comes back.
        QCOMPARE(FtpCommands::OfferedNames({name}).contains(name), offered);
    }

    void loadPathGivesABaseFolderName() {
        // By these rows, LoadFolderName gives the last folder named in Loadpath. Parent, root and
        // empty paths give an empty name.
        QCOMPARE(FtpCommands::LoadFolderName(S("in/")), S("in"));
        QCOMPARE(FtpCommands::LoadFolderName(S("a/分店 1/")), S("分店 1"));
        QCOMPARE(FtpCommands::LoadFolderName(S("../")), QString());
        QCOMPARE(FtpCommands::LoadFolderName(S("/")), QString());
        QCOMPARE(FtpCommands::LoadFolderName(QString()), QString());
    }

    void uploadDownloadAndDelete() {
        // FtpServer::start returns false on failure, and its output is printed to show why.
        FtpServer server;
        QVERIFY2(server.start(User, Password), qPrintable(server.output()));
        QVERIFY(QDir(server.root()).mkpath(S("in")));
        // Names with CJK text, a blank and a hash must travel intact both ways.
        const QString names[] = {S("分店 #1.db"), S("24-03-10.db")};
        for (const QString& name : names) {
            QVERIFY(writeFile(ExchangeFiles::uploadFolder() + S("/") + name,
                              exchangeFile(FileKind::Business, name)));
        }
        // Empty Loadpath: the login folder, under the file's own name.
        QVERIFY(writeIni(iniFor(server.port(), Password)));
        QCOMPARE(upload(ExchangeFiles::uploadFolder() + S("/") + names[0]), S("上传成功！"));
        // Messages carry the application's display name as their title.
        QCOMPARE(prompt->requests().last().title, QApplication::applicationDisplayName());
        // A Loadpath folder on the server.
        QVERIFY(writeIni(iniFor(server.port(), Password, S("in/"))));
        QCOMPARE(upload(ExchangeFiles::uploadFolder() + S("/") + names[1]), S("上传成功！"));
        QCOMPARE(readFile(server.root() + S("/in/") + names[1]),
                 readFile(ExchangeFiles::uploadFolder() + S("/") + names[1]));
        // Moving the second file into the login folder puts it beside the first. The download list
        // finds both there even though Loadpath still names in/.
        QVERIFY(
            QFile::rename(server.root() + S("/in/") + names[1], server.root() + S("/") + names[1]));

        // An older local copy is replaced.
        QVERIFY(writeFile(ExchangeFiles::downloadFolder() + S("/") + names[0], "old"));
        QStringList offered;
        // Both names are offered, but only the first is picked.
        QCOMPARE(download({names[0]}, &offered), S("下载成功！"));
        QVERIFY(offered.contains(names[0]) && offered.contains(names[1]));
        QCOMPARE(readFile(ExchangeFiles::downloadFolder() + S("/") + names[0]),
                 readFile(ExchangeFiles::uploadFolder() + S("/") + names[0]));
        // A file fetched whole is removed from the server.
        QVERIFY(!QFile::exists(server.root() + S("/") + names[0]));
        // The download also leaves a local folder named after Loadpath's base folder, as
        // LoadFolderName gives it.
        QVERIFY(QFileInfo(ExchangeFiles::downloadFolder() + S("/in")).isDir());

        // Nothing picked: said, and the next command connects again.
        QCOMPARE(download({S("none")}), S("没有选中要下载的文件！"));
        offered.clear();
        QCOMPARE(download({names[1]}, &offered), S("下载成功！"));
        // The first file left the server with the earlier download, so the new listing no longer
        // offers it.
        QVERIFY(!offered.contains(names[0]));
        QVERIFY(!QFile::exists(server.root() + S("/") + names[1]));
        QCOMPARE(readFile(ExchangeFiles::downloadFolder() + S("/") + names[1]),
                 readFile(ExchangeFiles::uploadFolder() + S("/") + names[1]));
        // Nothing of the login reaches a message.
        for (const QString& text : prompt->texts())
            QVERIFY(!text.contains(Password) && !text.contains(User));
    }

    // A file is removed from the server only once it is here whole: as many
    // bytes as the server gives for it before the transfer, an exchange file
    // of the window's kind, and content that matches its digest when it
    // carries one. Otherwise the server's copy and an older local copy stay,
    // nothing half is left here, and the user learns that the file must be
    // sent again.
    void aDownloadNotWholeKeepsTheServersCopy_data() {
        // Modes and windows are stored as int columns and cast back to their enums in the test.
        QTest::addColumn<int>("mode");
        // The server's file: business, base or junk; "sealed" with its
        // digest, "changed" since its digest was made.
        QTest::addColumn<QString>("held");
        QTest::addColumn<int>("window");
        // A non-empty value is a fragment the failure message must contain.
        QTest::addColumn<QString>("why"); // empty: fetched whole
        const int business = int(FileKind::Business);
        const int base = int(FileKind::Base);
        QTest::newRow("whole") << int(FtpServer::Mode::Plain) << S("business") << business
                               << QString();
        QTest::newRow("whole base file")
            << int(FtpServer::Mode::Plain) << S("base") << base << QString();
        // Only this row expects the transfer itself to report the shortfall.
        QTest::newRow("cut half-way")
            << int(FtpServer::Mode::Cutting) << S("business") << business << S("收到");
        // This row expects the same fragment as the junk row: a file that is short and also
        // announced short is caught by the check of its content, not of its size.
        QTest::newRow("half sent and half announced")
            << int(FtpServer::Mode::HalfAnnounced) << S("business") << business
            << S("文件已损坏或不是交换文件");
        QTest::newRow("no exchange file") << int(FtpServer::Mode::Plain) << S("junk") << business
                                          << S("文件已损坏或不是交换文件");
        QTest::newRow("base file in the business window")
            << int(FtpServer::Mode::Plain) << S("base") << business << S("文件不是业务数据文件");
        QTest::newRow("business file in the base window")
            << int(FtpServer::Mode::Plain) << S("business") << base << S("文件不是基础资料文件");
        QTest::newRow("whole, with its digest")
            << int(FtpServer::Mode::Plain) << S("sealed business") << business << QString();
        QTest::newRow("whole base file, with its digest")
            << int(FtpServer::Mode::Plain) << S("sealed base") << base << QString();
        QTest::newRow("changed since its digest was made")
            << int(FtpServer::Mode::Plain) << S("changed business") << business << S("文件已损坏");
        QTest::newRow("base file changed since its digest was made")
            << int(FtpServer::Mode::Plain) << S("changed base") << base << S("文件已损坏");
    }
    void aDownloadNotWholeKeepsTheServersCopy() {
        QFETCH(int, mode);
        QFETCH(QString, held);
        QFETCH(int, window);
        QFETCH(QString, why);
        FtpServer server;
        QVERIFY2(server.start(User, Password, FtpServer::Mode(mode)), qPrintable(server.output()));
        const QString name = S("24-03-10.db");
        // The prefix of held chooses the digest state and its suffix chooses the kind. For
        // example, "changed base" gives a Base file with a digest that no longer matches.
        const Sealed sealed = held.startsWith(QLatin1String("sealed"))    ? Sealed::Whole
                              : held.startsWith(QLatin1String("changed")) ? Sealed::ChangedSince
                                                                          : Sealed::No;
        // The junk file is "whole" followed by 70000 'y' bytes, 70005 bytes in all, and has no
        // marker table.
        const QByteArray whole =
            held == QLatin1String("junk")
                ? "whole" + QByteArray(70000, 'y')
                : exchangeFile(held.endsWith(QLatin1String("base")) ? FileKind::Base
                                                                    : FileKind::Business,
                               S("server's"), 0, sealed);
        // Also catches an empty result from exchangeFile.
        QVERIFY(whole.size() > 20000);
        QVERIFY(writeFile(server.root() + S("/") + name, whole));
        const QString local = ExchangeFiles::downloadFolder() + S("/") + name;
        // An older local copy under the same name must come through any failed download unchanged.
        QVERIFY(writeFile(local, "older copy"));
        QVERIFY(writeIni(iniFor(server.port(), Password)));
        const QString said = download({name}, nullptr, FileKind(window));
        // An empty why means the file was fetched whole.
        if (why.isEmpty()) {
            QCOMPARE(said, S("下载成功！"));
            QCOMPARE(readFile(local), whole);
            QVERIFY(!QFile::exists(server.root() + S("/") + name));
            return;
        }
        // A failed download names the file and the reason, and says that the server's copy was
        // kept and that the file must be uploaded again.
        QVERIFY2(said.startsWith(S("下载失败！")) && said.contains(name) && said.contains(why) &&
                     said.contains(S("服务器上的文件已保留")) && said.contains(S("重新上传")),
                 qPrintable(said));
        QCOMPARE(readFile(local), QByteArray("older copy"));
        // Only the older copy remains locally: no partial or temporary file is left beside it.
        const QStringList left = QDir(ExchangeFiles::downloadFolder()).entryList(QDir::Files);
        QCOMPARE(left, QStringList{name});
        QCOMPARE(readFile(server.root() + S("/") + name), whole);
    }

    // A server that tells the file's size once and not again during the
    // transfer: the size asked before the fetch is then all that tells a cut
    // transfer from a whole one. Fewer bytes than that keep no file, an
    // older copy stays as it was, and so does the server's.
    void aFetchShorterThanTheServersSizeKeepsNothing() {
        FtpServer server;
        QVERIFY2(server.start(User, Password, FtpServer::Mode::CuttingSizeOnce),
                 qPrintable(server.output()));
        QVERIFY(writeIni(iniFor(server.port(), Password)));
        const QByteArray whole = "whole" + QByteArray(70000, 'y');
        QVERIFY(writeFile(server.root() + S("/cut.db"), whole));
        QVERIFY(ExchangeFiles::ensureFolder(ExchangeFiles::downloadFolder()));
        const QString local = ExchangeFiles::downloadFolder() + S("/cut.db");
        QVERIFY(writeFile(local, "older copy"));
        // FtpClient is used directly so that failure() can be checked. The settings line was just
        // written, so read() is expected to yield settings.
        FtpClient client(*FtpSettingsFile::read());
        QVERIFY(client.connect());
        QVERIFY(!client.fetch(S("cut.db"), local));
        // The fetch fails as Incomplete because fewer bytes arrived than the size asked before the
        // fetch.
        QCOMPARE(client.failure(), FtpClient::Failure::Incomplete);
        QCOMPARE(readFile(local), QByteArray("older copy"));
        // Only the older copy's name is in the download folder, so the short fetch left no file of
        // its own.
        QCOMPARE(QDir(ExchangeFiles::downloadFolder()).entryList(QDir::Files),
                 QStringList{S("cut.db")});
        QCOMPARE(readFile(server.root() + S("/cut.db")), whole);
    }

    // A certificate that fails the check ends the command before the login,
    // and the message says which check it failed.
    void refusedLogins_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("bundle"); // CURL_CA_BUNDLE: "server" its certificate
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("said");
        const int plain = int(FtpServer::Mode::Plain);
        const int tls = int(FtpServer::Mode::Tls);
        // A refused login and an absent server both give the same general connection failure text.
        QTest::newRow("wrong password")
            << plain << QString() << S("wrong") << S("连接失败！请重试");
        QTest::newRow("tls trusted") << tls << S("server") << Password << S("上传成功！");
        QTest::newRow("tls untrusted")
            << tls << QString() << Password
            << S("连接失败！服务器证书不受信任：请把这台FTP服务器的证书加入本机信任的证书后再试。");
        QTest::newRow("tls trusted for another name")
            << int(FtpServer::Mode::TlsOtherName) << S("server") << Password
            << S("连接失败！证书与服务器名称不符：服务器证书上的名称必须与 ftp.ini 中的 Host "
                 "一致。");
        QTest::newRow("tls untrusted for another name")
            << int(FtpServer::Mode::TlsOtherName) << QString() << Password
            << S("连接失败！服务器证书不受信任：请把这台FTP服务器的证书加入本机信任的证书后再试。");
        // A bundle path that cannot be read gets its own message naming CURL_CA_BUNDLE.
        QTest::newRow("certificate file missing")
            << tls << S("/nonexistent/ca.pem") << Password
            << S("连接失败！无法读取环境变量 CURL_CA_BUNDLE 指定的证书文件。");
        // The password "-" marks this row: the test stops the server before running the command,
        // so nothing listens on its port.
        QTest::newRow("nobody listening") << plain << QString() << S("-") << S("连接失败！请重试");
    }
    void refusedLogins() {
        QFETCH(int, mode);
        QFETCH(QString, bundle);
        QFETCH(QString, password);
        QFETCH(QString, said);
        FtpServer server;
        QVERIFY2(server.start(User, Password, FtpServer::Mode(mode)), qPrintable(server.output()));
        // Stopping the server leaves its port with no listener for the command.
        if (password == QLatin1String("-"))
            server.stop();
        // The value "server" stands for the server's own certificate file. Any other value is used
        // as the path, and an empty value leaves the variable unset.
        if (!bundle.isEmpty())
            qputenv("CURL_CA_BUNDLE",
                    (bundle == QLatin1String("server") ? server.certificate() : bundle).toUtf8());
        QVERIFY(writeIni(iniFor(server.port(), password)));
        const QString file = ExchangeFiles::uploadFolder() + S("/a.db");
        QVERIFY(writeFile(file, "data"));
        // The error log is removed first, so the checks at the end see only this test's entries.
        QFile::remove(TdmPublic::errorLogPath());
        QCOMPARE(upload(file), said);
        // The file reaches the server only when the upload succeeds.
        QCOMPARE(QFile::exists(server.root() + S("/a.db")), said == S("上传成功！"));
        // The list of a download says the same.
        if (said != S("上传成功！"))
            QCOMPARE(download({}), said);
        server.stop();
        // The server never saw the password in clear when TLS was refused,
        // and the log keeps libcurl's own reason.
        if (mode != int(FtpServer::Mode::Plain) && said != S("上传成功！")) {
            // The server's output must show no login for refused TLS rows.
            QVERIFY(!server.output().contains(S("logged in")));
            QVERIFY2(readFile(TdmPublic::errorLogPath()).contains("SSL"),
                     readFile(TdmPublic::errorLogPath()).constData());
        }
    }

    // Over TLS the data connections are passive: a file of more than a
    // megabyte goes up and comes back whole, each copy the size of the other,
    // also from a server that ends each data connection's handshake late,
    // when the whole upload may already wait in the client's system.
    void aLargeFileTravelsOverTlsBothWays_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("prompt server") << int(FtpServer::Mode::Tls);
        QTest::newRow("server late on the data connection") << int(FtpServer::Mode::TlsLate);
    }
    void aLargeFileTravelsOverTlsBothWays() {
        QFETCH(int, mode);
        FtpServer server;
        QVERIFY2(server.start(User, Password, FtpServer::Mode(mode)), qPrintable(server.output()));
        qputenv("CURL_CA_BUNDLE", server.certificate().toUtf8());
        QVERIFY(writeIni(iniFor(server.port(), Password)));
        // 1300000 bytes of padding make the file larger than a megabyte.
        const QByteArray bytes = exchangeFile(FileKind::Business, S("large"), 1300000);
        QVERIFY(bytes.size() > 1300000);
        const QString name = S("大文件.db");
        const QString local = ExchangeFiles::uploadFolder() + S("/") + name;
        QVERIFY(writeFile(local, bytes));
        QFile::remove(TdmPublic::errorLogPath());
        // On failure the error log is printed.
        QVERIFY2(upload(local) == S("上传成功！"), readFile(TdmPublic::errorLogPath()).constData());
        // The upload is checked by size on the server and the download by size and byte-for-byte
        // content.
        QCOMPARE(QFileInfo(server.root() + S("/") + name).size(), qint64(bytes.size()));
        QCOMPARE(download({name}), S("下载成功！"));
        const QString fetched = ExchangeFiles::downloadFolder() + S("/") + name;
        QCOMPARE(QFileInfo(fetched).size(), qint64(bytes.size()));
        QCOMPARE(readFile(fetched), bytes);
    }

    // An upload travels under a temporary name and takes its own only once
    // the server holds it whole: one the server cut or kept only in part
    // leaves nothing under the name the other branch fetches (an older copy
    // there stays as it was), the temporary file is removed, and the user
    // learns that the file must be sent again.
    void anUploadIsDoneOnlyWhenTheServerHoldsItAll_data() {
        QTest::addColumn<int>("mode");
        // When true, a copy from an earlier upload already sits on the server.
        QTest::addColumn<bool>("older");     // a copy of an earlier upload on the server
        // A non-empty value is text the error log must contain.
        QTest::addColumn<QString>("logged"); // empty: the upload is whole
        QTest::newRow("whole") << int(FtpServer::Mode::Plain) << false << QString();
        QTest::newRow("whole over an older copy")
            << int(FtpServer::Mode::Plain) << true << QString();
        QTest::newRow("whole, server renames onto no file")
            << int(FtpServer::Mode::NotOverwriting) << true << QString();
        // The 300000-byte file is cut to 150000 bytes, and the log must give both counts.
        QTest::newRow("server keeps half")
            << int(FtpServer::Mode::Truncating) << false << S("150000 of 300000");
        QTest::newRow("server keeps half of a newer copy")
            << int(FtpServer::Mode::Truncating) << true << S("150000 of 300000");
        // The log names the remote path the upload aimed at, folder from Loadpath included.
        QTest::newRow("connection cut")
            << int(FtpServer::Mode::CuttingUploads) << false << S("上传 in/a.db");
        QTest::newRow("connection cut on a newer copy")
            << int(FtpServer::Mode::CuttingUploads) << true << S("上传 in/a.db");
    }
    void anUploadIsDoneOnlyWhenTheServerHoldsItAll() {
        QFETCH(int, mode);
        QFETCH(bool, older);
        QFETCH(QString, logged);
        FtpServer server;
        QVERIFY2(server.start(User, Password, FtpServer::Mode(mode)), qPrintable(server.output()));
        QVERIFY(QDir(server.root()).mkpath(S("in")));
        const QString remote = server.root() + S("/in/a.db");
        if (older)
            QVERIFY(writeFile(remote, "older copy"));
        QVERIFY(writeIni(iniFor(server.port(), Password, S("in/"))));
        const QString file = ExchangeFiles::uploadFolder() + S("/a.db");
        // Every 97th byte of the 300000 is a letter: 'a' at 0, then 97 % 26 = 19 gives 't'. A
        // shifted or reordered range would then not compare equal.
        QByteArray bytes(300000, 'z');
        for (int i = 0; i < bytes.size(); i += 97)
            bytes[i] = char('a' + i % 26);
        QVERIFY(writeFile(file, bytes));
        QFile::remove(TdmPublic::errorLogPath());
        const QString said = upload(file);
        // The server is stopped before its folder is listed.
        server.stop();
        // a.db is there only after a whole upload or when an older copy existed. Otherwise the
        // folder is empty, which shows that no temporary file remains.
        QCOMPARE(QDir(server.root() + S("/in")).entryList(QDir::Files),
                 older || logged.isEmpty() ? QStringList{S("a.db")} : QStringList());
        if (logged.isEmpty()) {
            QCOMPARE(said, S("上传成功！"));
            QCOMPARE(readFile(remote), bytes);
            return;
        }
        QCOMPARE(said, S("上传失败！文件没有完整送到服务器，请重新上传。"));
        // A failed upload leaves the older copy untouched.
        if (older)
            QCOMPARE(readFile(remote), QByteArray("older copy"));
        QVERIFY2(readFile(TdmPublic::errorLogPath()).contains(logged.toUtf8()),
                 readFile(TdmPublic::errorLogPath()).constData());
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
        // A 2-second stall limit keeps the test short. The clock check below allows 15 s.
        FtpClient::setStallSeconds(2);
        QFile::remove(TdmPublic::errorLogPath());
        QElapsedTimer clock;
        clock.start();
        if (listing) {
            // The listing path is reached through the download command and its message.
            QCOMPARE(download({}), S("连接失败！请重试"));
        } else {
            // The fetch path uses FtpClient directly, so stalled() can tell a stall from any other
            // failure.
            FtpSettings settings = *FtpSettingsFile::read();
            FtpClient client(settings);
            QVERIFY(ExchangeFiles::ensureFolder(ExchangeFiles::downloadFolder()));
            QVERIFY(client.connect());
            QVERIFY(!client.fetch(S("a.db"), ExchangeFiles::downloadFolder() + S("/a.db")));
            QVERIFY2(client.stalled(), qPrintable(client.lastError()));
        }
        // The command must end well inside 15 s even though the server never answers.
        QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
        // Only the command path is checked for an error log entry mentioning FTP.
        if (listing)
            QVERIFY(readFile(TdmPublic::errorLogPath()).contains("FTP"));
    }

    // A password sealed on another machine: nothing is sent, not even the name.
    void aPasswordThisMachineCannotOpenIsNotSent() {
        FtpServer server;
        QVERIFY2(server.start(User, Password), qPrintable(server.output()));
        // Sealed with this machine's current key.
        const auto sealed = SecretBox::seal(Password);
        QVERIFY(sealed);
        // Another machine's key: this one's is made afresh.
        QVERIFY(QFile::remove(SecretBox::keyPath()));
        // Sealing again after the removal makes a new key, so the earlier sealed text no longer
        // opens.
        QVERIFY(SecretBox::seal(S("other")));
        QVERIFY(writeIni(iniFor(server.port(), *sealed)));
        const QString file = ExchangeFiles::uploadFolder() + S("/a.db");
        QVERIFY(writeFile(file, "data"));
        // Both commands stop with the same message before any connection.
        QCOMPARE(upload(file), S("ftp.ini 中的FTP密码在本机无法读取，请重新输入密码后再试！"));
        QCOMPARE(download({}), S("ftp.ini 中的FTP密码在本机无法读取，请重新输入密码后再试！"));
        server.stop();
        const QString seen = server.output();
        // The server's output shows neither the user name nor a login attempt.
        QVERIFY2(!seen.contains(User) && !seen.contains(S("login")), qPrintable(seen));
    }
};

SALES_TEST_MAIN(TestFtpTransfer)
#include "tst_ftptransfer.moc"
