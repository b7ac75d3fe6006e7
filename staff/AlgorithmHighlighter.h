#pragma once

#include <QSet>
#include <QSyntaxHighlighter>

// Colours an algorithm text line by line, also while typing: comments from
// "//" green, SET and WHERE blue where they begin a word after a blank or the
// line's start, and lines a check refused red up to their comment.
class AlgorithmHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit AlgorithmHighlighter(QTextDocument* document);

    // Lines (0-based) shown red until the next check or the next algorithm.
    // The mark stays with its line while lines are added or removed above it.
    void setErrorLines(const QSet<int>& lines);
    QSet<int> errorLines() const;

    static QColor keywordColour();
    static QColor commentColour();
    static QColor errorColour();

protected:
    void highlightBlock(const QString& text) override;
};
