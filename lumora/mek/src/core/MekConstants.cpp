/*
 * Defines the shared lists, keys and filter expressions, and maps a running number to a filter
 * colour. The QStringList and std::string objects are built at run time before main, so a static
 * initialiser in another source file must not read them: the order between files is unspecified.
 */
#include "core/MekConstants.h"

namespace mek {

const QStringList DEFAULT_FILE_EXTENSIONS{"txt"};
const QStringList DEFAULT_FILE_DESCRIPTIONS{"Text file"};
const QStringList BUS_MONITOR_FILE_EXTENSIONS{"qlog"};
const QStringList BUS_MONITOR_FILE_DESCRIPTIONS{"Quarrow Telegram List"};
const QStringList BUS_MONITOR_EXPORT_EXTENSIONS{"txt", "csv"};
const QStringList BUS_MONITOR_EXPORT_DESCRIPTIONS{"Text file", "CSV file"};

const std::string TREE_ITEM_TYPE_KEY = "TreeItemType";
const std::string TREE_ITEM_TYPE = "TreeItem";
const std::string FIELD_ITEM_TYPE = "FieldItem";
const std::string FIELD_ITEM_NAME_KEY = "Name";
const std::string FIELD_ITEM_VALUE_INTERPRETED_KEY = "ValueInterpreted";
const std::string FIELD_ITEM_VALUE_RAW_KEY = "ValueRaw";

const std::string PORT_ID_KEY = "mek.port_id";
const std::string PORT_TYPE_DESCRIPTION_KEY = "mek.port_type_description";
const std::string PORT_BLACKLIST_KEY = "mek.blacklist";

const std::string TELEGRAM_LOG_TABLE = "telegram_log";
const std::string TELEGRAM_PROP_TABLE = "telegram_prop";
const std::string TELEGRAM_PROP_ATTR_COLUMN = "attr";
const std::string TELEGRAM_PROP_VAL_COLUMN = "val";

// The first four choices combine the data/control flag with the numbered flag. The last four test
// control_data and leave numbered open, so they overlap the control choices: a T-Ack with numbered
// == 1 also matches "All numbered control packets".
const TpduFilterChoice TPDU_FILTER_CHOICES[8] = {
    {"All unnumbered data packets", "tpdu.data_control_flag == 0 and tpdu.numbered == 0"},
    {"All numbered data packets", "tpdu.data_control_flag == 0 and tpdu.numbered == 1"},
    {"All unnumbered control packets", "tpdu.data_control_flag == 1 and tpdu.numbered == 0"},
    {"All numbered control packets", "tpdu.data_control_flag == 1 and tpdu.numbered == 1"},
    {"Open transport connection", "tpdu.data_control_flag == 1 and tpdu.control_data == 0"},
    {"Close transport connection", "tpdu.data_control_flag == 1 and tpdu.control_data == 1"},
    {"T-Ack", "tpdu.data_control_flag == 1 and tpdu.control_data == 2"},
    {"T-Nack", "tpdu.data_control_flag == 1 and tpdu.control_data == 3"},
};

const QStringList FILTER_COLORS{"lightblue", "lightgreen", "lightsalmon", "lightseagreen", "lightcoral",
    "lightskyblue", "khaki", "mediumpurple", "mediumseagreen", "mediumturquoise", "midnightblue",
    "lightsteelblue", "olive", "orange", "royalblue", "orangered", "blue", "green", "gold", "chocolate",
    "lemonchiffon", "cadetblue", "darkslateblue", "darkolivegreen", "darkgoldenrod", "deepskyblue",
    "darkcyan", "darkblue", "cornflowerblue", "blueviolet", "bisque"};

QString filterColor(int n)
{
    const int count = FILTER_COLORS.size();
    // In C++ the remainder takes the sign of n, so count is added and the remainder taken again to
    // keep the index valid for negative n. With 31 colours, -1 becomes 30 ("bisque") and 31
    // becomes 0 ("lightblue").
    return FILTER_COLORS.at(((n % count) + count) % count);
}

} // namespace mek
