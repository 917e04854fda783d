#include "filter/NumbersFilterView.h"

#include "filter/FilterView.h"
#include "filter/NumbersFilterViewModel.h"
#include "widgets/SpinBox.h"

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

const char* const CONTEXT = "NumbersFilterView";

QString formText(const char* text)
{
    return QCoreApplication::translate(CONTEXT, text);
}

QToolButton* toolButton(QWidget* parent, const char* name, const char* text, const char* icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(formText(text));
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

} // namespace

NumbersFilterView::NumbersFilterView(QWidget* parent)
    : AbstractDetailFilterView(parent)
{
    buildForm();
    _model = new NumbersFilterViewModel(this);
    _table->setModel(_model);
    _table->setColumnWidth(0, 80);
    _table->setColumnWidth(1, 80);
    _spinBox->setRange(0, 255);
    _spinBox->setMode(0);
    connect(_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &NumbersFilterView::onCurrentRowChanged);
    connect(_model, &NumbersFilterViewModel::modified, this, &AbstractDetailFilterView::modified);
    _buttonRemove->setEnabled(false);
}

NumbersFilterView::~NumbersFilterView() = default;

void NumbersFilterView::buildForm()
{
    setObjectName(QStringLiteral("NumbersFilterView"));
    resize(400, 300);
    setWindowTitle(formText("Form"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_3"));
    _match = addMatchChoice(this, outer, "horizontalLayout_4", CONTEXT);

    auto* second = new QHBoxLayout();
    second->setObjectName(QStringLiteral("horizontalLayout_2"));
    _table = new QTableView(this);
    _table->setObjectName(QStringLiteral("valuesView"));
    QSizePolicy expanding(QSizePolicy::Expanding, QSizePolicy::Expanding);
    expanding.setVerticalStretch(1);
    _table->setSizePolicy(expanding);
    _table->horizontalHeader()->setStretchLastSection(true);
    _table->verticalHeader()->setCascadingSectionResizes(true);
    _table->verticalHeader()->setMinimumSectionSize(20);
    _table->verticalHeader()->setDefaultSectionSize(20);
    second->addWidget(_table);

    auto* side = new QVBoxLayout();
    side->setObjectName(QStringLiteral("verticalLayout"));
    auto* buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    _buttonAdd = toolButton(this, "buttonAdd", "Add", ":/images/add.png");
    _buttonRemove = toolButton(this, "buttonRemove", "Remove", ":/images/delete.png");
    buttons->addWidget(_buttonAdd);
    buttons->addWidget(_buttonRemove);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    side->addLayout(buttons);

    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("groupBox"));
    group->setTitle(formText("New value ..."));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    _spinBox = new SpinBox(group);
    _spinBox->setObjectName(QStringLiteral("spinBox"));
    groupLayout->addWidget(_spinBox);
    auto* base = new QHBoxLayout();
    base->setObjectName(QStringLiteral("horizontalLayout_3"));
    _radioHex = new QRadioButton(group);
    _radioHex->setObjectName(QStringLiteral("radioHex"));
    _radioHex->setText(formText("Hex"));
    _radioDec = new QRadioButton(group);
    _radioDec->setObjectName(QStringLiteral("radioDec"));
    _radioDec->setText(formText("Dec"));
    _radioDec->setChecked(true);
    base->addWidget(_radioHex);
    base->addWidget(_radioDec);
    base->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    groupLayout->addLayout(base);
    side->addWidget(group);
    side->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    second->addLayout(side);
    outer->addLayout(second);

    QMetaObject::connectSlotsByName(this);
}

void NumbersFilterView::setFilterFunction(const FilterFunction& function)
{
    _function = function;
}

void NumbersFilterView::setExpression(const std::string& expression)
{
    if (auto filter = parseInListExpression(expression))
    {
        setMatchChoice(_match, filter->op());
        std::vector<uint32_t> values;
        for (int32_t value : filter->values())
            values.push_back(static_cast<uint32_t>(value));
        _model->setValues(values);
    }
}

std::string NumbersFilterView::expression() const
{
    return _function(_model->values(), _match.match->isChecked())->settings().expression;
}

void NumbersFilterView::onCurrentRowChanged(const QModelIndex& current, const QModelIndex&)
{
    _buttonRemove->setEnabled(current.isValid());
}

void NumbersFilterView::on_radioHex_toggled(bool checked)
{
    _spinBox->setMode(checked ? 1 : 0);
}

void NumbersFilterView::on_buttonAdd_clicked()
{
    _model->addValue(static_cast<uint32_t>(_spinBox->value()));
}

void NumbersFilterView::on_buttonRemove_clicked()
{
    const QModelIndex current = _table->currentIndex();
    if (current.isValid())
        _model->removeValue(current.row());
    _buttonRemove->setEnabled(_table->currentIndex().isValid());
}

void NumbersFilterView::on_radioButtonMatch_toggled(bool)
{
    emit modified();
}

ZeboStartItemFilterView::ZeboStartItemFilterView(QWidget* parent)
    : NumbersFilterView(parent)
{
    setFilterFunction(zeboStartItemFilterFromValues);
}

ZeboNumberOfItemsFilterView::ZeboNumberOfItemsFilterView(QWidget* parent)
    : NumbersFilterView(parent)
{
    setFilterFunction(zeboNumberOfItemsFilterFromValues);
}

InterfaceFilterView::InterfaceFilterView(QWidget* parent)
    : NumbersFilterView(parent)
{
    setFilterFunction(interfaceFilterFromValues);
}

} // namespace mek
