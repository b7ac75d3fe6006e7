/*
 * Maps stored Sex and Learn index values to the text of their fixed lists, and keeps a plain-text
 * memo within a length as it changes.
 */
#include "staff/StaffTexts.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVariant>

QStringList SexTexts() {
    return {QStringLiteral("男"), QStringLiteral("女")};
}

QStringList LearnTexts() {
    return {QStringLiteral("本科"), QStringLiteral("大专"), QStringLiteral("中专"),
            QStringLiteral("硕士"), QStringLiteral("博士"), QStringLiteral("技校（职高）"),
            QStringLiteral("高中"), QStringLiteral("初中"), QStringLiteral("小学")};
}

namespace {

// A trimmed value that parses as an in-range index picks its entry; any other value comes back as
// its own text, so on the sex list " 1" gives 女 and "9" gives "9".
QString listText(const QStringList& list, const QVariant& value) {
    bool number = false;
    const int index = value.toString().trimmed().toInt(&number);
    return number && index >= 0 && index < list.size() ? list.at(index) : value.toString();
}

} // namespace

QString SexText(const QVariant& value) {
    return listText(SexTexts(), value);
}

QString LearnText(const QVariant& value) {
    return listText(LearnTexts(), value);
}

void LimitMemo(QPlainTextEdit* memo, int maxLength) {
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, maxLength] {
        const QString text = memo->toPlainText();
        if (text.size() <= maxLength)
            return;
        // Setting the text fires textChanged again, which stops at the length check.
        memo->setPlainText(text.left(maxLength));
        memo->moveCursor(QTextCursor::End);
    });
}
