#pragma once

// The table the control-character tests share: which window, which field,
// the text typed and whether the window takes it. A NUL would be stored by
// SQLite and refused by PostgreSQL; an ESC shows as nothing.

#include "core/widgets/TextInput.h"
#include "support/RecordingPrompt.h"

#include <QList>
#include <QString>
#include <QTest>
#include <utility>

namespace ControlTextTable {

// A window (or dialog) and one of its text fields.
using Field = std::pair<const char*, const char*>;

inline void addColumns() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
}

// For each field a row with a NUL between `head` and `tail` and one with an
// ESC after them: both refused.
inline void addRefused(const QList<Field>& fields, const QString& head, const QString& tail) {
    const QString nul = head + QChar(0) + tail;
    const QString escape = head + tail + QChar(0x1b);
    for (const auto& [window, field] : fields) {
        const QString windowText = QString::fromUtf8(window);
        const QString fieldText = QString::fromUtf8(field);
        QTest::addRow("%s %s NUL", window, field) << windowText << fieldText << nul << false;
        QTest::addRow("%s %s ESC", window, field) << windowText << fieldText << escape << false;
    }
}

// A row's outcome: our message exactly when the text is refused, and one
// row written (or handed on) exactly when it is taken.
inline void verify(const RecordingPrompt& prompt, qint64 written, bool taken) {
    QVERIFY2(prompt.said(TextInput::ControlMessage) != taken,
             qPrintable(prompt.texts().join(QStringLiteral("|"))));
    QCOMPARE(written, qint64(taken ? 1 : 0));
}

} // namespace ControlTextTable
