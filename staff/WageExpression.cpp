/*
 * Reads a statement's tokens into a flat tree by precedence climbing. `parse` makes a Parser,
 * whose `read` walks SET, the assignments and an optional WHERE, and reads each value through
 * `expression`, `prefix` and the word forms. Nodes go into one vector and name their children by
 * index; each child is added before its parent. Failures set either `fault` (the tokens do not
 * read) or `refusal` (a limit). Only the first one sticks, and once either is set, `take`, `word`
 * and `prefix` consume nothing, so the parse unwinds with the nodes it has.
 */
#include "staff/WageExpression.h"

#include "staff/WageFormula.h"
#include "staff/WageScan.h"

#include <optional>

namespace WageFormula {

namespace {

using Scan::Token;

// How tightly the operators bind, PostgreSQL's order, the loosest first.
enum Level {
    // Starting at 1 keeps 0 free for `expression`'s "no unchained operator yet", a value that no
    // level equals.
    Lowest = 1,
    OrLevel = Lowest,
    AndLevel,
    NotLevel,     // prefix NOT
    IsLevel,      // IS [NOT] NULL
    CompareLevel, // = <> != < > <= >=
    RangeLevel,   // [NOT] BETWEEN, [NOT] IN, [NOT] LIKE
    OtherLevel,   // ||
    SumLevel,     // + -
    ProductLevel, // * / %
    SignLevel,    // prefix - +
};

// The one table of infix operators. Those that do not chain refuse a second
// of their level behind them ("a < b < c"), as PostgreSQL does.
struct Infix {
    const char* text; // a word in upper case or an operator
    Level level;
    bool chains;
};
// `infixHere` searches this table by the token's text. A text absent here, such as a NOT not
// followed by BETWEEN, IN or LIKE, ends the expression at that token.
constexpr Infix InfixOperators[] = {
    {"OR", OrLevel, true},       {"AND", AndLevel, true},        {"IS", IsLevel, false},
    {"=", CompareLevel, false},  {"<>", CompareLevel, false},    {"!=", CompareLevel, false},
    {"<", CompareLevel, false},  {">", CompareLevel, false},     {"<=", CompareLevel, false},
    {">=", CompareLevel, false}, {"BETWEEN", RangeLevel, false}, {"IN", RangeLevel, false},
    {"LIKE", RangeLevel, false}, {"||", OtherLevel, true},       {"+", SumLevel, true},
    {"-", SumLevel, true},       {"*", ProductLevel, true},      {"/", ProductLevel, true},
    {"%", ProductLevel, true},
};

class Parser {
public:
    explicit Parser(const QString& statement)
        : m_statement(statement), m_tokens(Scan::tokens(statement, StatementPrefix.size())) {}

    Tree read() {
        statement();
        return std::move(m_tree);
    }

private:
    // Past the last token it returns one default Token shared by every call, so look-ahead of any
    // distance stays in range.
    const Token& peek(qsizetype ahead = 0) const {
        static const Token end;
        return m_at + ahead < m_tokens.size() ? m_tokens.at(m_at + ahead) : end;
    }
    bool isWord(const Token& token, const char* word) const {
        return token.kind == Token::Word && token.text == QLatin1String(word);
    }
    // `take` and `word` advance only on a match and only while nothing is broken. This is what
    // lets a failed parse fall through its remaining steps without moving.
    bool take(Token::Kind kind) {
        if (broken() || peek().kind != kind)
            return false;
        ++m_at;
        return true;
    }
    bool word(const char* text) {
        if (broken() || !isWord(peek(), text))
            return false;
        ++m_at;
        return true;
    }
    bool broken() const { return !m_tree.fault.isEmpty() || !m_tree.refusal.isEmpty(); }
    // The statement does not read whole where the current token stands.
    void unreadable() {
        // The message quotes up to 12 characters of the statement from the token's offset; the end
        // of input gets the message for an incomplete statement instead.
        if (broken())
            return;
        const Token& token = peek();
        m_tree.fault = token.kind == Token::End ? QStringLiteral("语句不完整")
                                                : QStringLiteral("语句无法完整识别：“%1”处有误")
                                                      .arg(m_statement.mid(token.at, 12).trimmed());
    }
    void expect(bool taken) {
        if (!taken)
            unreadable();
    }
    // A refusal never replaces an earlier fault, and a fault never replaces a refusal, because
    // `unreadable` also checks `broken`.
    void refuse(const QString& why) {
        if (!broken())
            m_tree.refusal = why;
    }

