#include "core/widgets/DateInput.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

bool isDigit(const QString& text) {
    return text.size() == 1 && text.at(0).isDigit();
}

// Whatever a clerk puts between year, month and day: "-", "/", ".", a blank,
// or the Chinese 年 and 月.
bool isSeparator(const QString& text) {
    if (text.size() != 1)
        return false;
    const QChar c = text.at(0);
    return c == u'-' || c == u'/' || c == u'.' || c == u' ' || c == u'年' || c == u'月';
}

} // namespace

// The program's own day format, whatever the machine's locale would show
// ("1 Mar 2024", "3/1/24"); a window may still set another of its own.
DateInput::DateInput(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
}

DateInput::DateInput(const QDate& date, QWidget* parent) : QDateEdit(date, parent) {
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
}

void DateInput::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (plain && isSeparator(text)) {
        const bool alreadyMoved = m_advanced;
        m_typing = m_advanced = false;
        if (!alreadyMoved && currentSectionIndex() + 1 < sectionCount()) {
            setCurrentSectionIndex(currentSectionIndex() + 1);
            setSelectedSection(currentSection());
        }
        event->accept();
        return;
    }
    const bool digit = plain && isDigit(text);
    // Typed over a selection wider than one section (the whole text after
    // Ctrl+A or a drag), the date starts again in the first section: Qt would
    // keep the sections the digits do not reach, the year among them.
    if (digit && lineEdit()->selectedText().size() > sectionText(currentSection()).size()) {
        m_typing = m_advanced = false;
        setCurrentSectionIndex(0);
        setSelectedSection(currentSection());
    }
    if (digit && !m_typing && !lineEdit()->hasSelectedText())
        setSelectedSection(currentSection());
    const int before = currentSectionIndex();
    QDateEdit::keyPressEvent(event);
    const bool moved = currentSectionIndex() != before;
    // A digit rubbed out is part of typing the section, not a move away.
    const bool erasing = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    m_typing = (digit && !moved) || erasing;
    m_advanced = digit && moved;
}

void DateInput::focusInEvent(QFocusEvent* event) {
    m_typing = m_advanced = false;
    QDateEdit::focusInEvent(event);
}

void DateInput::mousePressEvent(QMouseEvent* event) {
    m_typing = m_advanced = false;
    QDateEdit::mousePressEvent(event);
}

bool DateInput::focusNextPrevChild(bool next) {
    // Qt's date editor walks its sections on Tab; here Tab goes on to the next field.
    return QWidget::focusNextPrevChild(next);
}
