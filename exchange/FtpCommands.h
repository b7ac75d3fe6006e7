#pragma once

#include "exchange/ExchangeFiles.h"

#include <QString>
#include <QStringList>

class QWidget;

// The two FTP commands of the exchange windows, each on a connection of its own.
namespace FtpCommands {

// "上传": an exchange file of UpLoadFiles to Loadpath + its name on the server.
void Upload(QWidget* parent);
// "下载": the picked files into DownLoadFiles, each removed from the server
// only once it is here whole: as many bytes as the server gives for it, and
// an exchange file of the window's kind.
void Download(QWidget* parent, ExchangeFiles::FileKind kind);

// The names of a server listing a user may fetch: base names only (no folder
// part, not empty, "." or ".."), no control characters, none an upload still
// travelling under.
QStringList OfferedNames(const QStringList& listed);
// The folder name Loadpath gives under DownLoadFiles: its last part, empty
// when that is no usable base name.
QString LoadFolderName(const QString& loadPath);

} // namespace FtpCommands
