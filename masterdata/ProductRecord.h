#pragma once

#include "core/platform/Money.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

class TdmPublic;

// One tabProduct row as the product dialog edits it.
struct ProductRecord {
    QString id;
    QString number;
    QString name;
    QString barCode;
    QString typeId;
    QString unit;
    QString specs;
    QString attribute;
    int kind = 0; // DuctClass: 0 成品, 1 半成品, 2 原材料
    Money sellPrice;
    Money costPrice;
    Money maxInPrice;
    Money minOutPrice;
    double upLimit = 1;
    double lowLimit = 0;
    double safeNum = 0;
    int priDay = 0;
    int safDay = 0;
    Money simBatNum;
    QString unit1;
    double rate1 = 0;
    QString unit2;
    double rate2 = 0;
    QString remark;
    QString pictureExt;
};

// A picture chosen for the product: its file's bytes and the name kept in PImageExt.
struct ProductPictureFile {
    QByteArray bytes;
    QString storedName; // the file name without folder, its last 50 characters
};

namespace ProductStore {

std::optional<ProductRecord> LoadProduct(TdmPublic& dm, const QString& id);
QString TypeOfProduct(TdmPublic& dm, const QString& id);

// Writes the product, its picture (when one is given) and its extra units
// (each row with a name and a rate) as one transaction, and the operation
// log; a new product's ID is drawn before it begins. False when anything failed
// (nothing is then kept).
bool SaveProduct(TdmPublic& dm, ProductRecord& record, bool isNew,
                 const std::optional<ProductPictureFile>& picture, const QString& caption);

// Reads the picture file chosen in the dialog.
std::optional<ProductPictureFile> ReadPictureFile(const QString& path);

} // namespace ProductStore

namespace ProductPicture {
// The stored picture written to Images/Temp.<ext> of the data folder and read
// back; an extension of anything but letters and digits is not used.
QImage Load(TdmPublic& dm, const QString& productId, const QString& storedName);
QString TempPath(const QString& storedName);
} // namespace ProductPicture
