/*
 * Colours each line on its own pass, carrying an open-string flag to the next line through the
 * block state, and marks refused lines with per-block user data that travels with its line.
 * setErrorLines stores these marks and re-runs the colouring, highlightBlock reads them back, and
 * errorLines collects the current numbers of the marked blocks.
 */
#include "staff/AlgorithmHighlighter.h"

#include "staff/WageFormula.h"

#include <QTextBlock>
#include <QTextDocument>

namespace {
// Marks a line that the last check refused.
class ErrorMark : public QTextBlockUserData {};
} // namespace

AlgorithmHighlighter::AlgorithmHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(document) {}

void AlgorithmHighlighter::setErrorLines(const QSet<int>& lines) {
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        block.setUserData(lines.contains(block.blockNumber()) ? new ErrorMark : nullptr);
    // The marks are only read inside highlightBlock, so every line is coloured again at once.
    rehighlight();
}

QSet<int> AlgorithmHighlighter::errorLines() const {
    QSet<int> lines;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        if (dynamic_cast<ErrorMark*>(block.userData()))
            lines.insert(block.blockNumber());
    return lines;
}

QColor AlgorithmHighlighter::keywordColour() {
    return QColor(Qt::blue);
}

QColor AlgorithmHighlighter::commentColour() {
    return QColor(Qt::darkGreen);
}

QColor AlgorithmHighlighter::errorColour() {
    return QColor(Qt::red);
}

void AlgorithmHighlighter::highlightBlock(const QString& text) {
    // A string left open on the line above runs on: its "//" is no comment.
    bool inString = previousBlockState() == 1;
    const int comment = WageFormula::commentStart(text, inString);
    setCurrentBlockState(inString ? 1 : 0);
    const int code = comment < 0 ? int(text.size()) : comment;
    if (comment >= 0)
        setFormat(comment, int(text.size()) - comment, commentColour());
    // A refused line is red up to its comment and gets no keyword colour.
    if (dynamic_cast<ErrorMark*>(currentBlockUserData())) {
        setFormat(0, code, errorColour());
        return;
    }
    // The trailing blank limits matches to whole words and stays uncoloured, and a match must end
    // before the comment: in "x = 1 // set y" the "set " at 9 lies past the comment at 6, which
    // ends the search.
    for (const QString& word : {QStringLiteral("SET "), QStringLiteral("WHERE ")}) {
        for (int at = 0; (at = int(text.indexOf(word, at, Qt::CaseInsensitive))) >= 0 &&
                         at + word.size() <= code;
             ++at)
            if (at == 0 || text.at(at - 1) == u' ')
                setFormat(at, int(word.size()) - 1, keywordColour());
    }
}
