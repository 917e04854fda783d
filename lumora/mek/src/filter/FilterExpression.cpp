/*
 * Turns one line of text into a filter tree. The text is cut into tokens, a state machine reads
 * them one by one and makes a leaf filter for each comparison, and the leaves are finally put
 * under a single AND or OR root. There is no precedence or nesting, so the first conjunction
 * settles the kind of root and a different one later is an error. All parsing state is local to
 * the call, and bad input leaves through an exception, never as a partial tree.
 */
#include "filter/FilterExpression.h"

#include "utility/NumberText.h"

#include <Poco/Exception.h>
#include <Poco/Logger.h>
#include <Poco/String.h>

namespace mek {

namespace {

Poco::Logger& logger()
{
    static Poco::Logger& instance = Poco::Logger::get("mek.filter.Filter");
    return instance;
}

// Logs (when error priority is on) and throws; the logged and the thrown
// texts differ as the editor's messages have always done.
[[noreturn]] void fail(const std::string& logText, const std::string& thrownText, const std::string& token)
{
    if (logger().error())
        logger().error(logText + token);
    throw Poco::Exception(thrownText + token);
}

// A typed value token may carry a leading "+" ("+0" is an integer filter, as
// users write it); past that sign it is digits only, so "1,0" never reads as
// ten.
bool parseInteger(const std::string& token, int32_t& value)
{
    // Only a plus followed by something other than a minus is cut off: "+7" is read as 7, but
    // "+-5" is passed on whole so that it is not taken for -5. A lone "+" is passed on as well.
    const bool plus = token.size() > 1 && token[0] == '+' && token[1] != '-';
    int parsed = 0;
    if (!lumora::utility::tryParseInteger(plus ? token.substr(1) : token, parsed))
        return false;
    value = parsed;
    return true;
}

// Parser states; see parseFilterExpression.
enum State
{
    KEY = 0,
    OPERATOR = 1,
    VALUE = 2,
    CONJUNCTION = 3,
    LIST_OPEN = 4,
    LIST = 5
};

// List states inside "[ ... ]".
enum ListState
{
    // Right after "[": an integer or "]" may follow, so "[]" is a valid empty list.
    OPENED = 0,
    // Only "," or "]" may follow.
    AFTER_VALUE = 1,
    // Only an integer may follow, so "[1,]" is rejected.
    AFTER_COMMA = 2
};

const char* const WHITE_SPACE = " \t\n\r\v\f";

std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(WHITE_SPACE);
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(WHITE_SPACE);
    return text.substr(first, last - first + 1);
}

} // namespace

// Cuts before and after each bracket and comma: "[0,1]" gives "[", "0", ",", "1", "]". This makes
// blanks inside lists optional.
void splitFilterToken(const std::string& token, std::vector<std::string>& tokens)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < token.size(); ++i)
    {
        const char c = token[i];
        if (c != '[' && c != ']' && c != ',')
            continue;
        // Skips the empty stretch between neighbouring delimiters, so "[]" gives two tokens and
        // not three.
        if (i > start)
            tokens.push_back(token.substr(start, i - start));
        tokens.push_back(std::string(1, c));
        start = i + 1;
    }
    if (start < token.size())
        tokens.push_back(token.substr(start));
}

// Only the space character separates pieces. Other white space is trimmed from the ends of a piece
// but does not split it, so a tab between key and operator leaves them one token.
std::vector<std::string> tokenizeFilterExpression(const std::string& expression)
{
    std::vector<std::string> tokens;
    std::size_t start = 0;
    // With start equal to the size, the last round sees an empty piece and drops it. An empty text
    // thus gives no tokens.
    while (start <= expression.size())
    {
        std::size_t end = expression.find(' ', start);
        if (end == std::string::npos)
            end = expression.size();
        const std::string piece = trimmed(expression.substr(start, end - start));
        if (!piece.empty())
            splitFilterToken(piece, tokens);
        start = end + 1;
    }
    return tokens;
}

// Tries each code from Equal to NotLike, so the operator codes must be contiguous and a new
// operator must lie within that range to be recognised.
int32_t parseFilterOperator(const std::string& token)
{
    for (int32_t op = Equal; op <= NotLike; ++op)
    {
        if (token == filterOperatorText(op))
            return op;
    }
    throw Poco::Exception("Expression operator was not recognized " + token);
}