    // Returns the new node's index, its place in `nodes`. The callers evaluate the children first,
    // so every child index is below its parent's.
    int add(Node::Kind kind, const Token& token, QList<int> children = {}) {
        Node node;
        node.kind = kind;
        node.text = token.text;
        node.at = token.at;
        node.children = std::move(children);
        m_tree.nodes.push_back(std::move(node));
        return int(m_tree.nodes.size()) - 1;
    }

    // Example: "SET a = b + 1, c = 2 WHERE a > 0" gives two assignments and a condition node. A
    // leftover token, as in "SET a = 1 2", meets the final check for the end and is a fault.
    void statement() {
        expect(word("SET"));
        do {
            // Copied before it is consumed, so the assignment keeps the name's text and offset.
            const Token target = peek();
            expect(take(Token::Name));
            // The "=" is only checked here. It is consumed after the broken test, so a fault
            // leaves no half-made assignment.
            expect(peek().kind == Token::Operator && peek().text == QStringLiteral("="));
            if (broken())
                return;
            ++m_at;
            const int value = expression(Lowest);
            m_tree.assignments.append({target.text, target.at, value, -1});
        } while (take(Token::Comma));
        if (word("WHERE"))
            m_tree.condition = expression(Lowest);
        expect(peek().kind == Token::End);
    }

    // The infix operator at the current token: its table row, how many
    // tokens it takes and whether a NOT comes first.
    struct Found {
        const Infix* infix = nullptr;
        int length = 1;
        bool negated = false;
    };
    // NOT counts as an infix operator only before BETWEEN, IN or LIKE. It then spans two tokens
    // and the table row is the second word's.
    Found infixHere() const {
        Found found;
        const Token& token = peek();
        QString text;
        if (token.kind == Token::Word && token.text == QStringLiteral("NOT")) {
            const Token& next = peek(1);
            if (next.kind != Token::Word ||
                !(next.text == QStringLiteral("BETWEEN") || next.text == QStringLiteral("IN") ||
                  next.text == QStringLiteral("LIKE")))
                return found;
            text = next.text;
            found.length = 2;
            found.negated = true;
        } else if (token.kind == Token::Word || token.kind == Token::Operator) {
            text = token.text;
        } else {
            return found;
        }
        for (const Infix& infix : InfixOperators)
            if (text == QLatin1String(infix.text)) {
                found.infix = &infix;
                break;
            }
        return found;
    }

