/*
 * Decides what happens to a telegram by testing its property collection against filters. Leaf
 * filters look up one key, convert its value to an integer or a text and compare it; the and/or
 * filters combine child filters, and a set returns the settings of its first hit. Sets and chains
 * call matches(), which checks the active flag and turns exceptions into false around the class's
 * own match(). A property that is missing or cannot be converted fails a leaf even under a negated
 * operator such as "!=" or "not_in".
 */
#include "filter/Filter.h"

#include "core/ExceptionMessage.h"
#include "filter/FilterExpression.h"
#include "utility/ValueText.h"

#include <Poco/Exception.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <typeinfo>

namespace mek {

namespace {

// Indexed by the FilterOperator value, so the order must follow the enum: In is 6 and yields "in".
const char* const OPERATOR_TEXTS[] = {"==", "!=", "<", ">", "<=", ">=", "in", "not_in", "like", "not_like"};

// Asks only == and < of T and derives the other four comparisons from them, which is why ByteText
// defines just these two. List and pattern operators end in the default and give false.
template <typename T>
bool compareOrdered(const T& left, int32_t op, const T& right)
{
    switch (op)
    {
    case Equal: return left == right;
    case NotEqual: return !(left == right);
    case Less: return left < right;
    case Greater: return right < left;
    case LessEqual: return !(right < left);
    case GreaterEqual: return !(left < right);
    default: return false;
    }
}

// Byte-wise order of unsigned bytes, the shorter of two texts with a common
// prefix first: the order SQLite's BINARY collation gives stored texts.
struct ByteText
{
    // A reference, not a copy, so a ByteText must not outlive the string it wraps.
    const std::string& text;
    bool operator==(const ByteText& other) const { return text == other.text; }
    bool operator<(const ByteText& other) const
    {
        const std::size_t n = std::min(text.size(), other.text.size());
        const int c = std::memcmp(text.data(), other.text.data(), n);
        // memcmp sees only the common length, so the sizes break a tie: "ab" and "abc" agree in 2
        // bytes, and 2 < 3 puts "ab" first.
        return c < 0 || (c == 0 && text.size() < other.text.size());
    }
};

bool startsWith(const std::string& text, const std::string& part)
{
    return text.size() >= part.size() && text.compare(0, part.size(), part) == 0;
}

bool endsWith(const std::string& text, const std::string& part)
{
    // The size test comes first because the subtraction is unsigned and would wrap for a part
    // longer than the text.
    return text.size() >= part.size() && text.compare(text.size() - part.size(), part.size(), part) == 0;
}

} // namespace

std::string filterOperatorText(int32_t op)
{
    if (op < Equal || op > NotLike)
        return "unknown";
    return OPERATOR_TEXTS[op];
}

bool filterIntValue(const Poco::Dynamic::Var& value, int32_t& result)
{
    try
    {
        // The dynamic value parses a text only up to its first zero byte, and
        // "12<zero>x" is no decimal number.
        if (value.type() == typeid(std::string) && value.extract<std::string>().find('\0') != std::string::npos)
            return false;
        // A number outside the signed 32-bit range makes convert throw and so ends as false;
        // result is then left unwritten.
        result = value.convert<int32_t>();
        return true;
    }
    catch (...)
    {
        mek::logCaught("mek.filter.Filter", "Converting a value to a number", Poco::Message::PRIO_DEBUG);
        return false;
    }
}

bool filterTextValue(const Poco::Dynamic::Var& value, std::string& result)
{
    // Returning early spares an empty value the exception and log entry that convert would cause.
    if (value.isEmpty())
        return false;
    // Byte vectors compare as the hex text under which the telegram list stores
    // them, so that a filter gives the same answer on live and stored telegrams.
    if (value.type() == typeid(std::vector<unsigned char>))
        result = lumora::utility::formatValue(value, false, true);
    else
    {
        try
        {
            result = value.convert<std::string>();
        }
        catch (...)
        {
            mek::logCaught("mek.filter.Filter", "Converting a value to text", Poco::Message::PRIO_DEBUG);
            return false;
        }
    }
    return true;
}

AbstractFilter::~AbstractFilter() = default;

bool AbstractFilter::matches(const Collection& properties) const
{
    // An inactive child counts as a miss: it makes a surrounding "and" fail, while an "or" passes
    // over it.
    if (!_settings.active)
        return false;
    try
    {
        return match(properties);
    }
    catch (...)
    {
        mek::logCaught("mek.filter.Filter", "Matching a telegram", Poco::Message::PRIO_DEBUG);
        return false;
    }
}

PropertyCollectionFilterInt::PropertyCollectionFilterInt(const std::string& key, int32_t value, int32_t op):
    _key(key), _value(value), _op(op)
{
}

bool PropertyCollectionFilterInt::compare(int32_t left, int32_t op, int32_t right)
{
    return compareOrdered(left, op, right);
}

bool PropertyCollectionFilterInt::match(const Collection& properties) const
{
    if (!properties.hasProperty(_key))
        return false;
    int32_t left = 0;
    return filterIntValue(properties.getPropertyOrDefault(_key, Poco::Dynamic::Var()), left)
        && compare(left, _op, _value);
}

// The settings are no constructor arguments and must be copied separately; without that, the clone
// of an inactive filter would come back active.
AbstractFilter::Ptr PropertyCollectionFilterInt::clone() const
{
    auto copy = std::make_shared<PropertyCollectionFilterInt>(_key, _value, _op);
    copy->setSettings(settings());
    return copy;
}

PropertyCollectionFilterStr::PropertyCollectionFilterStr(const std::string& key, const std::string& value,
    int32_t op):
    _key(key), _value(value), _op(op)
{
}

bool PropertyCollectionFilterStr::like(const std::string& text, const std::string& pattern)
{
    // An empty pattern matches nothing, not even an empty text, so NotLike with it accepts every
    // text.
    if (pattern.empty())
        return false;
    // A lone "%" is first and last character at once, and size() - 2 below would wrap for it.
    if (pattern == "%" || pattern == "%%")
        return true;
    const bool leading = pattern.front() == '%';
    const bool trailing = pattern.back() == '%';
    // "%ab%" searches for "ab"; an inner "%" is literal, so "%a%b%" searches for "a%b".
    if (leading && trailing)
        return text.find(pattern.substr(1, pattern.size() - 2)) != std::string::npos;
    if (leading)
        return text.size() >= pattern.size() - 1 && endsWith(text, pattern.substr(1));
    if (trailing)
        return text.size() >= pattern.size() - 1 && startsWith(text, pattern.substr(0, pattern.size() - 1));
    return text == pattern;
}

bool PropertyCollectionFilterStr::compare(const std::string& left, int32_t op, const std::string& right)
{
    if (op == Like)
        return like(left, right);
    if (op == NotLike)
        return !like(left, right);
    // In and NotIn have no meaning for a single text and give false here.
    return compareOrdered(ByteText{left}, op, ByteText{right});
}

bool PropertyCollectionFilterStr::match(const Collection& properties) const
{
    if (!properties.hasProperty(_key))
        return false;
    std::string left;
    return filterTextValue(properties.getPropertyOrDefault(_key, Poco::Dynamic::Var()), left)
        && compare(left, _op, _value);
}

AbstractFilter::Ptr PropertyCollectionFilterStr::clone() const
{
    auto copy = std::make_shared<PropertyCollectionFilterStr>(_key, _value, _op);
    copy->setSettings(settings());
    return copy;
}

InListFilterInt::InListFilterInt(const std::string& key, const std::vector<int32_t>& values, int32_t op):
    _key(key), _values(values), _op(op)
{
}

bool InListFilterInt::match(const Collection& properties) const
{
    if (!properties.hasProperty(_key))
        return false;
    int32_t value = 0;
    if (!filterIntValue(properties.getPropertyOrDefault(_key, Poco::Dynamic::Var()), value))
        return false;
    // With an empty list In matches nothing, while NotIn matches every telegram whose property
    // converts to an integer.
    const bool found = std::find(_values.begin(), _values.end(), value) != _values.end();
    if (_op == In)
        return found;
    if (_op == NotIn)
        return !found;
    return false;
}

AbstractFilter::Ptr InListFilterInt::clone() const
{
    auto copy = std::make_shared<InListFilterInt>(_key, _values, _op);
    copy->setSettings(settings());
    return copy;
}

// Values keep their order and duplicates, and an empty list gives "key in []".
std::string InListFilterInt::toString() const
{
    std::string text = _key + " " + filterOperatorText(_op) + " [";
    for (std::size_t i = 0; i < _values.size(); ++i)
    {
        if (i > 0)
            text += ", ";
        text += std::to_string(_values[i]);
    }
    return text + "]";
}

Filters::~Filters() = default;

FilterSettings Filters::match(const AbstractFilter::Collection& properties) const
{
    for (const auto& filter : _filters)
    {
        if (filter && filter->matches(properties))
            return filter->settings();
    }
    // A hit has passed the active check in AbstractFilter::matches, so active set to false can
    // stand for "no filter matched".
    FilterSettings none;
    none.active = false;
    return none;
}

// Null entries are skipped, so the copy can be shorter than the original and positions may shift.
Filters Filters::clone() const
{
    Filters copy;
    for (const auto& filter : _filters)
    {
        if (filter)
            copy.add(filter->clone());
    }
    return copy;
}

FilterChain::FilterChain(const Filters& filters): _children(filters)
{
}

FilterAnd::FilterAnd(const Filters& filters): FilterChain(filters)
{
}

bool FilterAnd::match(const Collection& properties) const
{
    // Without this check an empty list would fall through the loop and match everything; matches()
    // turns the exception into false.
    if (_children.empty())
        throw Poco::Exception("No filters set");
    // Children are dereferenced unchecked, unlike in Filters::match, so a chain must not be given
    // null entries.
    for (const auto& child : _children)
    {
        if (!child->matches(properties))
            return false;
    }
    return true;
}

AbstractFilter::Ptr FilterAnd::clone() const
{
    // Passing _children itself would share the filter objects with the new node; cloning the set
    // first gives it terms of its own.
    auto copy = std::make_shared<FilterAnd>(_children.clone());
    copy->setSettings(settings());
    return copy;
}

FilterOr::FilterOr(const Filters& filters): FilterChain(filters)
{
}

bool FilterOr::match(const Collection& properties) const
{
    // The loop alone would also give false for an empty list; the exception additionally leaves a
    // log entry when the call comes through matches().
    if (_children.empty())
        throw Poco::Exception("No filters set");
    for (const auto& child : _children)
    {
        if (child->matches(properties))
            return true;
    }
    return false;
}

AbstractFilter::Ptr FilterOr::clone() const
{
    auto copy = std::make_shared<FilterOr>(_children.clone());
    copy->setSettings(settings());
    return copy;
}

GlobalFilters& GlobalFilters::instance()
{
    static std::mutex mutex;
    static GlobalFilters* filters = nullptr;
    // The lock covers both the test and the construction. If the constructor throws, the pointer
    // stays null and the next call tries again.
    std::lock_guard<std::mutex> lock(mutex);
    if (!filters)
    {
        static GlobalFilters instance;
        filters = &instance;
    }
    return *filters;
}

GlobalFilters::GlobalFilters()
{
    // The order counts because the first hit wins: a telegram with level 0 and protocol "tag"
    // turns tomato, not darkgray.
    addFilter("Error Comment", "level == 0", "tomato", 1, true);
    addFilter("Warning Comment", "level == 1", "orange", 1, true);
    addFilter("Comment", "frame.protocol == tag", "darkgray", 1, true);
}

void GlobalFilters::addFilter(const std::string& name, const std::string& expression, const std::string& color,
    int32_t fontStyle, bool visible)
{
    AbstractFilter::Ptr filter = parseFilterExpression(expression);
    // Changes the parsed filter's settings in place, so the fields not assigned here, expression
    // and type, stay as the parser left them.
    FilterSettings& settings = filter->settings();
    settings.active = true;
    settings.action = visible ? Tag : Hide;
    settings.color = color;
    settings.fontStyle = fontStyle;
    settings.name = name;
    add(filter);
}

} // namespace mek
