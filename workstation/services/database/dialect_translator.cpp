/*
 * Translates a batch written in a server SQL dialect into SQLite statements. translateBatch caps
 * the batch size, tokenizes it, and split cuts the tokens into statements, rejecting unbalanced
 * parentheses and nesting deeper than MaxNesting. A statement starting with Exec or Execute is
 * read as a procedure call with literal arguments; other statement words go through Translator.
 * Translator re-emits the tokens, turns quoted texts into numbered parameters ?1, ?2 collected in
 * textValues, and rewrites convert, getdate and a few function names. Every failure names the
 * statement's 1-based index and a shortened quote of its source, and the first failure stops the
 * whole batch.
 */
#include "dialect_translator.h"

#include <algorithm>

#include "sql_tokenizer.h"

namespace kadrix::workstation::sql {
namespace {

using platform::Result;
using platform::Status;

// This is a limit in bytes: quotes in messages are cut at or before 160 bytes.
constexpr size_t MaxQuotedSource = 160;

// Exec and Execute lead to reading a procedure call; the other four go to translation.
const std::string_view StatementWords[] = {"Select", "Insert", "Delete",
                                           "Update", "Exec",   "Execute"};
// Statements of the server dialect this layer refuses. They still start a statement of their
// own, so the refusal names them instead of a syntax error somewhere inside the previous one.
const std::string_view RefusedWords[] = {
    "Create", "Drop",    "Alter",  "Truncate", "Declare", "Begin",     "Commit",  "Rollback",
    "Attach", "Detach",  "Pragma", "Vacuum",   "Reindex", "Analyze",   "Use",     "Grant",
    "Revoke", "Deny",    "Go",     "Merge",    "Print",   "Raiserror", "Waitfor", "Dbcc",
    "Backup", "Restore", "Kill",   "Shutdown", "Bulk",    "With"};

bool isOneOf(const Token& t, const auto& words) {
    return std::any_of(std::begin(words), std::end(words),
                       [&](std::string_view w) { return t.isWord(w); });
}

// Embedded double quotes are doubled, so a"b becomes "a""b".
std::string quoteIdentifier(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

// source is the exact slice of the batch from the first token's start to the last token's end.
struct RawStatement {
    std::vector<Token> tokens;
    std::string source;
};

// The start of a statement for a message: cut at a character's boundary, bytes that are not
// text shown as '?', so the message itself is always text the caller can show.
std::string quoteSource(std::string_view source) {
    std::string quoted;
    size_t i = 0;
    while (i < source.size() && i < MaxQuotedSource) {
        // A zero result means the bytes at i do not start valid text, so a single '?' replaces
        // that one byte and the scan moves on by one.
        if (invalidTextAt(source.substr(i, 4)) == 0) {
            quoted += '?';
            ++i;
            continue;
        }
        const auto lead = static_cast<unsigned char>(source[i]);
        // The character's width follows the UTF-8 lead byte. A three-byte character starting at
        // byte 158 would end at 161, beyond the 160 cap, so the loop stops before it.
        const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (i + length > MaxQuotedSource)
            break;
        quoted += source.substr(i, length);
        i += length;
    }
    // The ellipsis marks any quote that stopped short, including one cut before a wide character.
    if (i < source.size())
        quoted += "...";
    return quoted;
}

// The result reads like "statement 2 (Delete From t)".
std::string describeSource(int index, std::string_view source) {
    return "statement " + std::to_string(index) + " (" + quoteSource(source) + ")";
}

Status statementFailure(int index, std::string_view source, const std::string& why) {
    return Status::failure(describeSource(index, source) + ": " + why);
}

// Where the batch breaks into statements: at a statement keyword outside parentheses, or at a
// semicolon. A Select continues the statement after Union/Except/Intersect and as the source
// of an Insert that has no Values. Nesting (parentheses, Case ... End) deeper than MaxNesting
// fails here, so the translation that follows recurses only that deep.
Result<std::vector<RawStatement>> split(std::string_view batch, std::vector<Token> tokens) {
    std::vector<RawStatement> out;
    std::vector<Token> current;
    int depth = 0;
    int caseDepth = 0;
    bool insertWithoutValues = false;
    bool insertSourceSeen = false;
    // An empty statement is skipped, so ";;" or a trailing ";" yields no statement. Closing
    // happens only at depth 0, so only the Case count needs resetting.
    auto close = [&]() {
        if (current.empty())
            return;
        RawStatement s;
        s.source = std::string(
            batch.substr(current.front().begin, current.back().end - current.front().begin));
        s.tokens = std::move(current);
        current.clear();
        caseDepth = 0;
        out.push_back(std::move(s));
    };
    for (Token& t : tokens) {
        if (depth == 0 && t.isPunctuation(";")) {
            close();
            continue;
        }
        // Refused words also start a statement of their own, so that translateBatch can reject
        // them by name. For example, "Select a From t Delete From t" becomes two statements.
        if (depth == 0 && !current.empty() &&
            (isOneOf(t, StatementWords) || isOneOf(t, RefusedWords))) {
            const Token& previous = current.back();
            // "Select 1 Union All Select 2" stays one statement, because the Select follows All.
            const bool compound =
                t.isWord("Select") && (previous.isWord("Union") || previous.isWord("All") ||
                                       previous.isWord("Except") || previous.isWord("Intersect"));
            // In "Insert Into t (a) Select b From u" the first top-level Select is the insert's
            // source. A later, non-compound Select starts a new statement.
            const bool insertSource =
                t.isWord("Select") && insertWithoutValues && !insertSourceSeen;
            if (insertSource)
                insertSourceSeen = true;
            if (!compound && !insertSource)
                close();
        }
        // The insert flags are recomputed on the first token of each statement.
        if (current.empty()) {
            insertWithoutValues = t.isWord("Insert");
            insertSourceSeen = false;
        }
        // Only a top-level Values counts; a Values inside parentheses leaves the flag set.
        if (depth == 0 && t.isWord("Values"))
            insertWithoutValues = false;
        if (t.isPunctuation("("))
            ++depth;
        if (t.isWord("Case"))
            ++caseDepth;
        // An End with no open Case does not lower the count below zero.
        if (t.isWord("End") && caseDepth > 0)
            --caseDepth;
        // The count is raised before this check, so the (MaxNesting+1)-th level fails, and the
        // quote ends at the token that crossed the limit.
        if (depth + caseDepth > MaxNesting) {
            current.push_back(t);
            const size_t begin = current.front().begin;
            return statementFailure(static_cast<int>(out.size() + 1),
                                    batch.substr(begin, t.end - begin),
                                    "nested deeper than " + std::to_string(MaxNesting) +
                                        " levels (parentheses, convert, Case)");
        }
        // The decrement happens inside the condition, so a ')' with no '(' before it in the
        // statement fails, with the quote ending at that ')'.
        if (t.isPunctuation(")") && --depth < 0) {
            current.push_back(t);
            const size_t begin = current.front().begin;
            return statementFailure(static_cast<int>(out.size() + 1),
                                    batch.substr(begin, t.end - begin),
                                    "unbalanced parentheses: ')' without '('");
        }
        current.push_back(std::move(t));
    }
    // Tokens are still pending here, because statements close only at depth 0.
    if (depth > 0) {
        const size_t begin = current.front().begin;
        return statementFailure(static_cast<int>(out.size() + 1),
                                batch.substr(begin, current.back().end - begin),
                                "unbalanced parentheses: '(' without ')'");
    }
    // A batch with no tokens gives an empty list.
    close();
    return out;
}

// Translator holds a reference to the statement's tokens, so they must outlive it; in
// translateBatch they belong to the raw statement being translated. The token count stands for "no
// match" in matching_.
class Translator {
  public:
    // The parentheses are paired once up front, so finding a closing one costs nothing however
    // long or deeply nested the statement is.
    explicit Translator(const std::vector<Token>& tokens)
        : tokens_(tokens), matching_(tokens.size(), tokens.size()) {
        std::vector<size_t> open;
        for (size_t i = 0; i < tokens_.size(); ++i) {
            // A ')' that has no '(' is left unpaired; split has already rejected such statements.
            if (tokens_[i].isPunctuation("(")) {
                open.push_back(i);
            } else if (tokens_[i].isPunctuation(")") && !open.empty()) {
                matching_[open.back()] = i;
                open.pop_back();
            }
        }
    }

    // The parameter texts move into out only after the whole statement has translated.
    Status run(DialectStatement& out) {
        std::string sql;
        if (Status s = emitRange(0, tokens_.size(), sql); !s)
            return s;
        out.sql = std::move(sql);
        out.textValues = std::move(values_);
        return {};
    }

  private:
    static void append(std::string& sql, const Token& t, std::string_view text) {
        // A space is added only where the source had whitespace before the token, and never at the
        // very start, so "count(a)" stays tight.
        if (!sql.empty() && t.spaceBefore)
            sql += ' ';
        sql += text;
    }

    // The closing parenthesis that matches the one at `open`, the token count when none does.
    size_t matching(size_t open) const { return matching_[open]; }

    bool callFollows(size_t i) const {
        return i + 1 < tokens_.size() && tokens_[i + 1].isPunctuation("(");
    }

    // Text literals are numbered across the whole statement, including those inside convert
    // values. For example, Select 'x' As 'n' From t Where a = 'y' becomes Select ?1 As "n" From t
    // Where a = ?2 with the values x and y.
    Status emitRange(size_t begin, size_t end, std::string& sql) {
        for (size_t i = begin; i < end; ++i) {
            const Token& t = tokens_[i];
            switch (t.kind) {
                case TokenKind::String:
                    // After AS a quoted text is the server's way of writing a column name.
                    if (i > begin && tokens_[i - 1].isWord("As")) {
                        append(sql, t, quoteIdentifier(t.text));
                    } else {
                        values_.push_back(t.text);
                        append(sql, t, "?" + std::to_string(values_.size()));
                    }
                    break;
                case TokenKind::DoubleQuoted:
                case TokenKind::QuotedIdentifier:
                    append(sql, t, quoteIdentifier(t.text));
                    break;
                case TokenKind::Number:
                case TokenKind::Punctuation:
                    append(sql, t, t.text);
                    break;
                case TokenKind::Identifier: {
                    // An identifier may consume more tokens; the loop's increment then moves past
                    // the last one it used.
                    auto next = emitIdentifier(i, end, sql);
                    if (!next)
                        return next.status();
                    i = *next;
                    break;
                }
            }
        }
        return {};
    }

    // Emits the identifier at `i` (rewriting the dialect's functions) and returns the index of
    // the last token it consumed.
    Result<size_t> emitIdentifier(size_t i, size_t end, std::string& sql) {
        const Token& t = tokens_[i];
        // The server's recursive common table expressions can run without end.
        if (t.isWord("With"))
            return Status::failure("common table expressions ('With') are not supported");
        // A rewrite happens only when the very next token is '('.
        if (callFollows(i)) {
            if (t.isWord("convert"))
                return emitConvert(i, end, sql);
            if (t.isWord("getdate")) {
                if (i + 2 >= end || !tokens_[i + 2].isPunctuation(")"))
                    return Status::failure("getdate() takes no arguments");
                // The returned index is that of the ')', so both parentheses are consumed along
                // with the name.
                append(sql, t, "kx_now()");
                return i + 2;
            }
            static const std::pair<std::string_view, std::string_view> renamed[] = {
                {"IsNull", "ifnull"},
                {"RTrim", "rtrim"},
                {"LTrim", "ltrim"},
                {"Upper", "upper"},
                {"Lower", "lower"}};
            for (const auto& [dialect, sqlite] : renamed) {
                if (t.isWord(dialect)) {
                    // Only the name is replaced; returning i lets the argument list be emitted as
                    // usual.
                    append(sql, t, sqlite);
                    return i;
                }
            }
        }
        append(sql, t, t.text);
        // The server lets Delete and Insert go without From and Into; SQLite needs them.
        if ((t.isWord("Delete") && i + 1 < end && !tokens_[i + 1].isWord("From")) ||
            (t.isWord("Insert") && i + 1 < end && !tokens_[i + 1].isWord("Into")))
            sql += t.isWord("Delete") ? " FROM" : " INTO";
        return i;
    }

    // convert(type[(n[,m])], expression) becomes CAST(expression AS <SQLite type>).
    Result<size_t> emitConvert(size_t i, size_t end, std::string& sql) {
        // For example, convert(varchar(20), a + 1) becomes CAST(a + 1 AS TEXT), and the size list
        // is dropped.
        const size_t open = i + 1;
        const size_t close = matching(open);
        // matching returns the token count when no ')' pairs with the '(', which this comparison
        // also catches.
        if (close >= end)
            return Status::failure("convert without its closing parenthesis");
        size_t p = open + 1;
        if (p >= close || tokens_[p].kind != TokenKind::Identifier)
            return Status::failure("convert needs a type");
        const Token& type = tokens_[p++];
        const char* target = nullptr;
        for (std::string_view w : {"varchar", "nvarchar", "char", "nchar", "text", "ntext"})
            if (type.isWord(w))
                target = "TEXT";
        for (std::string_view w : {"int", "integer", "bigint", "smallint", "tinyint", "bit"})
            if (type.isWord(w))
                target = "INTEGER";
        for (std::string_view w : {"float", "real", "decimal", "numeric", "money"})
            if (type.isWord(w))
                target = "REAL";
        if (!target)
            return Status::failure("convert to the type '" + type.text + "' is not supported");
        if (p < close && tokens_[p].isPunctuation("(")) {
            const size_t sizeClose = matching(p);
            // The size list may hold only numbers, commas and max, as in (10,2) or (max).
            for (size_t k = p + 1; k < sizeClose; ++k)
                if (tokens_[k].kind != TokenKind::Number && !tokens_[k].isPunctuation(",") &&
                    !tokens_[k].isWord("max"))
                    return Status::failure("malformed size of the type in convert");
            p = sizeClose + 1;
        }
        if (p >= close || !tokens_[p].isPunctuation(","))
            return Status::failure("convert needs a type and a value separated by ','");
        const size_t valueBegin = p + 1;
        // Only the value's own level is looked at; nested groups are stepped over whole.
        for (size_t k = valueBegin; k < close; ++k) {
            if (tokens_[k].isPunctuation("("))
                k = matching(k);
            else if (tokens_[k].isPunctuation(","))
                return Status::failure("convert with a style argument is not supported");
        }
        if (valueBegin >= close)
            return Status::failure("convert without a value");
        append(sql, tokens_[i], "CAST(");
        // The value is emitted into its own string so that no space lands between "CAST(" and the
        // value.
        std::string inner;
        if (Status s = emitRange(valueBegin, close, inner); !s)
            return s;
        sql += inner + " AS " + target + ")";
        return close;
    }

    const std::vector<Token>& tokens_;
    std::vector<size_t> matching_;
    // values_ collects the text literals in the order they appear; run hands them over in that
    // order.
    std::vector<std::string> values_;
};

// Exec name arg, arg, ...: each argument is a number (with its sign), a quoted text or a
// double-quoted text.
Status readProcedureCall(const std::vector<Token>& tokens, ProcedureCall& call) {
    // Token 0 is the Exec word itself; the procedure name may be a plain or a quoted identifier.
    size_t i = 1;
    if (i >= tokens.size() ||
        (tokens[i].kind != TokenKind::Identifier && tokens[i].kind != TokenKind::QuotedIdentifier))
        return Status::failure("Exec needs a procedure name");
    call.name = tokens[i++].text;
    // An owner prefix (dbo.name) names the same procedure.
    if (i + 1 < tokens.size() && tokens[i].isPunctuation(".") &&
        tokens[i + 1].kind == TokenKind::Identifier && !tokens[i].spaceBefore &&
        !tokens[i + 1].spaceBefore) {
        call.name = tokens[i + 1].text;
        i += 2;
    }
    while (i < tokens.size()) {
        ProcedureArgument arg;
        const Token& t = tokens[i];
        if (t.kind == TokenKind::String || t.kind == TokenKind::DoubleQuoted) {
            arg.kind = ProcedureArgument::Kind::Text;
            arg.text = t.text;
            ++i;
        } else if ((t.isPunctuation("-") || t.isPunctuation("+")) && i + 1 < tokens.size() &&
                   tokens[i + 1].kind == TokenKind::Number) {
            arg.text = (t.text == "-" ? "-" : "") + tokens[i + 1].text;
            i += 2;
        } else if (t.kind == TokenKind::Number) {
            arg.text = t.text;
            ++i;
        } else {
            return Status::failure("argument " + std::to_string(call.arguments.size() + 1) +
                                   " of " + call.name + " is not a number or a quoted text: '" +
                                   t.text + "'");
        }
        call.arguments.push_back(std::move(arg));
        // A missing comma or a trailing comma fails, giving the number of arguments read so far:
        // "Exec p 1 2" fails after argument 1.
        if (i == tokens.size())
            break;
        if (!tokens[i].isPunctuation(",") || i + 1 == tokens.size())
            return Status::failure("malformed argument list of " + call.name + " after argument " +
                                   std::to_string(call.arguments.size()));
        ++i;
    }
    return {};
}

}  // namespace

std::string DialectStatement::describe() const {
    return describeSource(index, source);
}

Result<std::vector<DialectStatement>> translateBatch(std::string_view batch) {
    // The size is checked before tokenizing, so an oversized batch is never read, and its quote
    // stays within 160 bytes.
    if (batch.size() > MaxBatchBytes)
        return Status::failure("cannot read the statements (" + quoteSource(batch) +
                               "): " + std::to_string(batch.size()) +
                               " bytes, more than a batch may have (" +
                               std::to_string(MaxBatchBytes) + ")");
    auto tokens = tokenize(batch);
    if (!tokens)
        return Status::failure("cannot read the statements (" + quoteSource(batch) +
                               "): " + tokens.message());
    auto raw = split(batch, std::move(tokens).value());
    if (!raw)
        return raw.status();

    std::vector<DialectStatement> out;
    for (const RawStatement& r : raw.value()) {
        DialectStatement s;
        // The index counts from 1 and matches split's numbering, because statements come out in
        // order and split names its failing statement as the count so far plus one.
        s.index = static_cast<int>(out.size() + 1);
        s.source = r.source;
        // front() is always present, because split never emits an empty statement.
        const Token& first = r.tokens.front();
        if (first.isWord("Exec") || first.isWord("Execute")) {
            s.isProcedure = true;
            if (Status st = readProcedureCall(r.tokens, s.call); !st)
                return statementFailure(s.index, s.source, st.message());
        } else if (isOneOf(first, StatementWords)) {
            Translator translator(r.tokens);
            if (Status st = translator.run(s); !st)
                return statementFailure(s.index, s.source, st.message());
        } else {
            return statementFailure(s.index, s.source,
                                    "unsupported statement '" + first.text + "'");
        }
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace kadrix::workstation::sql
