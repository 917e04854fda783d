/*
 * Chooses the editor widget that suits a filter's type and keeps one such editor on screen for the
 * row being edited. The row's stored expression flows from the model into the editor, and each
 * modified() signal sends the editor's text back into that row's cell. The model pointer, row
 * number and editor pointer together decide where an edit lands, so setModel has to come before
 * setCurrent for an editor to appear.
 */
#include "filter/DetailFilterView.h"

#include "filter/CustomFilterView.h"
#include "filter/EnumFilterView.h"
#include "filter/FilterView.h"
#include "filter/KnxAddressFilterView.h"
#include "filter/KnxApciFilterView.h"
#include "filter/KnxHopCountFilterView.h"
#include "filter/KnxTpduFilterView.h"
#include "filter/NumbersFilterView.h"

#include <QHBoxLayout>

namespace mek {

AbstractDetailFilterView* createDetailFilterView(QWidget* parent, int type)
{
    AbstractDetailFilterView* view = nullptr;
    switch (type)
    {
    case KnxMessageCode: view = new KnxMessageCodeFilterView(parent); break;
    case KnxSourceAddress: view = new KnxSourceAddressFilterView(parent); break;
    case KnxDestinationAddress: view = new KnxDestinationAddressFilterView(parent); break;
    case KnxHopCount: view = new KnxHopCountFilterView(parent); break;
    case KnxTpdu: view = new KnxTpduFilterView(parent); break;
    case KnxApci: view = new KnxApciFilterView(parent); break;
    case ZeboService: view = new ZeboServiceFilterView(parent); break;
    case ZeboStartItem: view = new ZeboStartItemFilterView(parent); break;
    case ZeboNumberOfItems: view = new ZeboNumberOfItemsFilterView(parent); break;
    case Interface: view = new InterfaceFilterView(parent); break;
    default: view = new CustomFilterView(parent); break;
    }
    // Internal types such as 0xFF00 have no case above, so they arrive here with the custom editor
    // and only need locking.
    if (isInternalFilterType(type))
        view->setReadOnly(true);
    return view;
}

DetailFilterView::DetailFilterView(QWidget* parent)
    : QWidget(parent)
    , _layout(new QHBoxLayout(this))
{
    _layout->setContentsMargins(0, 0, 0, 0);
}

DetailFilterView::~DetailFilterView() = default;

void DetailFilterView::setModel(FilterModel* model)
{
    _model = model;
}

void DetailFilterView::setCurrent(int row)
{
    // The new editor is built and filled before the old one goes, so a throw while reading the row
    // leaves the old row and editor still paired.
    AbstractDetailFilterView* view = nullptr;
    if (row >= 0 && _model)
    {
        const FilterSettings settings = _model->entry(row).settings;
        view = createDetailFilterView(this, settings.type);
        view->setExpression(settings.expression);
    }
    _row = row;
    if (_view)
    {
        _layout->removeWidget(_view);
        // The editor is destroyed at once, not through deleteLater, so setCurrent must not be
        // called from inside one of that editor's own signals.
        delete _view;
        _view = nullptr;
    }
    if (view)
    {
        _view = view;
        _layout->addWidget(_view);
        connect(_view, &AbstractDetailFilterView::modified, this, &DetailFilterView::saveFilterExpression);
    }
}

void DetailFilterView::setTelegramProperties(const lumora::utility::PropertyCollection& properties)
{
    if (_view)
        _view->setTelegramProperties(properties);
}

void DetailFilterView::saveFilterExpression()
{
    // Without a model, setCurrent(3) stores row 3 but shows no editor, so a row number alone does
    // not mean there is something to save.
    if (!_view || _row < 0 || !_model)
        return;
    const std::string text = _view->expression();
    _model->setData(_model->index(_row, FilterModel::ExpressionColumn), QString::fromStdString(text), Qt::EditRole);
}

} // namespace mek
