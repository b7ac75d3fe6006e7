#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The two FTP commands of the exchange windows, each on a connection of its own.
namespace FtpCommands {

// "上传": an exchange file of UpLoadFiles to Loadpath + its name on the server.
void Upload(QWidget* parent);
// "下载": the picked files into DownLoadFiles, each removed from the server
// once it is complete here.
void Download(QWidget* parent);

// The names of a server listing a user may fetch: base names only (no folder
// part, not empty, "." or ".."), no control characters.
QStringList OfferedNames(const QStringList& listed);
// The folder name Loadpath gives under DownLoadFiles: its last part, empty
// when that is no usable base name.
QString LoadFolderName(const QString& loadPath);

} // namespace FtpCommands
