#include "staff/AlgorithmHighlighter.h"

#include "staff/WageFormula.h"

#include <QTextDocument>

AlgorithmHighlighter::AlgorithmHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(document) {}

void AlgorithmHighlighter::setErrorLines(const QSet<int>& lines) {
    m_errorLines = lines;
    rehighlight();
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
    if (m_errorLines.contains(currentBlock().blockNumber())) {
        setFormat(0, code, errorColour());
        return;
    }
    for (const QString& word : {QStringLiteral("SET "), QStringLiteral("WHERE ")}) {
        for (int at = 0; (at = int(text.indexOf(word, at, Qt::CaseInsensitive))) >= 0 &&
                         at + word.size() <= code;
             ++at)
            if (at == 0 || text.at(at - 1) == u' ')
                setFormat(at, int(word.size()) - 1, keywordColour());
    }
}
