/*
 * Edits a list of 16-bit addresses and converts it to and from filter expression text. The base
 * view builds the form and handles its buttons, while the source and destination subclasses each
 * add their own expression format. Reading runs from setExpression() through restoreList() into
 * the table model; writing runs from the model through values() and matchChosen() into a filter
 * factory. The model's modified signal is passed on as the view's own, so a listener can then
 * fetch the new expression().
 */
#include "filter/KnxAddressFilterView.h"

#include "core/ExceptionMessage.h"
#include "filter/AddressesModel.h"
#include "filter/FilterExpression.h"
#include "filter/FilterView.h"
#include "widgets/KnxAddressSmallWidget.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace mek {

namespace {

// Must equal the context literal in the QT_TRANSLATE_NOOP calls below, because a translation is
// looked up by context and source text together.
const char* const CONTEXT = "KnxAddressFilterView";

QString formText(const char* text)
{
    return QCoreApplication::translate(CONTEXT, text);
}

QRadioButton* radio(QWidget* parent, const char* name)
{
    auto* button = new QRadioButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// Keeps the low 16 bits of each value and drops the rest without an error: 4353 stays 4353, 65537
// becomes 1 and -1 becomes 65535.
std::vector<quint16> lowWords(const std::vector<int32_t>& values)
{
    std::vector<quint16> addresses;
    addresses.reserve(values.size());
    for (int32_t value : values)
        addresses.push_back(static_cast<quint16>(value & 0xFFFF));
    return addresses;
}

} // namespace

KnxAddressFilterView::KnxAddressFilterView(QWidget* parent)
    : AbstractDetailFilterView(parent)
{
    buildForm();
    _model = new AddressesModel(this);
    _list.table->setModel(_model);
    _address->setAddress(1);
    _list.table->setColumnWidth(0, 80);
    _list.table->setColumnWidth(1, 120);
    _list.table->setColumnWidth(2, 100);
    _address->setMode(0);
    _address->setAddressType(0);
    // Column 1 goes with individual addresses and column 2 with group addresses. This start state
    // matches the Individual button that buildForm() checks.
    _list.table->setColumnHidden(1, false);
    _list.table->setColumnHidden(2, true);
    // setModel() gives the table a new selection model, so this connection has to come after it.
    connect(_list.table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &KnxAddressFilterView::onCurrentRowChanged);
    connect(_model, &AddressesModel::modified, this, &AbstractDetailFilterView::modified);
    _list.buttonRemove->setEnabled(false);
}

KnxAddressFilterView::~KnxAddressFilterView() = default;

void KnxAddressFilterView::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("KnxAddressFilterView"));
    resize(400, 299);
    _list =
        buildListForm(this, "addressesView", QT_TRANSLATE_NOOP("KnxAddressFilterView", "New address ..."), CONTEXT);
    _list.outer->setContentsMargins(0, 0, 0, 0);

    auto* entry = new QHBoxLayout();
    entry->setObjectName(QStringLiteral("horizontalLayout_5"));
    _address = new KnxAddressSmallWidget(_list.group);
    _address->setObjectName(QStringLiteral("addressWidget"));
    _address->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    _address->setMinimumSize(90, 25);
    entry->addWidget(_address);
    entry->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    _list.groupLayout->addLayout(entry);
    auto* base = new QHBoxLayout();
    base->setObjectName(QStringLiteral("horizontalLayout_3"));
    _radioDec = radio(_list.group, "radioDec");
    _radioDec->setChecked(true);
    _radioHex = radio(_list.group, "radioHex");
    base->addWidget(_radioDec);
    base->addWidget(_radioHex);
    base->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    _list.groupLayout->addLayout(base);

    // Radio buttons with the same parent exclude each other. The type buttons get a box of their
    // own, so choosing one does not clear Dec or Hex.
    _groupAddressType = new QGroupBox(this);
    _groupAddressType->setObjectName(QStringLiteral("groupBoxAddressType"));
    auto* typeLayout = new QVBoxLayout(_groupAddressType);
    typeLayout->setObjectName(QStringLiteral("verticalLayout_4"));
    _radioIndividual = radio(_groupAddressType, "radioIndividual");
    _radioIndividual->setChecked(true);
    _radioGroup = radio(_groupAddressType, "radioGroup");
    typeLayout->addWidget(_radioIndividual);
    typeLayout->addWidget(_radioGroup);
    _list.side->addWidget(_groupAddressType);
    finishListForm(this, _list);
    // Comes last because it sets texts on the widgets created above, whose pointers are null until
    // then.
    retranslateUi();
}

void KnxAddressFilterView::retranslateUi()
{
    retranslateListForm(this, _list);
    _radioDec->setText(formText(QT_TRANSLATE_NOOP("KnxAddressFilterView", "Dec")));
    _radioHex->setText(formText(QT_TRANSLATE_NOOP("KnxAddressFilterView", "Hex")));
    _groupAddressType->setTitle(formText(QT_TRANSLATE_NOOP("KnxAddressFilterView", "Address Type (AT)")));
    _radioIndividual->setText(formText(QT_TRANSLATE_NOOP("KnxAddressFilterView", "Individual")));
    _radioGroup->setText(formText(QT_TRANSLATE_NOOP("KnxAddressFilterView", "Group")));
}

