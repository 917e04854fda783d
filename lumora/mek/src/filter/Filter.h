#ifndef Mek_Filter_Filter_INCLUDED
#define Mek_Filter_Filter_INCLUDED

// Telegram filters.
//
// FilterSettings   what a matching filter does (action, colour, font style), its
//                  name, expression text and editor type
// AbstractFilter   a filter tree node: matches (guarded) -> match (the class's test)
// PropertyCollectionFilterInt / Str, InListFilterInt   the leaves: one key compared
// FilterChain, FilterAnd, FilterOr                     a list of terms
// Filters          an ordered set: the first active filter that matches decides
// GlobalFilters    the process-wide comment filters every new telegram list starts with
//
// Filters are built by parseFilterExpression (FilterExpression.h) and held by
// shared pointer. A filter tree is never changed while a set that holds it is
// in use: whoever hands a set to a reader on another thread hands it a set of
// its own (clone), so matching needs no lock. Matching never throws.

#include "utility/PropertyCollection.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mek {

enum FilterAction : int32_t
{
    Drop = 0,
    Hide = 1,
    Tag = 2
};

enum FilterOperator : int32_t
{
    Equal = 0,
    NotEqual = 1,
    Less = 2,
    Greater = 3,
    LessEqual = 4,
    GreaterEqual = 5,
    In = 6,
    NotIn = 7,
    Like = 8,
    NotLike = 9
};

enum FilterType : int32_t
{
    Custom = 0,
    KnxMessageCode = 1,
    KnxSourceAddress = 2,
    KnxDestinationAddress = 3,
    KnxHopCount = 4,
    KnxTpdu = 5,
    KnxApci = 6,
    ZeboService = 7,
    ZeboStartItem = 8,
    ZeboNumberOfItems = 9,
    Interface = 10,
    InternalLlAck = 0xFF00,
    InternalLDataCon = 0xFF01
};

/// The token of an operator in the expression language; "unknown" for other codes.
std::string filterOperatorText(int32_t op);

/// What a matching filter does and how the editor shows it. A plain value.
struct FilterSettings
{
    bool active = true;
    int32_t action = Tag;
    std::string color;
    int32_t fontStyle = 0;  ///< bit 0 bold, bit 1 italic
    std::string name;
    std::string expression;
    int32_t type = Custom;
};

class AbstractFilter
{
public:
    using Ptr = std::shared_ptr<AbstractFilter>;
    using Collection = lumora::utility::PropertyCollection;

    virtual ~AbstractFilter();

    /// The guarded test: false when inactive, and false when match throws.
    virtual bool matches(const Collection& properties) const;
    /// The class's own test; may throw.
    virtual bool match(const Collection& properties) const = 0;
    /// A deep copy of the tree, settings included, sharing nothing with this one.
    virtual Ptr clone() const = 0;

    FilterSettings& settings() { return _settings; }
    const FilterSettings& settings() const { return _settings; }
    void setSettings(const FilterSettings& settings) { _settings = settings; }

private:
    FilterSettings _settings;
};

/// The property as a signed 32-bit integer; false when it cannot be one
/// (a text that holds a zero byte included). The one conversion that live
/// and stored filtering share, on the whole value.
bool filterIntValue(const Poco::Dynamic::Var& value, int32_t& result);
/// The property as text (byte vectors as the hex text a telegram list stores);
/// false for an empty value or one without a text form.
bool filterTextValue(const Poco::Dynamic::Var& value, std::string& result);

class PropertyCollectionFilterInt : public AbstractFilter
{
public:
    PropertyCollectionFilterInt(const std::string& key, int32_t value, int32_t op);
    bool match(const Collection& properties) const override;
    Ptr clone() const override;

    const std::string& key() const { return _key; }
    int32_t op() const { return _op; }
    int32_t value() const { return _value; }
    /// The comparison for a converted property value (left) and value (right).
    static bool compare(int32_t left, int32_t op, int32_t right);

private:
    std::string _key;
    int32_t _value;
    int32_t _op;
};

class PropertyCollectionFilterStr : public AbstractFilter
{
public:
    PropertyCollectionFilterStr(const std::string& key, const std::string& value, int32_t op);
    bool match(const Collection& properties) const override;
    Ptr clone() const override;

    const std::string& key() const { return _key; }
    int32_t op() const { return _op; }
    const std::string& value() const { return _value; }

    /// Byte-wise, case-sensitive pattern test; "%" is a wildcard only as the
    /// first or last character of the pattern.
    static bool like(const std::string& text, const std::string& pattern);
    /// The comparison for a property text (left) and the filter text (right).
    static bool compare(const std::string& left, int32_t op, const std::string& right);

private:
    std::string _key;
    std::string _value;
    int32_t _op;
};

class InListFilterInt : public AbstractFilter
{
public:
    InListFilterInt(const std::string& key, const std::vector<int32_t>& values, int32_t op);
    bool match(const Collection& properties) const override;
    Ptr clone() const override;

    const std::string& key() const { return _key; }
    int32_t op() const { return _op; }
    const std::vector<int32_t>& values() const { return _values; }
    /// "key in [1, 2, 3]".
    std::string toString() const;

private:
    std::string _key;
    std::vector<int32_t> _values;
    int32_t _op;
};

/// An ordered list of shared filters. Copies share the filter objects.
class Filters
{
public:
    using List = std::vector<AbstractFilter::Ptr>;

    virtual ~Filters();

    void add(const AbstractFilter::Ptr& filter) { _filters.push_back(filter); }
    void clear() { _filters.clear(); }
    std::size_t size() const { return _filters.size(); }
    bool empty() const { return _filters.empty(); }
    List::const_iterator begin() const { return _filters.begin(); }
    List::const_iterator end() const { return _filters.end(); }

    /// The settings of the first filter that matches; settings with active
    /// false when none does.
    virtual FilterSettings match(const AbstractFilter::Collection& properties) const;
    /// A set of deep copies of every filter, in order.
    Filters clone() const;

private:
    List _filters;
};

class FilterChain : public AbstractFilter
{
public:
    explicit FilterChain(const Filters& filters);
    const Filters& filters() const { return _children; }

protected:
    Filters _children;
};

class FilterAnd : public FilterChain
{
public:
    explicit FilterAnd(const Filters& filters);
    /// Poco::Exception "No filters set" without children.
    bool match(const Collection& properties) const override;
    Ptr clone() const override;
};

class FilterOr : public FilterChain
{
public:
    explicit FilterOr(const Filters& filters);
    /// Poco::Exception "No filters set" without children.
    bool match(const Collection& properties) const override;
    Ptr clone() const override;
};

/// The comment filters "Error Comment", "Warning Comment" and "Comment".
/// Readers copy (clone) its filters into sets of their own.
class GlobalFilters : public Filters
{
public:
    /// Created on the first call, under a process-wide mutex; lives until exit.
    static GlobalFilters& instance();

private:
    GlobalFilters();
    void addFilter(const std::string& name, const std::string& expression, const std::string& color,
        int32_t fontStyle, bool visible);
};

} // namespace mek

#endif