// The first conjunction fixes the state and later ones must repeat it: "a == 1 and b == 2 or c ==
// 3" fails at "or". The words are case-sensitive. The cases can't fall through because fail never
// returns.
int parseFilterConjunction(const std::string& token, int joinState)
{
    switch (joinState)
    {
    case 0:
        if (token == "and")
            return 1;
        if (token == "or")
            return 2;
        fail("Expected either and|or in expression but got: ", "Expected token \"and\" or \"or\" but got ", token);
    case 1:
        if (token == "and")
            return 1;
        fail("Expected and in expression but got: ", "Expected token \"and\" but got ", token);
    case 2:
        if (token == "or")
            return 2;
        fail("Expected or in expression but got: ", "Expected token \"or\" but got ", token);
    default:
        fail("Runtime error, and|or state mismatch", "Runtime error, and|or state mismatch", "");
    }
}

AbstractFilter::Ptr createLeafFilter(const std::string& key, const std::string& value, int32_t op)
{
    int32_t number = 0;
    // Relies on the order of the operator codes, with the numeric comparisons up to GreaterEqual.
    // "x == 3" becomes an integer filter, while "x == abc" becomes a text filter.
    if (op <= GreaterEqual && parseInteger(value, number))
        return std::make_shared<PropertyCollectionFilterInt>(key, number, op);
    return std::make_shared<PropertyCollectionFilterStr>(key, value, op);
}

AbstractFilter::Ptr parseFilterExpression(const std::string& expression)
{
    // state   token       next
    // KEY     any         OPERATOR
    // OPERATOR operator   LIST_OPEN for in/not_in, else VALUE
    // VALUE   any         CONJUNCTION (term complete)
    // CONJUNCTION and|or  KEY
    // LIST_OPEN "["       LIST
    // LIST    integer/","/"]"  LIST, or CONJUNCTION after "]" (term complete)
    int state = KEY;
    int joinState = 0;
    int listState = OPENED;
    // True only directly after a finished term, so a text that breaks off in the middle or ends in
    // "and" is refused after the loop.
    bool complete = false;
    std::string key;
    int32_t op = Equal;
    std::vector<int32_t> list;
    Filters leaves;

    for (const std::string& token : tokenizeFilterExpression(expression))
    {
        switch (state)
        {
        case KEY:
            key = token;
            state = OPERATOR;
            complete = false;
            break;
        case OPERATOR:
            op = parseFilterOperator(token);
            state = (op == In || op == NotIn) ? LIST_OPEN : VALUE;
            break;
        case VALUE:
            // A value is exactly one token. In "name == two words" the second word is read as a
            // conjunction and fails.
            leaves.add(createLeafFilter(key, token, op));
            state = CONJUNCTION;
            complete = true;
            break;
        case CONJUNCTION:
            joinState = parseFilterConjunction(token, joinState);
            state = KEY;
            complete = false;
            break;
        case LIST_OPEN:
            if (token != "[")
                fail("Expected [ in expression but got: ", "Expected token \"[\" but got ", token);
            listState = OPENED;
            list.clear();
            state = LIST;
            break;
        default:
            if (token == "]")
            {
                if (listState == AFTER_COMMA)
                    fail("Expected a (integer) value in expression but got: ", "Expected token (integer) value but got ",
                        token);
                leaves.add(std::make_shared<InListFilterInt>(key, list, op));
                list.clear();
                state = CONJUNCTION;
                complete = true;
            }
            else if (token == ",")
            {
                // Refuses a comma with no value before it, as in "[,1]" and "[1,,2]".
                if (listState != AFTER_VALUE)
                    fail("Not expected token in expression: ", "Not expected token in expression: ", token);
                listState = AFTER_COMMA;
            }
            else
            {
                // Refuses two values without a comma, as in "[1 2]".
                if (listState == AFTER_VALUE)
                    fail("Expected a , or ] in expression but got: ", "Expected a , or ] in expression but got ", token);
                int32_t value = 0;
                if (!parseInteger(token, value))
                    fail("Expected a (integer) value or ] in expression but got: ",
                        "Expected token (integer) value or ] but got ", token);
                list.push_back(value);
                listState = AFTER_VALUE;
            }
            break;
        }
    }

    // Also catches an empty expression, for which the loop never runs.
    if (!complete)
        throw Poco::Exception("Invalid filter expression: " + expression);
    AbstractFilter::Ptr root;
    // A single comparison is returned bare, without an AND around it.
    if (joinState == 0 && leaves.size() == 1)
        root = *leaves.begin();
    else if (joinState == 1 && leaves.size() > 1)
        root = std::make_shared<FilterAnd>(leaves);
    else if (joinState == 2 && leaves.size() > 1)
        root = std::make_shared<FilterOr>(leaves);
    else
        throw Poco::Exception("Could not create filter expression: " + expression);
    // The text is kept as given, so the row shows what the user wrote and not a normalised form.
    root->settings().expression = expression;
    return root;
}

} // namespace mek