    // Takes every operator at level `least` or above. The right side is read at one level higher,
    // so equal levels group to the left: "a - b - c" is (a - b) - c. Example, "1 + 2 * 3": + takes
    // the right side at ProductLevel, which takes "2 * 3" whole, giving 1 + (2 * 3).
    int expression(int least) {
        int left = prefix();
        int unchained = 0; // the level of the last operator that does not chain
        while (!broken()) {
            const Found found = infixHere();
            if (!found.infix || found.infix->level < least)
                break;
            // A second non-chaining operator at the same level is a fault, so "a < b = c" reads no
            // further than b. Operators of other levels in between do not reset this.
            if (!found.infix->chains && found.infix->level == unchained) {
                unreadable();
                break;
            }
            // The operator's own token: for NOT BETWEEN the BETWEEN word, so the node's text and
            // offset are those of BETWEEN, and `negated` carries the NOT.
            const Token token = peek(found.length - 1);
            m_at += found.length;
            const QString op = QLatin1String(found.infix->text);
            if (op == QStringLiteral("IS")) {
                const bool negated = word("NOT");
                expect(word("NULL"));
                left = add(Node::IsNull, token, {left});
                m_tree.nodes[left].negated = negated;
            } else if (op == QStringLiteral("BETWEEN")) {
                // The bounds are read at OtherLevel, so the AND between them is not taken as a
                // logical AND. In "x BETWEEN 1 AND 2 AND y", the high end stops at the second AND,
                // which this loop then takes.
                const int low = expression(OtherLevel);
                expect(word("AND"));
                const int high = expression(OtherLevel);
                left = add(Node::Between, token, {left, low, high});
                m_tree.nodes[left].negated = found.negated;
            } else if (op == QStringLiteral("IN")) {
                QList<int> list{left};
                expect(take(Token::Open));
                do
                    list << expression(Lowest);
                while (take(Token::Comma));
                expect(take(Token::Close));
                left = add(Node::In, token, list);
                m_tree.nodes[left].negated = found.negated;
            } else if (op == QStringLiteral("LIKE")) {
                // The pattern is read at OtherLevel: "a LIKE b || '%'" joins the pattern, but a
                // comparison after it does not belong to it.
                const int pattern = expression(RangeLevel + 1);
                left = add(Node::Like, token, {left, pattern});
                m_tree.nodes[left].negated = found.negated;
            } else {
                // A plain Binary node's text is the operator as scanned, AND and OR included.
                const int right = expression(found.infix->level + 1);
                left = add(Node::Binary, token, {left, right});
            }
            if (!found.infix->chains)
                unchained = found.infix->level;
        }
        return left;
    }

    // Consumes one token and dispatches on its kind. A token that cannot begin an operand is
    // stepped back over, so the fault quotes it. It returns -1 once broken.
    int prefix() {
        const Token token = peek();
        if (broken())
            return -1;
        ++m_at;
        switch (token.kind) {
        case Token::NumberLiteral:
            return add(Node::Number, token);
        case Token::StringLiteral:
            return add(Node::String, token);
        case Token::Name:
            return add(Node::Item, token);
        case Token::Operator:
            if (token.text == QStringLiteral("-") || token.text == QStringLiteral("+"))
                return add(Node::Sign, token, {expression(SignLevel)});
            break;
        // A bracket counts toward the nesting limit but adds no node; the inner expression's index
        // stands for it.
        case Token::Open: {
            if (!deeper())
                return -1;
            const int inner = expression(Lowest);
            expect(take(Token::Close));
            --m_depth;
            return inner;
        }
        case Token::Word:
            return wordPrefix(token);
        default:
            break;
        }
        --m_at;
        unreadable();
        return -1;
    }

    // The depth is raised before the test, so the level past NestingLimit is the one refused.
    bool deeper() {
        if (++m_depth > NestingLimit) {
            refuse(QStringLiteral("括号、函数和 CASE 最多嵌套%1层").arg(NestingLimit));
            return false;
        }
        return true;
    }

    // NOT reads its operand at NotLevel, so "NOT a = b" is NOT (a = b), while "NOT a AND b" is
    // (NOT a) AND b.
    int wordPrefix(const Token& token) {
        if (token.text == QStringLiteral("NOT"))
            return add(Node::Not, token, {expression(NotLevel)});
        if (token.text == QStringLiteral("NULL"))
            return add(Node::Null, token);
        // CASE and the four functions count toward the nesting limit. An unknown word also passes
        // through here before it is stepped back over and reported.
        if (!deeper())
            return -1;
        int node = -1;
        if (token.text == QStringLiteral("CASE")) {
            node = caseExpression(token);
        } else if (token.text == QStringLiteral("COALESCE") ||
                   token.text == QStringLiteral("ABS") || token.text == QStringLiteral("ROUND") ||
                   token.text == QStringLiteral("CAST")) {
            expect(take(Token::Open));
            if (token.text == QStringLiteral("COALESCE")) {
                QList<int> arguments;
                do
                    arguments << expression(Lowest);
                while (take(Token::Comma));
                node = add(Node::Coalesce, token, arguments);
            } else if (token.text == QStringLiteral("ABS")) {
                node = add(Node::Abs, token, {expression(Lowest)});
            } else if (token.text == QStringLiteral("ROUND")) {
                node = add(Node::Round, token, {expression(Lowest)});
                // Without a comma the node keeps `places` at 0.
                if (take(Token::Comma))
                    m_tree.nodes[node].places = places();
            } else {
                node = cast(token);
            }
            expect(take(Token::Close));
        } else {
            --m_at;
            unreadable();
        }
        --m_depth;
        return node;
    }

