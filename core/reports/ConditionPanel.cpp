/*
 * Builds a hidden framed strip with an icon and a column of borderless, transparent, read-only
 * line edits, one per requested line. setLines fills the edits and shows the strip, and line reads
 * one back.
 */
#include "core/reports/ConditionPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

ConditionPanel::ConditionPanel(int lines, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("plTital"));
    setFrameShape(QFrame::StyledPanel);
    // More than two lines get 55 pixels; one or two get 40.
    setFixedHeight(lines > 2 ? 55 : 40);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 1, 4, 1);
    m_picture = new QLabel(this);
    m_picture->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32));
    layout->addWidget(m_picture);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < lines; ++i) {
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(true);
        edit->setFrame(false);
        edit->setStyleSheet(QStringLiteral("background: transparent;"));
        texts->addWidget(edit);
        m_lines << edit;
    }
    layout->addLayout(texts, 1);
    hide();
}

void ConditionPanel::setLines(const QStringList& texts) {
    for (int i = 0; i < m_lines.size(); ++i) {
        // value() gives an empty string past the end of texts, so fewer texts than lines clear the
        // remaining lines.
        m_lines[i]->setText(texts.value(i));
        // With the cursor at 0, a long text shows its start.
        m_lines[i]->setCursorPosition(0);
    }
    show();
}

QString ConditionPanel::line(int index) const {
    // An index out of range gives a null string.
    return index >= 0 && index < m_lines.size() ? m_lines[index]->text() : QString();
}
