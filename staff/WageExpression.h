#pragma once

#include <QList>
#include <QString>
#include <vector>

// A wage statement read into a small tree, the one reading the type reading,
// the check and the run all use: the program evaluates the statements
// itself, so both backends compute them alike.
namespace WageFormula {

// What a part of a statement yields, as the type reading decides it. A
// string literal stays `Literal` until its neighbour gives it a type.
enum class ValueType { Null, Integer, Decimal, Text, Truth, Literal };

struct Node {
    enum Kind {
        Number,   // text: the literal as written
        String,   // text: the literal's content
        Null,     //
        Item,     // text: the name as written; column: its place in a row
        Sign,     // text: "-" or "+"; one child
        Not,      // one child
        Binary,   // text: AND, OR, a comparison, || or arithmetic; two children
        IsNull,   // negated: IS NOT NULL
        In,       // children: the operand, then the list
        Between,  // children: the operand, the low and the high end
        Like,     // children: the text and the pattern
        Case,     // simple: the operand first; then WHEN and THEN pairs; the ELSE last
        Coalesce, // children: the arguments
        Round,    // one child; places: the places written
        Abs,      // one child
        Cast,     // one child; text: the type word; size: its length, or precision and scale
    };
    Kind kind = Null;
    QString text;
    qsizetype at = 0; // where it begins in the statement
    QList<int> children;
    QList<int> size;
    int places = 0;
    bool negated = false; // NOT IN, NOT BETWEEN, NOT LIKE, IS NOT NULL
    bool simple = false;  // a CASE with an operand
    bool hasElse = false;
    int column = -1;                  // set when the run binds the items
    ValueType type = ValueType::Null; // set by the type reading
};

struct Tree {
    struct Assignment {
        QString item; // as written
        qsizetype at = 0;
        int value = -1; // the node
        int column = -1;
    };
    std::vector<Node> nodes;
    QList<Assignment> assignments;
    int condition = -1; // the WHERE part's node; -1 for every row
    // Why the statement does not read whole: it fails alone.
    QString fault;
    // What the statement check refuses before anything runs: ROUND's places
    // not a whole number written out, nesting past `NestingLimit`.
    QString refusal;
};

// How deep brackets, function calls and CASE may nest.
inline constexpr int NestingLimit = 64;

// Reads "UPDATE TabSalary " + SET list + optional WHERE part with
// PostgreSQL's precedence.
Tree parse(const QString& statement);

} // namespace WageFormula
