/*
 * Checks a typed text against its column's character limit and the control-character rule before
 * anything is saved, warning the user in a message that names the field after its label.
 */
#include "masterdata/FieldLimits.h"

#include "core/platform/Prompt.h"
#include "core/widgets/TextInput.h"

#include <QList>

namespace FieldLimits {

QString TooLongMessage(const QString& label, int limit) {
    QString name = label;
    name.remove(QChar(u' ')).remove(QChar(u'\u3000')).remove(QChar(u'：')).remove(QChar(u':'));
    return name + QStringLiteral("不能超过") + QString::number(limit) + QStringLiteral("个字符!");
}

bool Fits(const QString& text, int limit, const QString& label, bool multiLine) {
    // The control check runs first, so a text that is too long and also holds a control character
    // gets only the control message.
    if (!TextInput::acceptable(text, multiLine)) {
        Prompt::warning(TextInput::ControlMessage, Title);
        return false;
    }
    // The database counts characters, not UTF-16 units.
    if (limit <= 0 || text.toUcs4().size() <= limit)
        return true;
    Prompt::warning(TooLongMessage(label, limit), Title);
    return false;
}

} // namespace FieldLimits
