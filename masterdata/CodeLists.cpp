/*
 * Reads and writes the tabGramCode lists, where each type's RecordID is a code's position. Save
 * replaces every given list inside one transaction. Code files are appended in GBK and read back
 * as UTF-8 or GBK, so lists can be exported and imported as plain text.
 */
#include "masterdata/CodeLists.h"

#include "core/platform/PublicDBUnit.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace CodeLists {

QString TypeCaption(int type) {
    static const char* const captions[TypeCount] = {
        "客户类型", "供应商类型", "支付方式", "运输方式", "商品类型", "费用类型",
        "颜色定义", "运费结算",   "发票类型", "业务类别", "付款方式"};
    // Types outside 0..TypeCount-1 get an empty caption rather than an out-of-range read.
    return type >= 0 && type < TypeCount ? QString::fromUtf8(captions[type]) : QString();
}

std::optional<QList<Code>> Load(TdmPublic& dm, int type) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              QStringLiteral("SELECT MyCode, Remark FROM tabGramCode WHERE TypeID "
                                             "= ? ORDER BY RecordID"),
                              {type}, 1))
        return std::nullopt;
    QList<Code> codes;
    for (; !query.eof(); query.next())
        codes.append({query.text(0), query.text(1)});
    return codes;
}

// A refused query gives an empty list, the same as a type with no codes.
QStringList Names(TdmPublic& dm, int type) {
    QStringList names;
    for (const Code& code : Load(dm, type).value_or(QList<Code>()))
        names.append(code.name);
    return names;
}

bool Save(TdmPublic& dm, const QList<List>& lists) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    for (const List& list : lists) {
        // Each list's old rows go before its new ones, and positions restart at 0 for every list.
        // A failure returns before the commit.
        if (!dm.ExecSql(QStringLiteral("DELETE FROM tabGramCode WHERE TypeID = ?"), {list.type}))
            return false;
        for (int position = 0; position < list.codes.size(); ++position) {
            const Code& code = list.codes.at(position);
            if (!dm.ExecSql(QStringLiteral("INSERT INTO tabGramCode (TypeID, RecordID, MyCode, "
                                           "Remark) VALUES (?, ?, ?, ?)"),
                            {list.type, position, code.name, code.remark}))
                return false;
        }
    }
    return guard.commit();
}

bool AppendNames(const QString& path, const QStringList& names, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Names are encoded in GBK and joined with CR LF. The whole batch is written at once, so a
    // short write shows up as a size mismatch.
    QStringEncoder gbk("GBK");
    QByteArray bytes;
    for (const QString& name : names) {
        bytes += gbk.encode(name);
        bytes += "\r\n";
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

std::optional<QStringList> ReadNames(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    // A UTF-8 byte-order mark is dropped before decoding, so it never becomes part of the first
    // name.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // One invalid UTF-8 sequence anywhere makes the whole file decode as GBK.
    if (utf8.hasError()) {
        QStringDecoder gbk("GBK");
        text = gbk.decode(bytes);
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // An empty file gives no names; split would otherwise return one empty name.
    if (text.isEmpty())
        return QStringList();
    // Only one final line end is dropped. "a\r\nb\r\n" gives "a" and "b", while "a\n\n" gives "a"
    // and an empty name.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

} // namespace CodeLists