void KnxAddressFilterView::setAddresses(const std::vector<quint16>& addresses)
{
    _model->setAddresses(addresses);
}

void KnxAddressFilterView::onCurrentRowChanged(const QModelIndex& current, const QModelIndex&)
{
    _list.buttonRemove->setEnabled(current.isValid());
}

void KnxAddressFilterView::on_radioHex_toggled(bool checked)
{
    _address->setMode(checked ? 1 : 0);
    emit modified();
}

// A click on Group arrives here as Individual being unchecked: checked is false, so the type
// becomes 1, column 1 is hidden and column 2 is shown.
void KnxAddressFilterView::on_radioIndividual_toggled(bool checked)
{
    _address->setAddressType(checked ? 0 : 1);
    _list.table->setColumnHidden(1, !checked);
    _list.table->setColumnHidden(2, checked);
    emit modified();
}

// Emits nothing itself; the change is reported by the model's modified signal, which the
// constructor forwards.
void KnxAddressFilterView::on_buttonAdd_clicked()
{
    _model->appendAddress(_address->address());
}

void KnxAddressFilterView::on_buttonRemove_clicked()
{
    const QModelIndex current = _list.table->currentIndex();
    if (current.isValid())
        _model->removeAddress(current.row());
    // Removing a row can move the current index or leave none, so the button state is read from
    // the table again.
    _list.buttonRemove->setEnabled(_list.table->currentIndex().isValid());
}

void KnxAddressFilterView::on_radioButtonMatch_toggled(bool)
{
    emit modified();
}

// The two iterators come from separate calls, so addresses() has to return a reference to one
// stored container and not a copy.
std::vector<uint32_t> KnxAddressFilterView::values() const
{
    return std::vector<uint32_t>(_model->addresses().begin(), _model->addresses().end());
}

bool KnxAddressFilterView::matchChosen() const
{
    return _list.match.match->isChecked();
}

// Asks the entry widget, not the radio buttons; on_radioIndividual_toggled() keeps the two in
// step.
int KnxAddressFilterView::addressType() const
{
    return _address->addressType();
}

void KnxAddressFilterView::restoreList(const InListFilterInt& filter)
{
    setMatchChoice(_list.match, filter.op());
    setAddresses(lowWords(filter.values()));
}

KnxSourceAddressFilterView::KnxSourceAddressFilterView(QWidget* parent)
    : KnxAddressFilterView(parent)
{
    // Hidden rather than deleted, since the base class still sets the box's texts. The type stays
    // individual, as the base constructor left it.
    _groupAddressType->hide();
}

void KnxSourceAddressFilterView::setExpression(const std::string& expression)
{
    if (auto filter = parseInListExpression(expression))
        restoreList(*filter);
}

std::string KnxSourceAddressFilterView::expression() const
{
    return sourceAddressFilterFromValues(values(), matchChosen())->settings().expression;
}

KnxDestinationAddressFilterView::KnxDestinationAddressFilterView(QWidget* parent)
    : KnxAddressFilterView(parent)
{
}

// Recognises the terms by position: the list first, the address type second, with further terms
// ignored. A list holding 4353 followed by a type term of 1 shows that one address and checks
// Group; the same terms in reverse order change nothing.
void KnxDestinationAddressFilterView::setExpression(const std::string& expression)
{
    try
    {
        auto chain = std::dynamic_pointer_cast<FilterAnd>(parseFilterExpression(expression));
        if (!chain || chain->filters().size() < 2)
            return;
        auto it = chain->filters().begin();
        auto list = std::dynamic_pointer_cast<InListFilterInt>(*it);
        auto type = std::dynamic_pointer_cast<PropertyCollectionFilterInt>(*std::next(it));
        // Both casts are tested before the first widget is touched, so a chain that does not fit
        // cannot leave the view half updated.
        if (!list || !type)
            return;
        restoreList(*list);
        if (type->value() != 0)
            _radioGroup->setChecked(true);
        else
            _radioIndividual->setChecked(true);
        // Sent here as well because no toggle signal fires when the right type button was already
        // checked.
        emit modified();
    }
    catch (...)
    {
        mek::logCaught("mek.filter.KnxAddressFilterView", "Reading the filter expression into the view", Poco::Message::PRIO_DEBUG);
        // an expression this view cannot read leaves it as it was
    }
}

std::string KnxDestinationAddressFilterView::expression() const
{
    auto filter = destinationAddressFilterFromValues(values(), addressType(), matchChosen());
    // A null filter from the factory gives an empty expression.
    return filter ? filter->settings().expression : std::string();
}

} // namespace mek
