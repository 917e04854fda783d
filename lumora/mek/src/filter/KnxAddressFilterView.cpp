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

const char* const CONTEXT = "KnxAddressFilterView";

QString formText(const char* text)
{
    return QCoreApplication::translate(CONTEXT, text);
}

QRadioButton* radio(QWidget* parent, const char* name, const char* text)
{
    auto* button = new QRadioButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(formText(text));
    return button;
}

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
    _table->setModel(_model);
    _address->setAddress(1);
    _table->setColumnWidth(0, 80);
    _table->setColumnWidth(1, 120);
    _table->setColumnWidth(2, 100);
    _address->setMode(0);
    _address->setAddressType(0);
    _table->setColumnHidden(1, false);
    _table->setColumnHidden(2, true);
    connect(_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &KnxAddressFilterView::onCurrentRowChanged);
    connect(_model, &AddressesModel::modified, this, &AbstractDetailFilterView::modified);
    _buttonRemove->setEnabled(false);
}

KnxAddressFilterView::~KnxAddressFilterView() = default;

void KnxAddressFilterView::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("KnxAddressFilterView"));
    resize(400, 299);
    ListForm list =
        buildListForm(this, "addressesView", QT_TRANSLATE_NOOP("KnxAddressFilterView", "New address ..."), CONTEXT);
    list.outer->setContentsMargins(0, 0, 0, 0);
    _match = list.match;
    _table = list.table;
    _buttonAdd = list.buttonAdd;
    _buttonRemove = list.buttonRemove;

    auto* entry = new QHBoxLayout();
    entry->setObjectName(QStringLiteral("horizontalLayout_5"));
    _address = new KnxAddressSmallWidget(list.group);
    _address->setObjectName(QStringLiteral("addressWidget"));
    _address->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    _address->setMinimumSize(90, 25);
    entry->addWidget(_address);
    entry->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    list.groupLayout->addLayout(entry);
    auto* base = new QHBoxLayout();
    base->setObjectName(QStringLiteral("horizontalLayout_3"));
    _radioDec = radio(list.group, "radioDec", QT_TRANSLATE_NOOP("KnxAddressFilterView", "Dec"));
    _radioDec->setChecked(true);
    _radioHex = radio(list.group, "radioHex", QT_TRANSLATE_NOOP("KnxAddressFilterView", "Hex"));
    base->addWidget(_radioDec);
    base->addWidget(_radioHex);
    base->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    list.groupLayout->addLayout(base);

    _groupAddressType = new QGroupBox(this);
    _groupAddressType->setObjectName(QStringLiteral("groupBoxAddressType"));
    _groupAddressType->setTitle(formText(QT_TRANSLATE_NOOP("KnxAddressFilterView", "Address Type (AT)")));
    auto* typeLayout = new QVBoxLayout(_groupAddressType);
    typeLayout->setObjectName(QStringLiteral("verticalLayout_4"));
    _radioIndividual =
        radio(_groupAddressType, "radioIndividual", QT_TRANSLATE_NOOP("KnxAddressFilterView", "Individual"));
    _radioIndividual->setChecked(true);
    _radioGroup = radio(_groupAddressType, "radioGroup", QT_TRANSLATE_NOOP("KnxAddressFilterView", "Group"));
    typeLayout->addWidget(_radioIndividual);
    typeLayout->addWidget(_radioGroup);
    list.side->addWidget(_groupAddressType);
    finishListForm(this, list);
}

void KnxAddressFilterView::setAddresses(const std::vector<quint16>& addresses)
{
    _model->setAddresses(addresses);
}

void KnxAddressFilterView::onCurrentRowChanged(const QModelIndex& current, const QModelIndex&)
{
    _buttonRemove->setEnabled(current.isValid());
}

void KnxAddressFilterView::on_radioHex_toggled(bool checked)
{
    _address->setMode(checked ? 1 : 0);
    emit modified();
}

void KnxAddressFilterView::on_radioIndividual_toggled(bool checked)
{
    _address->setAddressType(checked ? 0 : 1);
    _table->setColumnHidden(1, !checked);
    _table->setColumnHidden(2, checked);
    emit modified();
}

void KnxAddressFilterView::on_buttonAdd_clicked()
{
    _model->appendAddress(_address->address());
}

void KnxAddressFilterView::on_buttonRemove_clicked()
{
    const QModelIndex current = _table->currentIndex();
    if (current.isValid())
        _model->removeAddress(current.row());
    _buttonRemove->setEnabled(_table->currentIndex().isValid());
}

void KnxAddressFilterView::on_radioButtonMatch_toggled(bool)
{
    emit modified();
}

std::vector<uint32_t> KnxAddressFilterView::values() const
{
    return std::vector<uint32_t>(_model->addresses().begin(), _model->addresses().end());
}

bool KnxAddressFilterView::matchChosen() const
{
    return _match.match->isChecked();
}

int KnxAddressFilterView::addressType() const
{
    return _address->addressType();
}

void KnxAddressFilterView::restoreList(const InListFilterInt& filter)
{
    setMatchChoice(_match, filter.op());
    setAddresses(lowWords(filter.values()));
}

KnxSourceAddressFilterView::KnxSourceAddressFilterView(QWidget* parent)
    : KnxAddressFilterView(parent)
{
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
        if (!list || !type)
            return;
        restoreList(*list);
        if (type->value() != 0)
            _radioGroup->setChecked(true);
        else
            _radioIndividual->setChecked(true);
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
    return filter ? filter->settings().expression : std::string();
}

} // namespace mek
