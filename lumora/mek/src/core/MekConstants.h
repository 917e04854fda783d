#ifndef Mek_Core_MekConstants_INCLUDED
#define Mek_Core_MekConstants_INCLUDED

// Process-wide constants of the component library, each defined once and
// read by the document framework, the port managers, the tree models, the
// bus monitor and the filter editor. Built before main, never written.

#include <QStringList>

#include <string>

namespace mek {

// File types of documents: save and export lists of the document base and of
// the bus-monitor page (extensions without the dot, descriptions parallel).
extern const QStringList DEFAULT_FILE_EXTENSIONS;
extern const QStringList DEFAULT_FILE_DESCRIPTIONS;
extern const QStringList BUS_MONITOR_FILE_EXTENSIONS;
extern const QStringList BUS_MONITOR_FILE_DESCRIPTIONS;
extern const QStringList BUS_MONITOR_EXPORT_EXTENSIONS;
extern const QStringList BUS_MONITOR_EXPORT_DESCRIPTIONS;

// Property keys and type names of tree items and field items.
extern const std::string TREE_ITEM_TYPE_KEY;
extern const std::string TREE_ITEM_TYPE;
extern const std::string FIELD_ITEM_TYPE;
extern const std::string FIELD_ITEM_NAME_KEY;
extern const std::string FIELD_ITEM_VALUE_INTERPRETED_KEY;
extern const std::string FIELD_ITEM_VALUE_RAW_KEY;

// Port properties written by the port managers.
extern const std::string PORT_ID_KEY;
extern const std::string PORT_TYPE_DESCRIPTION_KEY;
extern const std::string PORT_BLACKLIST_KEY;

// Names in the SQLite telegram-list file.
extern const std::string TELEGRAM_LOG_TABLE;
extern const std::string TELEGRAM_PROP_TABLE;
extern const std::string TELEGRAM_PROP_ATTR_COLUMN;
extern const std::string TELEGRAM_PROP_VAL_COLUMN;

/// One predefined TPDU filter: the label of its choice and its expression.
struct TpduFilterChoice
{
    const char* label;
    const char* expression;
};

/// The TPDU filter choices in the order of the TPDU detail filter view.
extern const TpduFilterChoice TPDU_FILTER_CHOICES[8];

/// The 31 colour names given to new filters, in order.
extern const QStringList FILTER_COLORS;

/// The colour of the filter created with count n (from 0): FILTER_COLORS[n % 31].
QString filterColor(int n);

} // namespace mek

#endif
