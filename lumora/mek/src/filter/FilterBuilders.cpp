// Filters made from a telegram's fields, from the add menu and from the
// values a detail editor collects. The texts built here always parse.

#include "filter/FilterView.h"

#include "core/ExceptionMessage.h"
#include "filter/FilterExpression.h"

#include "utility/NumberText.h"

#include <QMenu>
#include <QToolButton>

namespace mek {

namespace {

using Properties = lumora::utility::PropertyCollection;

// An absent or non-integer property gives an empty list, so the builders below still make a filter
// without a value to start from. The cast to uint32_t is undone in inListFilter: -1 becomes
// 4294967295 here and -1 again in the filter's list.
FilterValues readValues(const Properties& properties, const std::string& key)
{
    int value = 0;
    if (varToInt(properties.getPropertyOrDefault(key, Poco::Dynamic::Var()), value))
        return FilterValues{static_cast<uint32_t>(value)};
    return FilterValues();
}

// Unlike readValues, a missing or non-integer property can't be told from a stored 0 here. Callers
// that need the difference ask hasProperty first, as tpduFilter does.
int readInt(const Properties& properties, const std::string& key)
{
    int value = 0;
    return varToInt(properties.getPropertyOrDefault(key, Poco::Dynamic::Var()), value) ? value : 0;
}

const char* const TPDU_UNNUMBERED_DATA = "tpdu.data_control_flag == 0 and tpdu.numbered == 0";

} // namespace

// Shared by the single-property builders, with match choosing between In and NotIn. An empty
// values list is accepted.
AbstractFilter::Ptr inListFilter(const std::string& key, const FilterValues& values, bool match)
{
    std::vector<int32_t> list;
    list.reserve(values.size());
    for (uint32_t value : values)
        list.push_back(static_cast<int32_t>(value));
    auto filter = std::make_shared<InListFilterInt>(key, list, match ? In : NotIn);
    // The row shows and edits this text, and destinationAddressFilterFromValues reads it back to
    // build a longer expression, so it has to be in the parser's own syntax.
    filter->settings().expression = filter->toString();
    return filter;
}

// The text is put together by hand in the same form the parser reads, so key "a" with value 1
// gives "a == 1".
AbstractFilter::Ptr customFilter(const std::string& key, int32_t value)
{
    auto filter = std::make_shared<PropertyCollectionFilterInt>(key, value, Equal);
    filter->settings().expression = key + " == " + std::to_string(value);
    return filter;
}

// Turns every parse failure into a null pointer and a debug log entry. Callers must test the
// result before touching its settings, as createFilter and the menu handler do.
AbstractFilter::Ptr parseFilterOrNull(const std::string& text)
{
    try
    {
        return parseFilterExpression(text);
    }
    catch (...)
    {
        mek::logCaught("mek.filter.FilterBuilders", "Parsing a filter expression", Poco::Message::PRIO_DEBUG);
        return AbstractFilter::Ptr();
    }
}

// Accepts integers and strings that parse as integers. An empty Var or another type, such as a
// floating-point number, gives false and leaves result as it was, so callers set their default
// beforehand.
bool varToInt(const Poco::Dynamic::Var& value, int& result)
{
    if (value.isEmpty())
        return false;
    if (value.isInteger())
    {
        // convert throws for an integer that does not fit in an int, so such a value reaches the
        // caller as an exception and not as false.
        result = value.convert<int>();
        return true;
    }
    if (value.isString())
        return lumora::utility::tryParseInteger(value.extract<std::string>(), result);
    return false;
}

AbstractFilter::Ptr messageCodeFilter(const Properties& properties)
{
    return messageCodeFilterFromValues(readValues(properties, "message_code"), true);
}

AbstractFilter::Ptr sourceAddressFilter(const Properties& properties)
{
    return sourceAddressFilterFromValues(readValues(properties, "source"), true);
}

// The group or individual nature of an address lies in a second property, so both go into the
// filter. A telegram without that property is treated as address type 0.
AbstractFilter::Ptr destinationAddressFilter(const Properties& properties)
{
    return destinationAddressFilterFromValues(readValues(properties, "destination"),
        readInt(properties, "control_field_2.destination_address_type"), true);
}

AbstractFilter::Ptr hopCountFilter(const Properties& properties)
{
    return inListFilter("control_field_2.hop_count", readValues(properties, "control_field_2.hop_count"), true);
}

// Picks the pair of properties that identifies the telegram's TPDU. Flag 1 with control data 2
// gives "tpdu.data_control_flag == 1 and tpdu.control_data == 2", while flag 0 with numbered 1
// gives "tpdu.data_control_flag == 0 and tpdu.numbered == 1".
AbstractFilter::Ptr tpduFilter(const Properties& properties)
{
    // Stays in force when the flag is missing, and also when the flag is there but neither
    // companion property fits. An empty collection, as the add menu passes, ends here.
    std::string text = TPDU_UNNUMBERED_DATA;
    if (properties.hasProperty("tpdu.data_control_flag"))
    {
        const int flag = readInt(properties, "tpdu.data_control_flag");
        // Control data counts only with a nonzero flag, and is preferred over the numbered
        // property when a telegram has both.
        if (flag != 0 && properties.hasProperty("tpdu.control_data"))
            text = "tpdu.data_control_flag == 1 and tpdu.control_data == "
                + std::to_string(readInt(properties, "tpdu.control_data"));
        else if (properties.hasProperty("tpdu.numbered"))
            text = "tpdu.data_control_flag == " + std::to_string(flag)
                + " and tpdu.numbered == " + std::to_string(readInt(properties, "tpdu.numbered"));
    }
    return parseFilterOrNull(text);
}

AbstractFilter::Ptr apciFilter(const Properties& properties)
{
    return apciFilterFromValues(readValues(properties, "apdu.apci"), true);
}

AbstractFilter::Ptr zeboServiceFilter(const Properties& properties)
{
    return zeboServiceFilterFromValues(readValues(properties, "sub_service"), true);
}

AbstractFilter::Ptr zeboStartItemFilter(const Properties& properties)
{
    return zeboStartItemFilterFromValues(readValues(properties, "start_item"), true);
}

AbstractFilter::Ptr zeboNumberOfItemsFilter(const Properties& properties)
{
    return zeboNumberOfItemsFilterFromValues(readValues(properties, "number_of_items"), true);
}

AbstractFilter::Ptr interfaceFilter(const Properties& properties)
{
    return interfaceFilterFromValues(readValues(properties, "mek.port_id"), true);
}

AbstractFilter::Ptr messageCodeFilterFromValues(const FilterValues& values, bool match)
{
    return inListFilter("message_code", values, match);
}

AbstractFilter::Ptr sourceAddressFilterFromValues(const FilterValues& values, bool match)
{
    return inListFilter("source", values, match);
}

// Joins two conditions by text and parses the result, which yields an AND of two leaves with the
// whole text on its root. With match false only the address list is negated; the address type is
// still compared for equality, so other address types don't pass as a non-match.
AbstractFilter::Ptr destinationAddressFilterFromValues(const FilterValues& values, int addressType, bool match)
{
    // The list filter is made just for its text and is dropped at the end of this statement.
    const std::string text = inListFilter("destination", values, match)->settings().expression
        + " and control_field_2.destination_address_type == " + std::to_string(addressType);
    return parseFilterOrNull(text);
}

AbstractFilter::Ptr apciFilterFromValues(const FilterValues& values, bool match)
{
    return inListFilter("apdu.apci", values, match);
}

AbstractFilter::Ptr zeboServiceFilterFromValues(const FilterValues& values, bool match)
{
    return inListFilter("sub_service", values, match);
}

AbstractFilter::Ptr zeboStartItemFilterFromValues(const FilterValues& values, bool match)
{
    return inListFilter("start_item", values, match);
}

AbstractFilter::Ptr zeboNumberOfItemsFilterFromValues(const FilterValues& values, bool match)
{
    return inListFilter("number_of_items", values, match);
}

AbstractFilter::Ptr interfaceFilterFromValues(const FilterValues& values, bool match)
{
    return inListFilter("mek.port_id", values, match);
}

// Builds a filter of the given type from a telegram's fields and appends it as a row. A builder
// that returns null leaves the table as it was.
void FilterView::createFilter(int type, const Properties& properties, bool applyNow)
{
    // Read before the row is added, because adding a row sets the modified flag and would hide
    // whether edits were already waiting.
    const bool wasPending = _model->isModified();
    using Builder = AbstractFilter::Ptr (*)(const Properties&);
    // Indexed by filter type, so the order must follow the type values, like the texts in
    // filterTypeText. Slot 0 belongs to Custom and is never called, since the range test below
    // starts at KnxMessageCode.
    static const Builder builders[] = {nullptr, messageCodeFilter, sourceAddressFilter, destinationAddressFilter,
        hopCountFilter, tpduFilter, apciFilter, zeboServiceFilter, zeboStartItemFilter, zeboNumberOfItemsFilter,
        interfaceFilter};
    // Types outside the range get the starter filter "key == 1", which parses and can be edited
    // from there.
    AbstractFilter::Ptr filter = type >= KnxMessageCode && type <= Interface ? builders[type](properties)
                                                                              : customFilter("key", 1);
    if (!filter)
        return;
    // Has to come before addFilter, as the model takes the row's settings from the filter at that
    // moment.
    filter->settings().type = type;
    addFilter(filter);
    // Applying covers all rows together, so with earlier edits pending the new row waits with them
    // instead of putting them into force unasked.
    if (applyNow && !wasPending)
        onApply();
}

// Adds an action and remembers its untranslated texts for retranslateAddMenu. The bare pointers
// are kept, so text and toolTip must outlive the menu, which string literals do.
QAction* FilterView::addMenuText(QMenu* menu, const char* text, const char* toolTip)
{
    QAction* action = menu->addAction(tr(text));
    if (toolTip)
        action->setToolTip(tr(toolTip));
    _addMenuTexts.push_back({action, text, toolTip});
    return action;
}

// Connects a menu entry to a builder that runs on an empty property collection, giving a filter
// for the user to fill in. Without a builder the work goes to createFilter, which selects by type.
// Neither way applies the new filter.
void FilterView::addMenuEntry(QMenu* menu, const char* text, const char* toolTip, int type,
    const std::function<AbstractFilter::Ptr(const Properties&)>& builder)
{
    QAction* action = addMenuText(menu, text, toolTip);
    // The lambda holds its own copies of type and builder because it runs long after this call has
    // returned. Passing this as context ends the connection when the view is destroyed.
    connect(action, &QAction::triggered, this, [this, type, builder]() {
        if (!builder)
        {
            createFilter(type, Properties(), false);
            return;
        }
        AbstractFilter::Ptr filter = builder(Properties());
        if (!filter)
            return;
        filter->settings().type = type;
        addFilter(filter);
    });
}

// May be called again to rebuild the menu, with or without the custom entry.
void FilterView::createAddFilterMenu(bool withCustom)
{
    // Deleting the menu also deletes its actions, so the list of texts, which points at them, is
    // emptied right after.
    delete _addMenu;
    _addMenuTexts.clear();
    _addMenu = new QMenu(this);
    // QMenu does not show its actions' tool tips unless this is set.
    _addMenu->setToolTipsVisible(true);
    // A heading is a disabled action: visible and translated like the others, but it can't be
    // triggered.
    auto title = [this](QMenu* menu, const char* text) { addMenuText(menu, text)->setEnabled(false); };
    // A submenu's title is the text of its menuAction, so recording that action lets
    // retranslateAddMenu treat it like an ordinary entry.
    auto subMenu = [this](QMenu* menu, const char* text) {
        QMenu* sub = menu->addMenu(QString());
        _addMenuTexts.push_back({sub->menuAction(), text, nullptr});
        sub->setTitle(tr(text));
        return sub;
    };

    title(_addMenu, QT_TR_NOOP("-- General --"));
    addMenuEntry(_addMenu, QT_TR_NOOP("Interface"), QT_TR_NOOP("Add new interface filter"), Interface,
        interfaceFilter);
    title(_addMenu, QT_TR_NOOP("-- KNX --"));
    addMenuEntry(_addMenu, QT_TR_NOOP("Message Code"), QT_TR_NOOP("Add new knx message code filter"),
        KnxMessageCode, nullptr);
    QMenu* linkLayer = subMenu(_addMenu, QT_TR_NOOP("Link Layer"));
    addMenuEntry(linkLayer, QT_TR_NOOP("Source Address"), QT_TR_NOOP("Add new knx source address filter"),
        KnxSourceAddress, sourceAddressFilter);
    addMenuEntry(linkLayer, QT_TR_NOOP("Destination Address"), QT_TR_NOOP("Add new knx destination address filter"),
        KnxDestinationAddress, destinationAddressFilter);
    QMenu* networkLayer = subMenu(_addMenu, QT_TR_NOOP("Network Layer"));
    addMenuEntry(networkLayer, QT_TR_NOOP("Hop Count"), QT_TR_NOOP("Add new knx hop count filter"), KnxHopCount,
        hopCountFilter);
    QMenu* transportLayer = subMenu(_addMenu, QT_TR_NOOP("Transport Layer"));
    addMenuEntry(transportLayer, QT_TR_NOOP("TPDU"), QT_TR_NOOP("Add new knx tpdu filter"), KnxTpdu, tpduFilter);
    QMenu* applicationLayer = subMenu(_addMenu, QT_TR_NOOP("Application Layer"));
    addMenuEntry(applicationLayer, QT_TR_NOOP("APCI"), QT_TR_NOOP("Add new knx APCI filter"), KnxApci, apciFilter);
    title(_addMenu, QT_TR_NOOP("-- ZEBO --"));
    addMenuEntry(_addMenu, QT_TR_NOOP("Service"), QT_TR_NOOP("Add new zebo service filter"), ZeboService,
        zeboServiceFilter);
    addMenuEntry(_addMenu, QT_TR_NOOP("Start Items"), QT_TR_NOOP("Add new zebo start item filter"), ZeboStartItem,
        zeboStartItemFilter);
    addMenuEntry(_addMenu, QT_TR_NOOP("Number of Items"), QT_TR_NOOP("Add new zebo number of items filter"),
        ZeboNumberOfItems, zeboNumberOfItemsFilter);
    if (withCustom)
    {
        _addMenu->addSeparator();
        addMenuEntry(_addMenu, QT_TR_NOOP("Custom"), QT_TR_NOOP("Add new custom filter"), Custom, nullptr);
    }
    // The button does not take ownership; the menu remains a child of this view.
    _buttonAdd->setMenu(_addMenu);
}

// Changes the texts in place from the recorded source strings, so the actions and their
// connections survive a language change.
void FilterView::retranslateAddMenu()
{
    for (const MenuText& entry : _addMenuTexts)
    {
        entry.action->setText(tr(entry.text));
        if (entry.toolTip)
            entry.action->setToolTip(tr(entry.toolTip));
    }
}

} // namespace mek