    // ROUND's places: a whole number written out, with its sign, so the
    // check knows them before anything runs.
    int places() {
        // Only an optionally signed number literal without a point, followed by ")" or ",", is
        // accepted; anything else is a refusal, not a fault.
        if (broken())
            return 0;
        qsizetype k = 0;
        bool negative = false;
        if (peek().kind == Token::Operator &&
            (peek().text == QStringLiteral("-") || peek().text == QStringLiteral("+"))) {
            negative = peek().text == QStringLiteral("-");
            k = 1;
        }
        const Token& number = peek(k);
        const bool whole = number.kind == Token::NumberLiteral && !number.text.contains(u'.');
        const Token::Kind next = peek(k + 1).kind;
        // A third argument is left to the caller, which finds it unreadable.
        if (!whole || (next != Token::Close && next != Token::Comma)) {
            refuse(QStringLiteral("ROUND 的位数只能写整数，如 ROUND(x, 2) 或 ROUND(x, -1)"));
            return 0;
        }
        m_at += k + 1;
        // Past 100 places either way every figure comes out alike.
        bool fits = false;
        const qint64 written = number.text.toLongLong(&fits);
        // A value past 100, or too long for qint64, becomes 100, so "ROUND(x, -250)" gives -100.
        const int places = fits ? int(qMin<qint64>(written, 100)) : 100;
        return negative ? -places : places;
    }

    // The node is added with its operand, and its text is then overwritten with the type word.
    // Example: "CAST(x AS NUMERIC(12, 2))" gives text NUMERIC and size {12, 2}.
    int cast(const Token& token) {
        const int node = add(Node::Cast, token, {expression(Lowest)});
        expect(word("AS"));
        const Token type = peek();
        expect(take(Token::Word) && Scan::typeWords().contains(type.text));
        QList<int> size;
        // Each size is read from the token's text before the token is consumed; it is accepted
        // only when that text is a whole int and the token is a number literal.
        if (take(Token::Open)) {
            do {
                bool whole = false;
                size << peek().text.toInt(&whole);
                expect(whole && take(Token::NumberLiteral));
            } while (take(Token::Comma));
            expect(take(Token::Close));
        }
        m_tree.nodes[node].text = type.text;
        m_tree.nodes[node].size = size;
        return node;
    }

    // Example: "CASE a WHEN 1 THEN 'x' ELSE 'y' END" gives the children [a, 1, 'x', 'y'], with
    // `simple` and `hasElse` set. At least one WHEN is required.
    int caseExpression(const Token& token) {
        QList<int> children;
        // A CASE is simple whenever its first token is not WHEN.
        const bool simple = !isWord(peek(), "WHEN");
        if (simple)
            children << expression(Lowest);
        bool branch = false;
        while (word("WHEN")) {
            branch = true;
            children << expression(Lowest);
            expect(word("THEN"));
            children << expression(Lowest);
        }
        expect(branch);
        const bool otherwise = word("ELSE");
        if (otherwise)
            children << expression(Lowest);
        expect(word("END"));
        const int node = add(Node::Case, token, children);
        m_tree.nodes[node].simple = simple;
        m_tree.nodes[node].hasElse = otherwise;
        return node;
    }

    // A reference: the statement handed to the constructor must outlive the Parser, as `parse`'s
    // argument does.
    const QString& m_statement;
    const QList<Token> m_tokens;
    qsizetype m_at = 0;
    int m_depth = 0;
    Tree m_tree;
};

} // namespace

// `read` moves the tree out, so each Parser reads once.
Tree parse(const QString& statement) {
    return Parser(statement).read();
}

} // namespace WageFormula
